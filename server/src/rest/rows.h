// Request bodies of the REST tables (one object or an array of objects) and the JSON of
// result rows. JSON columns keep the exact text that was sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "errors/api_error.h"
#include "storage/row_store.h"
#include "util/json_scan.h"
#include "velora/result.h"

namespace velora {

// One value per table column (in table order); nullopt where the body gave none.
using RowDraft = std::vector<std::optional<Value>>;

struct BodyRows {
  std::vector<const Column*> given;  // columns present in the body (or named by `columns`)
  std::vector<RowDraft> rows;
  bool single_object = false;
};

// `columns` restricts the body to those columns; `missing_default` leaves keys that an object
// lacks to the server's default instead of NULL. An array of more than `max_rows` objects is
// refused.
Result<BodyRows, ApiError> parse_body(const Table& table, std::string_view body,
                                      const std::optional<std::vector<const Column*>>& columns,
                                      bool missing_default, size_t max_rows);

size_t column_index(const Table& table, const Column* column);

std::string render_object(const std::vector<const Column*>& columns, const Row& row);
std::string render_rows(const std::vector<const Column*>& columns, const std::vector<Row>& rows);

}  // namespace velora
