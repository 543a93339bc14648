#include "storage/tables.h"

namespace velora {

const Column* Table::find(std::string_view column) const {
  for (const auto& c : columns)
    if (c.name == column) return &c;
  return nullptr;
}

const Table& kv_store_table() {
  static const Table table{"kv_store",
                           {{"user_id", ColumnType::Uuid, false},
                            {"key", ColumnType::Text, false},
                            {"value", ColumnType::Json, true},
                            {"updated_at", ColumnType::Timestamp, false}},
                           {"user_id", "key"}};
  return table;
}

const Table& shares_table() {
  static const Table table{"shares",
                           {{"id", ColumnType::Uuid, false},
                            {"sender_id", ColumnType::Uuid, false},
                            {"receiver_email", ColumnType::Text, false},
                            {"content_type", ColumnType::Text, false},
                            {"content_data", ColumnType::Json, false},
                            {"message", ColumnType::Text, true},
                            {"status", ColumnType::Text, false},
                            {"created_at", ColumnType::Timestamp, false}},
                           {"id"}};
  return table;
}

const Table* find_table(std::string_view name) {
  if (name == "kv_store") return &kv_store_table();
  if (name == "shares") return &shares_table();
  return nullptr;
}

}  // namespace velora
