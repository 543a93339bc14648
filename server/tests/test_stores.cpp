#include "test_stores.h"

#include <libpq-fe.h>

#include <cstdlib>

#include "storage/postgres_store.h"
#include "storage/sqlite_store.h"
#include "util/crypto.h"
#include "velora/hex.h"

namespace velora::testing {
namespace {

bool run_sql(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  bool ok = PQstatus(c) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(c, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  PQfinish(c);
  return ok;
}

}  // namespace

std::filesystem::path make_temp_dir() {
  auto dir = std::filesystem::temp_directory_path() / ("velora-test-" + to_hex(random_bytes(6)));
  std::filesystem::create_directories(dir);
  return dir;
}

TestStore::TestStore(const std::string& engine) {
  if (engine == "sqlite") {
    dir_ = make_temp_dir();
    auto opened = open_sqlite_store((dir_ / "test.db").string(), 4);
    if (!opened) {
      problem_ = opened.error().message;
      return;
    }
    store_ = std::move(*opened);
    return;
  }
  const char* url = std::getenv("VELORA_TEST_DATABASE_URL");
  if (!url || !*url) {
    problem_ =
        "VELORA_TEST_DATABASE_URL is not set: run the suites with tests/run-all.sh, which "
        "starts a PostgreSQL cluster";
    return;
  }
  pg_url_ = url;
  schema_ = "t_" + to_hex(random_bytes(6));
  if (!run_sql(pg_url_, "CREATE SCHEMA " + schema_)) {
    problem_ = "cannot create a schema in " + pg_url_;
    return;
  }
  std::string scoped = pg_url_ + (pg_url_.find('?') == std::string::npos ? "?" : "&") +
                       "options=-csearch_path%3D" + schema_;
  auto opened = open_postgres_store(scoped, 4);
  if (!opened) {
    problem_ = opened.error().message;
    return;
  }
  store_ = std::move(*opened);
}

TestStore::~TestStore() {
  store_.reset();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
  if (!schema_.empty()) run_sql(pg_url_, "DROP SCHEMA " + schema_ + " CASCADE");
}

}  // namespace velora::testing
