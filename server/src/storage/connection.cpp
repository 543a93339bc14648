#include "storage/connection.h"

namespace velora {

size_t QueryResult::column_index(std::string_view name) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i] == name) return i;
  return std::string_view::npos;
}

const Value& ResultRow::operator[](std::string_view column) const {
  static const Value kNull = nullptr;
  size_t at = result_.column_index(column);
  return at == std::string_view::npos ? kNull : result_.rows[index_][at];
}

}  // namespace velora
