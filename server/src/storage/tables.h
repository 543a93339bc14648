// The two tables the application reaches over REST, and their columns: the only names that
// ever enter generated SQL.
#pragma once

#include <string_view>
#include <vector>

namespace velora {

enum class ColumnType { Uuid, Text, Json, Timestamp };

struct Column {
  std::string_view name;
  ColumnType type;
  bool nullable;
};

struct Table {
  std::string_view name;
  std::vector<Column> columns;
  std::vector<std::string_view> unique_key;  // the only valid conflict target

  const Column* find(std::string_view column) const;
};

const Table& kv_store_table();
const Table& shares_table();
const Table* find_table(std::string_view name);

}  // namespace velora
