// One database connection as the SQL store uses it. Statements use "?" placeholders; every
// value is bound, never written into the statement text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "storage/value.h"
#include "velora/result.h"

namespace velora {

enum class Dialect { Sqlite, Postgres };

struct QueryResult {
  std::vector<std::string> columns;  // the result's column names, in the order of each row
  std::vector<std::vector<Value>> rows;
  int64_t changes = 0;  // rows written by an INSERT, UPDATE or DELETE

  // Where the column of this name is in each row; npos when the result has none.
  size_t column_index(std::string_view name) const;
};

// One row of a result, read by column name.
class ResultRow {
 public:
  ResultRow(const QueryResult& result, size_t index) : result_(result), index_(index) {}
  // NULL when the result has no such column.
  const Value& operator[](std::string_view column) const;

 private:
  const QueryResult& result_;
  size_t index_;
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Result<QueryResult, StoreError> run(std::string_view sql,
                                              const std::vector<Value>& params) = 0;
  // A write transaction; engines that allow one writer at a time wait for their turn here.
  virtual Result<Done, StoreError> begin() = 0;
  virtual Result<Done, StoreError> commit() = 0;
  virtual void rollback() = 0;
  // False once the connection is lost; the pool then replaces it.
  virtual bool healthy() const = 0;
};

}  // namespace velora
