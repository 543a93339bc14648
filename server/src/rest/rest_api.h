// The REST tables over HTTP: select (GET/HEAD), insert and upsert (POST), update (PATCH).
#pragma once

#include <string>
#include <string_view>

#include "auth/sessions.h"
#include "http/reply.h"
#include "rest/share_limits.h"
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
  RestApi(RowStore& rows, UserStore& rates, size_t max_rows, ShareLimits share_limits)
      : store_(rows), rates_(rates), max_rows_(max_rows), share_limits_(share_limits) {}
  Reply handle(const RestRequest& request, Micros now);

 private:
  Reply select(const Table& table, const RestRequest& request);
  Reply insert(const Table& table, const RestRequest& request, Micros now);
  Reply update(const Table& table, const RestRequest& request);

  RowStore& store_;
  UserStore& rates_;
  size_t max_rows_;
  ShareLimits share_limits_;
};

}  // namespace velora
