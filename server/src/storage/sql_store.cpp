#include "storage/sql_store.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "storage/sql_builder.h"
#include "util/crypto.h"
#include "velora/json_text.h"

namespace velora {
namespace {

constexpr const char* kUserColumns =
    "id, email, provider, providers, user_metadata, created_at, updated_at, email_confirmed_at, "
    "last_sign_in_at";

std::optional<Micros> optional_micros(const Value& v) {
  if (is_null(v)) return std::nullopt;
  return as_micros(v);
}

User user_from(const ResultRow& r) {
  User u;
  u.id = text_or_empty(r["id"]);
  u.email = text_or_empty(r["email"]);
  u.provider = text_or_empty(r["provider"]);
  u.providers = text_or_empty(r["providers"]);
  u.user_metadata = text_or_empty(r["user_metadata"]);
  u.created_at = as_micros(r["created_at"]);
  u.updated_at = as_micros(r["updated_at"]);
  u.email_confirmed_at = optional_micros(r["email_confirmed_at"]);
  u.last_sign_in_at = optional_micros(r["last_sign_in_at"]);
  return u;
}

Session session_from(const ResultRow& r) {
  return {text_or_empty(r["id"]), text_or_empty(r["user_id"]), text_or_empty(r["method"]),
          as_micros(r["created_at"]), as_micros(r["refreshed_at"])};
}

// The rows of a result with their values in the order of `columns`, matched by name.
std::vector<Row> rows_in_order(QueryResult&& result, const std::vector<const Column*>& columns) {
  std::vector<size_t> at;
  at.reserve(columns.size());
  for (const auto* c : columns) at.push_back(result.column_index(c->name));
  std::vector<Row> out;
  out.reserve(result.rows.size());
  for (auto& source : result.rows) {
    Row row;
    row.reserve(columns.size());
    // A column asked for twice is copied; otherwise its value moves (a notes value is large).
    for (size_t i = 0; i < at.size(); ++i) {
      if (at[i] == std::string_view::npos) {
        row.emplace_back(nullptr);
      } else if (std::count(at.begin() + i + 1, at.end(), at[i]) > 0) {
        row.push_back(source[at[i]]);
      } else {
        row.push_back(std::move(source[at[i]]));
      }
    }
    out.push_back(std::move(row));
  }
  return out;
}

std::string merge_metadata(const std::string& current, const std::string& update) {
  auto base = nlohmann::ordered_json::parse(current, nullptr, false);
  if (!base.is_object()) base = nlohmann::ordered_json::object();
  auto extra = nlohmann::ordered_json::parse(update, nullptr, false);
  if (extra.is_object())
    for (auto& [k, v] : extra.items()) base[k] = v;
  return json_text(base);
}

std::string add_provider(const std::string& providers, const std::string& provider) {
  std::string padded = "," + providers + ",";
  if (padded.find("," + provider + ",") != std::string::npos) return providers;
  return providers.empty() ? provider : providers + "," + provider;
}

}  // namespace

SqlStore::SqlStore(ConnectionPool::Factory factory, size_t pool_size, Dialect dialect)
    : pool_(std::move(factory), pool_size), dialect_(dialect) {}

template <class T, class Body>
StoreResult<T> SqlStore::read(Body&& body) {
  auto lease = pool_.acquire();
  if (!lease) return fail(lease.error());
  return body(**lease);
}

template <class T, class Body>
StoreResult<T> SqlStore::transact(Body&& body) {
  auto lease = pool_.acquire();
  if (!lease) return fail(lease.error());
  Connection& c = **lease;
  if (auto began = c.begin(); !began) return fail(began.error());
  StoreResult<T> result = body(c);
  if (!result) {
    c.rollback();
    return result;
  }
  if (auto done = c.commit(); !done) {
    c.rollback();
    return fail(done.error());
  }
  return result;
}

StoreResult<std::optional<User>> SqlStore::find_user(const std::string& id) {
  return read<std::optional<User>>([&](Connection& c) -> StoreResult<std::optional<User>> {
    auto r = c.run(std::string("SELECT ") + kUserColumns + " FROM auth_users WHERE id = ?", {id});
    if (!r) return fail(r.error());
    if (r->rows.empty()) return std::optional<User>();
    return std::optional<User>(user_from(ResultRow(*r, 0)));
  });
}

StoreResult<std::optional<User>> SqlStore::find_user_by_email(const std::string& email) {
  return read<std::optional<User>>([&](Connection& c) -> StoreResult<std::optional<User>> {
    auto r =
        c.run(std::string("SELECT ") + kUserColumns + " FROM auth_users WHERE email = ?", {email});
    if (!r) return fail(r.error());
    if (r->rows.empty()) return std::optional<User>();
    return std::optional<User>(user_from(ResultRow(*r, 0)));
  });
}

StoreResult<User> SqlStore::sign_in_user(const std::string& email, const std::string& provider,
                                         const std::string& metadata, Micros now) {
  return transact<User>([&](Connection& c) -> StoreResult<User> {
    auto created = c.run(
        "INSERT INTO auth_users (id, email, provider, providers, user_metadata, created_at, "
        "updated_at) VALUES (?, ?, ?, ?, '{}', ?, ?) ON CONFLICT (email) DO NOTHING",
        {uuid_v4(), email, provider, provider, now, now});
    if (!created) return fail(created.error());
    auto found =
        c.run(std::string("SELECT ") + kUserColumns + " FROM auth_users WHERE email = ?", {email});
    if (!found) return fail(found.error());
    if (found->rows.empty()) return fail(StoreError{StoreError::Kind::Internal, "user vanished"});
    User user = user_from(ResultRow(*found, 0));
    user.providers = add_provider(user.providers, provider);
    user.user_metadata = merge_metadata(user.user_metadata, metadata);
    if (!user.email_confirmed_at) user.email_confirmed_at = now;
    user.last_sign_in_at = now;
    user.updated_at = now;
    auto updated = c.run(
        "UPDATE auth_users SET providers = ?, user_metadata = ?, email_confirmed_at = ?, "
        "last_sign_in_at = ?, updated_at = ? WHERE id = ?",
        {user.providers, user.user_metadata, *user.email_confirmed_at, now, now, user.id});
    if (!updated) return fail(updated.error());
    return user;
  });
}

StoreResult<CodeIssue> SqlStore::issue_code(const SignInCode& code, Micros not_after, int kept) {
  return transact<CodeIssue>([&](Connection& c) -> StoreResult<CodeIssue> {
    // The address's row is taken first: two requests at once cannot both pass the interval.
    auto r = c.run(
        "INSERT INTO auth_code_state (email, last_sent_at, window_start, failures) VALUES (?, ?, "
        "0, 0) ON CONFLICT (email) DO UPDATE SET last_sent_at = excluded.last_sent_at WHERE "
        "auth_code_state.last_sent_at <= ?",
        {code.email, code.sent_at, not_after});
    if (!r) return fail(r.error());
    if (r->changes == 0) {
      auto last = c.run("SELECT last_sent_at FROM auth_code_state WHERE email = ?", {code.email});
      if (!last) return fail(last.error());
      return CodeIssue{false,
                       last->rows.empty() ? 0 : as_micros(ResultRow(*last, 0)["last_sent_at"])};
    }
    r = c.run(
        "INSERT INTO auth_sign_in_codes (email, code_hash, create_user, sent_at, expires_at) "
        "VALUES (?, ?, ?, ?, ?)",
        {code.email, code.code_hash, int64_t{code.create_user}, code.sent_at, code.expires_at});
    if (!r) return fail(r.error());
    r = c.run(
        "DELETE FROM auth_sign_in_codes WHERE email = ? AND (expires_at <= ? OR code_hash "
        "NOT IN (SELECT code_hash FROM auth_sign_in_codes WHERE email = ? ORDER BY sent_at "
        "DESC LIMIT ?))",
        {code.email, code.sent_at, code.email, int64_t{kept}});
    if (!r) return fail(r.error());
    return CodeIssue{true, code.sent_at};
  });
}

StoreResult<CodeUse> SqlStore::use_code(const std::string& email, const std::string& code_hash,
                                        Micros now, const CodeAttempts& attempts) {
  return transact<CodeUse>([&](Connection& c) -> StoreResult<CodeUse> {
    // Taking the address's row first orders tries at once: each sees the failures before it.
    auto r = c.run(
        "INSERT INTO auth_code_state (email, last_sent_at, window_start, failures) VALUES (?, 0, "
        "?, 0) ON CONFLICT (email) DO UPDATE SET failures = CASE WHEN "
        "auth_code_state.window_start <= ? THEN 0 ELSE auth_code_state.failures END",
        {email, now, now - attempts.window});
    if (!r) return fail(r.error());
    auto state = c.run("SELECT failures FROM auth_code_state WHERE email = ?", {email});
    if (!state) return fail(state.error());
    if (!state->rows.empty() && as_int(ResultRow(*state, 0)["failures"]) >= attempts.max_failures)
      return CodeUse{CodeUse::Verdict::Locked, false};
    auto found = c.run(
        "SELECT create_user FROM auth_sign_in_codes WHERE email = ? AND code_hash = ? AND "
        "expires_at > ?",
        {email, code_hash, now});
    if (!found) return fail(found.error());
    if (found->rows.empty()) {
      r = c.run(
          "UPDATE auth_code_state SET window_start = CASE WHEN failures = 0 THEN ? ELSE "
          "window_start END, failures = failures + 1 WHERE email = ?",
          {now, email});
      if (!r) return fail(r.error());
      return CodeUse{CodeUse::Verdict::Wrong, false};
    }
    bool create_user = as_int(ResultRow(*found, 0)["create_user"]) != 0;
    r = c.run("DELETE FROM auth_sign_in_codes WHERE email = ? AND code_hash = ?",
              {email, code_hash});
    if (!r) return fail(r.error());
    // Signed in: the address may ask for its next code at once, as before it had one.
    r = c.run("UPDATE auth_code_state SET failures = 0, last_sent_at = 0 WHERE email = ?", {email});
    if (!r) return fail(r.error());
    return CodeUse{CodeUse::Verdict::Accepted, create_user};
  });
}

StoreResult<Done> SqlStore::forget_code(const SignInCode& code) {
  return transact<Done>([&](Connection& c) -> StoreResult<Done> {
    auto r = c.run("DELETE FROM auth_sign_in_codes WHERE email = ? AND code_hash = ?",
                   {code.email, code.code_hash});
    if (!r) return fail(r.error());
    r = c.run("UPDATE auth_code_state SET last_sent_at = 0 WHERE email = ? AND last_sent_at = ?",
              {code.email, code.sent_at});
    if (!r) return fail(r.error());
    return Done{};
  });
}

namespace {
// A bucket untouched this long is gone, with whatever it counted.
constexpr Micros kRateBucketLifetime = Micros{24} * 3600 * 1'000'000;
}  // namespace

StoreResult<bool> SqlStore::take_rate(const std::string& bucket, int64_t amount, Micros now,
                                      Micros window, int64_t limit) {
  return transact<bool>([&](Connection& c) -> StoreResult<bool> {
    auto r = c.run(
        "INSERT INTO auth_rate_limits (bucket, window_start, used) VALUES (?, ?, 0) ON CONFLICT "
        "(bucket) DO UPDATE SET used = CASE WHEN auth_rate_limits.window_start <= ? THEN 0 ELSE "
        "auth_rate_limits.used END, window_start = CASE WHEN auth_rate_limits.window_start <= ? "
        "THEN excluded.window_start ELSE auth_rate_limits.window_start END",
        {bucket, now, now - window, now - window});
    if (!r) return fail(r.error());
    r = c.run("UPDATE auth_rate_limits SET used = used + ? WHERE bucket = ? AND used + ? <= ?",
              {amount, bucket, amount, limit});
    if (!r) return fail(r.error());
    bool taken = r->changes == 1;
    // Buckets of clients long gone.
    auto pruned =
        c.run("DELETE FROM auth_rate_limits WHERE window_start < ?", {now - kRateBucketLifetime});
    if (!pruned) return fail(pruned.error());
    return taken;
  });
}

StoreResult<Done> SqlStore::create_session(const Session& s, const std::string& refresh_hash) {
  return transact<Done>([&](Connection& c) -> StoreResult<Done> {
    auto r = c.run(
        "INSERT INTO auth_sessions (id, user_id, method, created_at, refreshed_at) VALUES (?, ?, "
        "?, ?, ?)",
        {s.id, s.user_id, s.method, s.created_at, s.refreshed_at});
    if (!r) return fail(r.error());
    r = c.run(
        "INSERT INTO auth_refresh_tokens (token_hash, session_id, revoked, created_at) VALUES (?, "
        "?, 0, ?)",
        {refresh_hash, s.id, s.created_at});
    if (!r) return fail(r.error());
    return Done{};
  });
}

StoreResult<std::optional<Session>> SqlStore::find_session(const std::string& id) {
  using Out = std::optional<Session>;
  return read<Out>([&](Connection& c) -> StoreResult<Out> {
    auto r = c.run(
        "SELECT id, user_id, method, created_at, refreshed_at FROM auth_sessions WHERE id = ?",
        {id});
    if (!r) return fail(r.error());
    if (r->rows.empty()) return Out();
    return Out(session_from(ResultRow(*r, 0)));
  });
}

namespace {
StoreResult<Done> remove_session(Connection& c, const std::string& id) {
  auto r = c.run("DELETE FROM auth_refresh_tokens WHERE session_id = ?", {id});
  if (!r) return fail(r.error());
  r = c.run("DELETE FROM auth_sessions WHERE id = ?", {id});
  if (!r) return fail(r.error());
  return Done{};
}

StoreResult<Rotation> session_of(Connection& c, const std::string& id) {
  auto session = c.run(
      "SELECT id, user_id, method, created_at, refreshed_at FROM auth_sessions WHERE id = ?", {id});
  if (!session) return fail(session.error());
  if (session->rows.empty()) return Rotation{Rotation::Outcome::NotFound, {}};
  return Rotation{Rotation::Outcome::Rotated, session_from(ResultRow(*session, 0))};
}
}  // namespace

StoreResult<Rotation> SqlStore::rotate_refresh_token(const std::string& old_hash,
                                                     const std::string& new_hash, Micros now,
                                                     Micros retry_window) {
  return transact<Rotation>([&](Connection& c) -> StoreResult<Rotation> {
    auto found = c.run("SELECT session_id, revoked FROM auth_refresh_tokens WHERE token_hash = ?",
                       {old_hash});
    if (!found) return fail(found.error());
    if (found->rows.empty()) return Rotation{Rotation::Outcome::NotFound, {}};
    std::string session_id = text_or_empty(ResultRow(*found, 0)["session_id"]);
    auto revoked =
        c.run("UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ? AND revoked = 0",
              {old_hash});
    if (!revoked) return fail(revoked.error());
    if (revoked->changes != 1) {
      // Two windows of the app refreshing together: the later one gets what the first got.
      auto child = c.run(
          "SELECT revoked, created_at FROM auth_refresh_tokens WHERE token_hash = ? AND "
          "session_id = ?",
          {new_hash, session_id});
      if (!child) return fail(child.error());
      if (!child->rows.empty() &&
          as_micros(ResultRow(*child, 0)["created_at"]) >= now - retry_window) {
        if (as_int(ResultRow(*child, 0)["revoked"]) != 0)
          return Rotation{Rotation::Outcome::Superseded, {}};
        return session_of(c, session_id);
      }
      // A token that was already exchanged: whoever holds it may have stolen it.
      auto removed = remove_session(c, session_id);
      if (!removed) return fail(removed.error());
      return Rotation{Rotation::Outcome::Reused, {}};
    }
    auto added = c.run(
        "INSERT INTO auth_refresh_tokens (token_hash, session_id, revoked, created_at) VALUES (?, "
        "?, 0, ?)",
        {new_hash, session_id, now});
    if (!added) return fail(added.error());
    // Exchanged tokens are kept to recognise their reuse, the latest ten per session.
    auto pruned = c.run(
        "DELETE FROM auth_refresh_tokens WHERE session_id = ? AND revoked = 1 AND token_hash NOT "
        "IN (SELECT token_hash FROM auth_refresh_tokens WHERE session_id = ? AND revoked = 1 "
        "ORDER BY created_at DESC LIMIT 10)",
        {session_id, session_id});
    if (!pruned) return fail(pruned.error());
    auto touched =
        c.run("UPDATE auth_sessions SET refreshed_at = ? WHERE id = ?", {now, session_id});
    if (!touched) return fail(touched.error());
    return session_of(c, session_id);
  });
}

StoreResult<Done> SqlStore::delete_session(const std::string& id) {
  return transact<Done>([&](Connection& c) { return remove_session(c, id); });
}

StoreResult<Done> SqlStore::delete_user_sessions(const std::string& user_id,
                                                 const std::string& keep) {
  return transact<Done>([&](Connection& c) -> StoreResult<Done> {
    auto r = c.run(
        "DELETE FROM auth_refresh_tokens WHERE session_id IN (SELECT id FROM auth_sessions WHERE "
        "user_id = ? AND id <> ?)",
        {user_id, keep});
    if (!r) return fail(r.error());
    r = c.run("DELETE FROM auth_sessions WHERE user_id = ? AND id <> ?", {user_id, keep});
    if (!r) return fail(r.error());
    return Done{};
  });
}

StoreResult<Done> SqlStore::save_flow_code(const FlowCode& f) {
  return transact<Done>([&](Connection& c) -> StoreResult<Done> {
    auto r = c.run(
        "INSERT INTO auth_flow_codes (code_hash, user_id, provider, challenge, method, "
        "expires_at) VALUES (?, ?, ?, ?, ?, ?)",
        {f.code_hash, f.user_id, f.provider, f.challenge, f.method, f.expires_at});
    if (!r) return fail(r.error());
    return Done{};
  });
}

StoreResult<std::optional<FlowCode>> SqlStore::take_flow_code(const std::string& code_hash) {
  using Out = std::optional<FlowCode>;
  return transact<Out>([&](Connection& c) -> StoreResult<Out> {
    auto r = c.run(
        "DELETE FROM auth_flow_codes WHERE code_hash = ? RETURNING code_hash, user_id, provider, "
        "challenge, method, expires_at",
        {code_hash});
    if (!r) return fail(r.error());
    if (r->rows.empty()) return Out();
    ResultRow row(*r, 0);
    return Out(FlowCode{text_or_empty(row["code_hash"]), text_or_empty(row["user_id"]),
                        text_or_empty(row["provider"]), text_or_empty(row["challenge"]),
                        text_or_empty(row["method"]), as_micros(row["expires_at"])});
  });
}

StoreResult<std::vector<Row>> SqlStore::select(const SelectRequest& request) {
  Statement st = build_select(request, dialect_);
  return read<std::vector<Row>>([&](Connection& c) -> StoreResult<std::vector<Row>> {
    auto r = c.run(st.sql, st.params);
    if (!r) return fail(r.error());
    return rows_in_order(std::move(*r), request.columns);
  });
}

StoreResult<std::vector<Row>> SqlStore::insert(InsertRequest request) {
  // Both engines limit the parameters of one statement; many rows go in several statements of
  // one transaction.
  const size_t per_statement =
      std::max<size_t>(1, 30000 / std::max<size_t>(1, request.columns.size()));
  std::vector<Statement> statements;
  for (size_t first = 0; first < request.rows.size(); first += per_statement) {
    InsertRequest part{request.table,       request.columns,         {},
                       request.on_conflict, request.conflict_target, request.merge_columns,
                       request.returning};
    size_t last = std::min(request.rows.size(), first + per_statement);
    for (size_t i = first; i < last; ++i) part.rows.push_back(std::move(request.rows[i]));
    statements.push_back(build_insert(std::move(part), dialect_));
  }
  return transact<std::vector<Row>>([&](Connection& c) -> StoreResult<std::vector<Row>> {
    std::vector<Row> out;
    for (const auto& st : statements) {
      auto r = c.run(st.sql, st.params);
      if (!r) return fail(r.error());
      for (auto& row : rows_in_order(std::move(*r), request.returning))
        out.push_back(std::move(row));
    }
    return out;
  });
}

StoreResult<std::vector<Row>> SqlStore::update(const UpdateRequest& request) {
  Statement st = build_update(request, dialect_);
  return transact<std::vector<Row>>([&](Connection& c) -> StoreResult<std::vector<Row>> {
    auto r = c.run(st.sql, st.params);
    if (!r) return fail(r.error());
    return rows_in_order(std::move(*r), request.returning);
  });
}

std::vector<std::string> schema_statements(Dialect dialect) {
  // Bookkeeping tables use portable types (ids as text, times as whole microseconds).
  std::vector<std::string> out = {
      "CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
      "provider TEXT NOT NULL, providers TEXT NOT NULL, user_metadata TEXT NOT NULL, created_at "
      "BIGINT NOT NULL, updated_at BIGINT NOT NULL, email_confirmed_at BIGINT, last_sign_in_at "
      "BIGINT)",
      // Codes of the earlier layout (one per address) ended with it.
      "DROP TABLE IF EXISTS auth_codes",
      "CREATE TABLE IF NOT EXISTS auth_sign_in_codes (email TEXT NOT NULL, code_hash TEXT NOT "
      "NULL, create_user BIGINT NOT NULL, sent_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, "
      "PRIMARY KEY (email, code_hash))",
      "CREATE TABLE IF NOT EXISTS auth_code_state (email TEXT PRIMARY KEY, last_sent_at BIGINT "
      "NOT NULL, window_start BIGINT NOT NULL, failures BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS auth_rate_limits (bucket TEXT PRIMARY KEY, window_start BIGINT "
      "NOT NULL, used BIGINT NOT NULL)",
      "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, "
      "method TEXT NOT NULL, created_at BIGINT NOT NULL, refreshed_at BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS auth_sessions_user ON auth_sessions (user_id)",
      "CREATE TABLE IF NOT EXISTS auth_refresh_tokens (token_hash TEXT PRIMARY KEY, session_id "
      "TEXT NOT NULL, revoked BIGINT NOT NULL, created_at BIGINT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS auth_refresh_tokens_session ON auth_refresh_tokens "
      "(session_id)",
      "CREATE TABLE IF NOT EXISTS auth_flow_codes (code_hash TEXT PRIMARY KEY, user_id TEXT NOT "
      "NULL, provider TEXT NOT NULL, challenge TEXT NOT NULL, method TEXT NOT NULL, expires_at "
      "BIGINT NOT NULL)",
  };
  if (dialect == Dialect::Postgres) {
    out.push_back(
        "CREATE TABLE IF NOT EXISTS kv_store (user_id uuid NOT NULL, key text NOT NULL, value "
        "json, updated_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (user_id, key))");
    out.push_back(
        "CREATE TABLE IF NOT EXISTS shares (id uuid PRIMARY KEY DEFAULT gen_random_uuid(), "
        "sender_id uuid NOT NULL, receiver_email text NOT NULL, content_type text NOT NULL, "
        "content_data json NOT NULL, message text, status text NOT NULL DEFAULT 'pending', "
        "created_at timestamptz NOT NULL DEFAULT now())");
  } else {
    out.push_back(
        "CREATE TABLE IF NOT EXISTS kv_store (user_id TEXT NOT NULL, key TEXT NOT NULL, value "
        "TEXT, updated_at INTEGER NOT NULL, PRIMARY KEY (user_id, key))");
    out.push_back(
        "CREATE TABLE IF NOT EXISTS shares (id TEXT PRIMARY KEY, sender_id TEXT NOT NULL, "
        "receiver_email TEXT NOT NULL, content_type TEXT NOT NULL, content_data TEXT NOT NULL, "
        "message TEXT, status TEXT NOT NULL, created_at INTEGER NOT NULL)");
  }
  out.push_back("CREATE INDEX IF NOT EXISTS shares_sender ON shares (sender_id, created_at)");
  out.push_back(
      "CREATE INDEX IF NOT EXISTS shares_receiver ON shares (receiver_email, created_at)");
  return out;
}

}  // namespace velora
