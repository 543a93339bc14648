// Everything the server keeps, behind one interface with an SQLite and a PostgreSQL
// implementation.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "storage/tables.h"
#include "storage/value.h"
#include "velora/result.h"

namespace velora {

struct User {
  std::string id;
  std::string email;
  std::string provider;       // the first way this user signed in ("email", "google")
  std::string providers;      // every way, comma-separated
  std::string user_metadata;  // JSON object text
  Micros created_at = 0;
  Micros updated_at = 0;
  std::optional<Micros> email_confirmed_at;
  std::optional<Micros> last_sign_in_at;
};

struct SignInCode {
  std::string email;
  std::string code_hash;
  bool create_user = true;
  Micros sent_at = 0;
  Micros expires_at = 0;
  int attempts = 0;
};

struct Session {
  std::string id;
  std::string user_id;
  std::string method;  // how it began: "otp", "oauth", "pkce"
  Micros created_at = 0;
  Micros refreshed_at = 0;
};

// A one-time code handed to the application at the end of an OAuth sign-in (PKCE flow).
struct FlowCode {
  std::string code_hash;
  std::string user_id;
  std::string provider;
  std::string challenge;
  std::string method;  // "s256" or "plain"
  Micros expires_at = 0;
};

struct CodeIssue {
  bool issued = false;
  Micros last_sent_at = 0;  // when refused: the time the current code was sent
};

struct Rotation {
  enum class Outcome { Rotated, NotFound, Reused } outcome = Outcome::NotFound;
  std::optional<Session> session;  // when rotated
};

// Rows of the REST tables.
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
  std::optional<int64_t> limit;
  std::optional<int64_t> offset;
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

template <class T>
using StoreResult = Result<T, StoreError>;

class Store {
 public:
  virtual ~Store() = default;

  // Accounts.
  virtual StoreResult<std::optional<User>> find_user(const std::string& id) = 0;
  virtual StoreResult<std::optional<User>> find_user_by_email(const std::string& email) = 0;
  // Creates the user unless the address is known, then records the sign-in: confirms the
  // address, adds the provider and merges `metadata` (a JSON object text) into user_metadata.
  virtual StoreResult<User> sign_in_user(const std::string& email, const std::string& provider,
                                         const std::string& metadata, Micros now) = 0;

  // Sign-in codes, one per address.
  // Stores the code unless the address received one after `not_after`.
  virtual StoreResult<CodeIssue> issue_code(const SignInCode& code, Micros not_after) = 0;
  virtual StoreResult<std::optional<SignInCode>> find_code(const std::string& email) = 0;
  virtual StoreResult<Done> count_failed_attempt(const std::string& email,
                                                 const std::string& code_hash) = 0;
  // Removes the code when it is still usable; false when another request used it first, it
  // expired or it was locked meanwhile.
  virtual StoreResult<bool> consume_code(const std::string& email, const std::string& code_hash,
                                         int max_attempts, Micros now) = 0;
  virtual StoreResult<Done> forget_code(const std::string& email) = 0;

  // Sessions and their refresh tokens (stored as hashes).
  virtual StoreResult<Done> create_session(const Session& session,
                                           const std::string& refresh_hash) = 0;
  virtual StoreResult<std::optional<Session>> find_session(const std::string& id) = 0;
  virtual StoreResult<Rotation> rotate_refresh_token(const std::string& old_hash,
                                                     const std::string& new_hash, Micros now) = 0;
  virtual StoreResult<Done> delete_session(const std::string& id) = 0;
  // Every session of the user, except `keep` when given.
  virtual StoreResult<Done> delete_user_sessions(const std::string& user_id,
                                                 const std::string& keep) = 0;

  // Codes that end an OAuth sign-in in the PKCE flow; taking one removes it.
  virtual StoreResult<Done> save_flow_code(const FlowCode& code) = 0;
  virtual StoreResult<std::optional<FlowCode>> take_flow_code(const std::string& code_hash) = 0;

  // The REST tables. Every statement is built from the tables' own column names with bound
  // values.
  virtual StoreResult<std::vector<Row>> select(const SelectRequest& request) = 0;
  // Takes the rows over: large values are moved into the statement, not copied.
  virtual StoreResult<std::vector<Row>> insert(InsertRequest request) = 0;
  virtual StoreResult<std::vector<Row>> update(const UpdateRequest& request) = 0;
};

}  // namespace velora
