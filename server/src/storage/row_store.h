// The rows of the REST tables. Every statement is built from the tables' own column names with
// bound values.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "storage/tables.h"
#include "storage/value.h"

namespace velora {

enum class FilterOp { Eq, Neq, Gt, Gte, Lt, Lte, IsNull, In };

struct Filter {
  const Column* column;
  FilterOp op;
  bool negated = false;
  std::vector<Value> values;  // one value, or the list of In
};

// Filters joined by OR; the conditions of a request are joined by AND.
struct Condition {
  std::vector<Filter> any;
};

struct OrderBy {
  const Column* column;
  bool descending = false;
  std::optional<bool> nulls_first;
};

using Row = std::vector<Value>;

struct SelectRequest {
  const Table* table;
  std::vector<const Column*> columns;
  std::vector<Condition> where;
  std::vector<OrderBy> order;
  std::optional<int64_t> limit;   // at most this many rows
  std::optional<int64_t> offset;  // rows skipped first
};

enum class OnConflict { Fail, Ignore, Merge };

struct InsertRequest {
  const Table* table;
  std::vector<const Column*> columns;
  std::vector<Row> rows;
  OnConflict on_conflict = OnConflict::Fail;
  std::vector<const Column*> conflict_target;
  // The columns a merge overwrites on conflict (those the client gave); empty: all but the target.
  std::vector<const Column*> merge_columns;
  std::vector<const Column*> returning;
};

struct UpdateRequest {
  const Table* table;
  std::vector<std::pair<const Column*, Value>> set;
  std::vector<Condition> where;
  std::vector<const Column*> returning;
};

class RowStore {
 public:
  virtual ~RowStore() = default;

  virtual StoreResult<std::vector<Row>> select(const SelectRequest& request) = 0;
  // Takes the rows over: large values are moved into the statement, not copied.
  virtual StoreResult<std::vector<Row>> insert(InsertRequest request) = 0;
  virtual StoreResult<std::vector<Row>> update(const UpdateRequest& request) = 0;
};

}  // namespace velora
