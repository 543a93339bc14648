// The query-string language of the REST tables, as the official client writes it:
//   select=value,updated_at  user_id=eq.<uuid>  key=in.(a,"b,c")  status=not.is.null
//   order=created_at.desc.nullslast  limit=100  offset=0  on_conflict=user_id,key  columns="a","b"
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "errors/api_error.h"
#include "storage/row_store.h"
#include "util/text.h"
#include "velora/form.h"
#include "velora/result.h"

namespace velora {

struct ParsedQuery {
  std::vector<const Column*> select;  // every column for "*" or no select
  std::vector<Condition> filters;     // each a single filter, joined by AND
  std::vector<OrderBy> order;
  std::optional<int64_t> limit;
  std::optional<int64_t> offset;
  std::vector<const Column*> on_conflict;             // empty: none given
  std::optional<std::vector<const Column*>> columns;  // the body columns to take
};

Result<ParsedQuery, ApiError> parse_query(const Table& table, const QueryParams& params);

// A column value given as text (filters) or decoded from JSON text (bodies), checked against
// the column's type.
Result<Value, ApiError> typed_value(const Column& column, const std::string& text);

}  // namespace velora
