// Turns structured requests on the REST tables into SQL text with "?" placeholders. Table and
// column names come only from the fixed table definitions; every value is a bound parameter.
#pragma once

#include <string>
#include <vector>

#include "storage/connection.h"
#include "storage/store.h"

namespace velora {

struct Statement {
  std::string sql;
  std::vector<Value> params;
};

Statement build_select(const SelectRequest& request, Dialect dialect);
Statement build_insert(InsertRequest request, Dialect dialect);
Statement build_update(const UpdateRequest& request, Dialect dialect);

}  // namespace velora
