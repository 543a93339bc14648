#include "rest/access.h"

#include <nlohmann/json.hpp>

#include "errors/catalogue.h"

#include "util/crypto.h"
#include "util/json_scan.h"
#include "util/text.h"
#include "velora/json_text.h"

namespace velora {
namespace {

Filter equals(const Table& table, std::string_view column, Value value) {
  return Filter{table.find(column), FilterOp::Eq, false, {std::move(value)}};
}

std::optional<Value>& cell(const Table& table, RowDraft& row, std::string_view column) {
  return row[static_cast<size_t>(table.find(column) - table.columns.data())];
}

// content_data with _share_meta.senderEmail set to the sender's verified address; the rest of
// the text stays as sent. Every member named _share_meta is stamped, so that a duplicate name
// cannot carry another address past the check.
std::optional<std::string> stamp_sender(const std::string& content, const std::string& email) {
  auto doc = scan_json(content);
  if (!doc || doc->kind != JsonKind::Object) return std::nullopt;
  nlohmann::ordered_json sender =
      email.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(email);
  std::string_view text = doc->text;
  std::string out;
  size_t copied = 0;
  bool stamped = false;
  bool any_member = false;
  for_each_member(*doc, [&](const std::string& key, const JsonSpan& span) {
    any_member = true;
    if (key != "_share_meta") return true;
    auto meta = nlohmann::ordered_json::parse(span.text, nullptr, false);
    if (!meta.is_object()) meta = nlohmann::ordered_json::object();
    meta["senderEmail"] = sender;
    size_t at = static_cast<size_t>(span.text.data() - text.data());
    out += text.substr(copied, at - copied);
    out += json_text(meta);
    copied = at + span.text.size();
    stamped = true;
    return true;
  });
  if (stamped) return out + std::string(text.substr(copied));
  nlohmann::ordered_json meta = {{"senderEmail", sender}};
  return "{\"_share_meta\":" + json_text(meta) + (any_member ? "," : "") +
         std::string(text.substr(1));
}

Result<Done, ApiError> complete_kv_row(const Table& table, const Caller& caller, RowDraft& row,
                                       Micros now) {
  auto& user_id = cell(table, row, "user_id");
  if (!user_id || is_null(*user_id)) user_id = Value(caller.user_id);
  if (text_or_empty(*user_id) != caller.user_id) return fail(errors::row_security(table.name));
  auto& updated_at = cell(table, row, "updated_at");
  if (!updated_at) updated_at = Value(Timestamp{now});
  return Done{};
}

Result<Done, ApiError> complete_share_row(const Table& table, const Caller& caller, RowDraft& row,
                                          Micros now) {
  if (cell(table, row, "id") || cell(table, row, "created_at"))
    return fail(errors::permission_denied(table.name));
  auto& sender = cell(table, row, "sender_id");
  if (!sender || is_null(*sender)) sender = Value(caller.user_id);
  if (text_or_empty(*sender) != caller.user_id) return fail(errors::row_security(table.name));
  auto& status = cell(table, row, "status");
  if (!status) status = Value(std::string("pending"));
  if (text_or_empty(*status) != "pending") return fail(errors::row_security(table.name));
  auto& receiver = cell(table, row, "receiver_email");
  if (receiver && !is_null(*receiver)) {
    std::string normalized = ascii_lower(trim_ascii(text_or_empty(*receiver)));
    if (normalized.empty()) return fail(errors::row_security(table.name));
    receiver = Value(normalized);
  }
  auto& content = cell(table, row, "content_data");
  if (content && !is_null(*content)) {
    auto stamped = stamp_sender(text_or_empty(*content), caller.email);
    if (!stamped) return fail(errors::share_content_not_object());
    content = Value(std::move(*stamped));
  }
  cell(table, row, "id") = Value(uuid_v4());
  cell(table, row, "created_at") = Value(Timestamp{now});
  return Done{};
}

}  // namespace

std::vector<Condition> read_scope(const Table& table, const Caller& caller) {
  if (table.name == "kv_store") return {Condition{{equals(table, "user_id", caller.user_id)}}};
  Condition visible{{equals(table, "sender_id", caller.user_id)}};
  if (!caller.email.empty()) visible.any.push_back(equals(table, "receiver_email", caller.email));
  return {visible};
}

Result<Done, ApiError> complete_insert(const Table& table, const Caller& caller,
                                       std::vector<RowDraft>& rows, Micros now) {
  for (auto& row : rows) {
    auto done = table.name == "kv_store" ? complete_kv_row(table, caller, row, now)
                                         : complete_share_row(table, caller, row, now);
    if (!done) return done;
  }
  return Done{};
}

Result<std::vector<Condition>, ApiError> update_scope(
    const Table& table, const Caller& caller,
    const std::vector<std::pair<const Column*, Value>>& set) {
  if (table.name == "kv_store") {
    for (const auto& [column, value] : set)
      if (column->name == "user_id" && text_or_empty(value) != caller.user_id)
        return fail(errors::row_security(table.name));
    return std::vector<Condition>{Condition{{equals(table, "user_id", caller.user_id)}}};
  }
  for (const auto& [column, value] : set) {
    if (column->name != "status") return fail(errors::permission_denied(table.name));
    std::string status = text_or_empty(value);
    if (status != "accepted" && status != "rejected") return fail(errors::row_security(table.name));
  }
  if (caller.email.empty()) return std::vector<Condition>{Condition{}};  // matches nothing
  return std::vector<Condition>{Condition{{equals(table, "receiver_email", caller.email)}},
                                Condition{{equals(table, "status", std::string("pending"))}}};
}

}  // namespace velora
