#include "rest/rest_api.h"

#include "errors/catalogue.h"
#include "rest/access.h"
#include "rest/prefer.h"
#include "rest/query.h"
#include "rest/rows.h"

namespace velora {
namespace {

constexpr std::string_view kSingleObject = "application/vnd.pgrst.object+json";

Reply error_reply(const ApiError& e) {
  return Reply{e.status, error_json(e)};
}

ApiError store_error(const Table& table, const StoreError& e) {
  switch (e.kind) {
    case StoreError::Kind::Conflict:
      return errors::duplicate_key(table.name);
    case StoreError::Kind::NotNull:
      return errors::null_value();
    case StoreError::Kind::Invalid:
      return errors::invalid_value();
    case StoreError::Kind::Unavailable:
      return errors::database_unavailable();
    case StoreError::Kind::Internal:
      break;
  }
  return errors::database_error();
}

bool wants_single_object(const RestRequest& r) {
  return r.accept.starts_with(kSingleObject);
}

std::string content_range(size_t rows) {
  return rows == 0 ? "*/*" : "0-" + std::to_string(rows - 1) + "/*";
}

// Rows as the client asked for them: an array, or exactly one object.
Reply rows_reply(int status, const RestRequest& request, const std::vector<const Column*>& columns,
                 const std::vector<Row>& rows) {
  Reply reply;
  reply.status = status;
  if (wants_single_object(request)) {
    if (rows.size() != 1) return error_reply(errors::single_object_required(rows.size()));
    reply.body = render_object(columns, rows[0]);
    reply.content_type = "application/vnd.pgrst.object+json; charset=utf-8";
  } else {
    reply.body = render_rows(columns, rows);
  }
  reply.headers.emplace_back("Content-Range", content_range(rows.size()));
  return reply;
}

}  // namespace

Reply RestApi::handle(const RestRequest& request, Micros now) {
  const Table* table = find_table(request.table);
  if (!table) return error_reply(errors::table_not_found(request.table));
  if (request.method == "GET" || request.method == "HEAD") return select(*table, request);
  if (request.method == "POST") return insert(*table, request, now);
  if (request.method == "PATCH") return update(*table, request);
  return error_reply(errors::method_not_supported(request.method));
}

Reply RestApi::select(const Table& table, const RestRequest& request) {
  auto query = parse_query(table, request.params);
  if (!query) return error_reply(query.error());
  SelectRequest select{&table,       query->select, query->filters,
                       query->order, query->limit,  query->offset};
  for (auto& c : read_scope(table, request.caller)) select.where.push_back(std::move(c));
  auto rows = store_.select(select);
  if (!rows) return error_reply(store_error(table, rows.error()));
  return rows_reply(200, request, select.columns, *rows);
}

Reply RestApi::insert(const Table& table, const RestRequest& request, Micros now) {
  auto query = parse_query(table, request.params);
  if (!query) return error_reply(query.error());
  Preferences prefer = parse_prefer(request.prefer);
  auto body = parse_body(table, request.body, query->columns, prefer.missing_default, max_rows_);
  if (!body) return error_reply(body.error());
  if (auto done = complete_insert(table, request.caller, body->rows, now); !done)
    return error_reply(done.error());
  if (&table == &shares_table())
    if (auto allowed =
            take_share_allowance(store_, rates_, share_limits_, request.caller, body->rows, now);
        !allowed)
      return error_reply(allowed.error());

  InsertRequest insert{&table, {}, {}, prefer.resolution.value_or(OnConflict::Fail), {}, {}, {}};
  for (const auto& c : table.columns) insert.columns.push_back(&c);
  for (auto& draft : body->rows) {
    Row row;
    for (size_t i = 0; i < draft.size(); ++i) {
      Value v = draft[i] ? std::move(*draft[i]) : Value(nullptr);
      if (is_null(v) && !table.columns[i].nullable)
        return error_reply(errors::not_null(table.name, table.columns[i].name));
      row.push_back(std::move(v));
    }
    insert.rows.push_back(std::move(row));
  }
  if (insert.on_conflict != OnConflict::Fail) {
    auto target = query->on_conflict;
    if (target.empty())
      for (auto name : table.unique_key) target.push_back(table.find(name));
    bool matches = target.size() == table.unique_key.size();
    for (const auto* c : target) {
      bool in_key = false;
      for (auto name : table.unique_key) in_key = in_key || c->name == name;
      matches = matches && in_key;
    }
    if (!matches) return error_reply(errors::conflict_target_mismatch());
    insert.conflict_target = target;
    for (const auto* c : body->given) {
      bool in_target = false;
      for (const auto* t : target) in_target = in_target || t == c;
      if (!in_target) insert.merge_columns.push_back(c);
    }
  }
  bool representation = prefer.return_mode == Preferences::Return::Representation;
  if (representation) insert.returning = query->select;
  if (insert.rows.empty())
    return representation ? rows_reply(201, request, query->select, {}) : Reply{201, "", "", {}};
  auto returning = insert.returning;
  auto rows = store_.insert(std::move(insert));
  if (!rows) return error_reply(store_error(table, rows.error()));
  if (representation) return rows_reply(201, request, returning, *rows);
  return Reply{201, "", "", {{"Content-Range", "*/*"}}};
}

Reply RestApi::update(const Table& table, const RestRequest& request) {
  auto query = parse_query(table, request.params);
  if (!query) return error_reply(query.error());
  Preferences prefer = parse_prefer(request.prefer);
  auto body = parse_body(table, request.body, std::nullopt, true, max_rows_);
  if (!body) return error_reply(body.error());
  if (!body->single_object) return error_reply(errors::update_needs_one_object());
  UpdateRequest update{&table, {}, query->filters, {}};
  for (const auto* c : body->given) {
    Value v = std::move(*body->rows[0][column_index(table, c)]);
    if (is_null(v) && !c->nullable) return error_reply(errors::not_null(table.name, c->name));
    update.set.emplace_back(c, std::move(v));
  }
  auto scope = update_scope(table, request.caller, update.set);
  if (!scope) return error_reply(scope.error());
  for (auto& c : *scope) update.where.push_back(std::move(c));
  bool representation = prefer.return_mode == Preferences::Return::Representation;
  if (representation) update.returning = query->select;
  std::vector<Row> rows;
  if (!update.set.empty()) {
    auto updated = store_.update(update);
    if (!updated) return error_reply(store_error(table, updated.error()));
    rows = std::move(*updated);
  }
  if (representation) return rows_reply(200, request, update.returning, rows);
  return Reply{204, "", "", {{"Content-Range", content_range(rows.size())}}};
}

}  // namespace velora
