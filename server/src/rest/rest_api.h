// The REST tables over HTTP: select (GET/HEAD), insert and upsert (POST), update (PATCH).
#pragma once

#include <string>
#include <string_view>

#include "auth/sessions.h"
#include "http/reply.h"
#include "storage/row_store.h"
#include "util/text.h"
#include "velora/form.h"

namespace velora {

struct RestRequest {
  std::string method;
  std::string table;
  QueryParams params;
  std::string prefer;
  std::string accept;
  std::string_view body;
  Caller caller;
};

class RestApi {
 public:
  // `max_rows`: most rows one insert may carry.
  RestApi(RowStore& rows, size_t max_rows) : store_(rows), max_rows_(max_rows) {}
  Reply handle(const RestRequest& request, Micros now);

 private:
  Reply select(const Table& table, const RestRequest& request);
  Reply insert(const Table& table, const RestRequest& request, Micros now);
  Reply update(const Table& table, const RestRequest& request);

  RowStore& store_;
  size_t max_rows_;
};

}  // namespace velora
