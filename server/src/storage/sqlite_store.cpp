#include "storage/sqlite_store.h"

#include <sqlite3.h>

#include <mutex>
#include <unordered_map>

#include "storage/sql_store.h"

namespace velora {
namespace {

// SQLite lets one connection write at a time; writers queue on this lock instead of sleeping in
// SQLite's busy handler.
struct WriterLock {
  std::mutex mutex;
};

StoreError error_of(sqlite3* db, int code) {
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  switch (code) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      return {StoreError::Kind::Conflict, message};
    case SQLITE_CONSTRAINT_NOTNULL:
      return {StoreError::Kind::NotNull, message};
    default:
      if ((code & 0xFF) == SQLITE_CONSTRAINT) return {StoreError::Kind::Invalid, message};
      return {StoreError::Kind::Internal, message};
  }
}

class SqliteConnection : public Connection {
 public:
  SqliteConnection(sqlite3* db, std::shared_ptr<WriterLock> writer)
      : db_(db), writer_(std::move(writer)) {}

  ~SqliteConnection() override {
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
  }

  Result<QueryResult, StoreError> run(std::string_view sql,
                                      const std::vector<Value>& params) override {
    if (holds_nul(params)) return fail(nul_refused());
    sqlite3_stmt* stmt = prepared(sql);
    if (!stmt) return fail(error_of(db_, sqlite3_extended_errcode(db_)));
    struct Reset {
      sqlite3_stmt* s;
      ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    } reset{stmt};
    for (size_t i = 0; i < params.size(); ++i) {
      int at = static_cast<int>(i + 1);
      const Value& v = params[i];
      int rc;
      if (const auto* s = std::get_if<std::string>(&v)) {
        rc = sqlite3_bind_text64(stmt, at, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
      } else if (const auto* n = std::get_if<int64_t>(&v)) {
        rc = sqlite3_bind_int64(stmt, at, *n);
      } else if (const auto* t = std::get_if<Timestamp>(&v)) {
        rc = sqlite3_bind_int64(stmt, at, t->micros);
      } else {
        rc = sqlite3_bind_null(stmt, at);
      }
      if (rc != SQLITE_OK) return fail(error_of(db_, rc));
    }
    QueryResult out;
    int columns = sqlite3_column_count(stmt);
    for (int c = 0; c < columns; ++c) out.columns.emplace_back(sqlite3_column_name(stmt, c));
    while (true) {
      int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) return fail(error_of(db_, sqlite3_extended_errcode(db_)));
      std::vector<Value> row;
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_NULL:
            row.emplace_back(nullptr);
            break;
          case SQLITE_INTEGER:
            row.emplace_back(int64_t{sqlite3_column_int64(stmt, c)});
            break;
          default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            row.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
          }
        }
      }
      out.rows.push_back(std::move(row));
    }
    out.changes = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes64(db_);
    return out;
  }

  Result<Done, StoreError> begin() override {
    lock_ = std::unique_lock(writer_->mutex);
    auto r = run("BEGIN IMMEDIATE", {});
    if (!r) {
      lock_ = {};
      return fail(r.error());
    }
    return Done{};
  }

  Result<Done, StoreError> commit() override {
    auto r = run("COMMIT", {});
    if (!r) return fail(r.error());
    lock_ = {};
    return Done{};
  }

  void rollback() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    lock_ = {};
  }

  bool healthy() const override { return true; }

 private:
  sqlite3_stmt* prepared(std::string_view sql) {
    std::string key(sql);
    if (auto it = statements_.find(key); it != statements_.end()) return it->second;
    if (statements_.size() >= 256) {
      for (auto& [s, stmt] : statements_) sqlite3_finalize(stmt);
      statements_.clear();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, key.data(), static_cast<int>(key.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, nullptr) != SQLITE_OK)
      return nullptr;
    statements_.emplace(std::move(key), stmt);
    return stmt;
  }

  sqlite3* db_;
  std::shared_ptr<WriterLock> writer_;
  std::unique_lock<std::mutex> lock_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

Result<std::unique_ptr<Connection>, StoreError> connect(const std::string& path,
                                                        const std::shared_ptr<WriterLock>& writer) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    StoreError e{StoreError::Kind::Unavailable,
                 "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
    sqlite3_close_v2(db);
    return fail(e);
  }
  sqlite3_busy_timeout(db, 10000);
  const char* setup =
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA temp_store = MEMORY;";
  if (sqlite3_exec(db, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
    StoreError e{StoreError::Kind::Unavailable, sqlite3_errmsg(db)};
    sqlite3_close_v2(db);
    return fail(e);
  }
  return std::unique_ptr<Connection>(std::make_unique<SqliteConnection>(db, writer));
}

}  // namespace

Result<std::unique_ptr<Store>, StoreError> open_sqlite_store(const std::string& path,
                                                             size_t pool_size) {
  auto writer = std::make_shared<WriterLock>();
  {
    auto first = connect(path, writer);
    if (!first) return fail(first.error());
    Connection& c = **first;
    if (auto b = c.begin(); !b) return fail(b.error());
    for (const auto& statement : schema_statements(Dialect::Sqlite)) {
      if (auto r = c.run(statement, {}); !r) {
        c.rollback();
        return fail(r.error());
      }
    }
    if (auto done = c.commit(); !done) return fail(done.error());
  }
  auto factory = [path, writer]() { return connect(path, writer); };
  return std::unique_ptr<Store>(std::make_unique<SqlStore>(factory, pool_size, Dialect::Sqlite));
}

}  // namespace velora
