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
  std::vector<std::vector<Value>> rows;
  int64_t changes = 0;  // rows written by an INSERT, UPDATE or DELETE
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
