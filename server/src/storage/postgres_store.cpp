#include "storage/postgres_store.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>

#include "storage/sql_store.h"

namespace velora {
namespace {

constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20;

// Statements are written with "?" placeholders; PostgreSQL numbers them.
std::string number_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  bool in_string = false;
  for (char c : sql) {
    if (c == '\'') in_string = !in_string;
    if (c == '?' && !in_string) {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection : public Connection {
 public:
  explicit PostgresConnection(PGconn* conn) : conn_(conn) {}
  ~PostgresConnection() override { PQfinish(conn_); }

  Result<QueryResult, StoreError> run(std::string_view sql,
                                      const std::vector<Value>& params) override {
    if (holds_nul(params)) return fail(nul_refused());
    std::string text = number_placeholders(sql);
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      if (const auto* s = std::get_if<std::string>(&v)) {
        values[i] = s->c_str();
      } else if (const auto* n = std::get_if<int64_t>(&v)) {
        storage[i] = std::to_string(*n);
        values[i] = storage[i].c_str();
      } else if (const auto* t = std::get_if<Timestamp>(&v)) {
        storage[i] = format_timestamp(t->micros);
        values[i] = storage[i].c_str();
      }
    }
    PgResult res(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                              values.data(), nullptr, nullptr, 0));
    if (!res) return fail(StoreError{StoreError::Kind::Unavailable, PQerrorMessage(conn_)});
    auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) return fail(error_of(res.get()));
    QueryResult out;
    int rows = PQntuples(res.get());
    int columns = PQnfields(res.get());
    for (int c = 0; c < columns; ++c) out.columns.emplace_back(PQfname(res.get(), c));
    out.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      std::vector<Value> row;
      row.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        if (PQgetisnull(res.get(), r, c)) {
          row.emplace_back(nullptr);
          continue;
        }
        const char* cell = PQgetvalue(res.get(), r, c);
        int length = PQgetlength(res.get(), r, c);
        Oid type = PQftype(res.get(), c);
        if (type == kInt2 || type == kInt4 || type == kInt8) {
          int64_t n = 0;
          std::from_chars(cell, cell + length, n);
          row.emplace_back(n);
        } else {
          row.emplace_back(std::string(cell, length));
        }
      }
      out.rows.push_back(std::move(row));
    }
    const char* changed = PQcmdTuples(res.get());
    out.changes = changed && *changed ? std::atoll(changed) : 0;
    return out;
  }

  Result<Done, StoreError> begin() override {
    auto r = run("BEGIN", {});
    if (!r) return fail(r.error());
    return Done{};
  }

  Result<Done, StoreError> commit() override {
    auto r = run("COMMIT", {});
    if (!r) return fail(r.error());
    return Done{};
  }

  void rollback() override {
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) PgResult(PQexec(conn_, "ROLLBACK"));
  }

  bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

 private:
  StoreError error_of(PGresult* res) const {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    std::string code = state ? state : "";
    std::string message = PQresultErrorMessage(res);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    if (!healthy()) return {StoreError::Kind::Unavailable, message};
    if (code == "23505") return {StoreError::Kind::Conflict, message};
    if (code == "23502") return {StoreError::Kind::NotNull, message};
    if (code.rfind("22", 0) == 0 || code.rfind("23", 0) == 0)
      return {StoreError::Kind::Invalid, message};
    return {StoreError::Kind::Internal, message};
  }

  PGconn* conn_;
};

Result<std::unique_ptr<Connection>, StoreError> connect(const std::string& url) {
  PGconn* conn = PQconnectdb(url.c_str());
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    while (!message.empty() && message.back() == '\n') message.pop_back();
    return fail(StoreError{StoreError::Kind::Unavailable, message});
  }
  PQsetClientEncoding(conn, "UTF8");
  // "relation already exists" and similar notices would otherwise go to standard error.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<Connection>(std::make_unique<PostgresConnection>(conn));
}

}  // namespace

Result<std::unique_ptr<Store>, StoreError> open_postgres_store(const std::string& url,
                                                               size_t pool_size) {
  {
    auto first = connect(url);
    if (!first) return fail(first.error());
    Connection& c = **first;
    if (auto b = c.begin(); !b) return fail(b.error());
    // Servers starting together on one database create the tables one after the other.
    if (auto r = c.run("SELECT pg_advisory_xact_lock(7406531)", {}); !r) {
      c.rollback();
      return fail(r.error());
    }
    for (const auto& statement : schema_statements(Dialect::Postgres)) {
      if (auto r = c.run(statement, {}); !r) {
        c.rollback();
        return fail(r.error());
      }
    }
    if (auto done = c.commit(); !done) return fail(done.error());
  }
  auto factory = [url]() { return connect(url); };
  return std::unique_ptr<Store>(std::make_unique<SqlStore>(factory, pool_size, Dialect::Postgres));
}

}  // namespace velora
