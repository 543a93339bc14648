// The store over SQL connections; the same statements serve SQLite and PostgreSQL.
#pragma once

#include <memory>

#include "storage/pool.h"
#include "storage/store.h"

namespace velora {

class SqlStore : public Store {
 public:
  SqlStore(ConnectionPool::Factory factory, size_t pool_size, Dialect dialect);

  StoreResult<std::optional<User>> find_user(const std::string& id) override;
  StoreResult<std::optional<User>> find_user_by_email(const std::string& email) override;
  StoreResult<User> sign_in_user(const std::string& email, const std::string& provider,
                                 const std::string& metadata, Micros now) override;

  StoreResult<CodeIssue> issue_code(const SignInCode& code, Micros not_after, int kept) override;
  StoreResult<CodeUse> use_code(const std::string& email, const std::string& code_hash, Micros now,
                                const CodeAttempts& attempts) override;
  StoreResult<Done> forget_code(const SignInCode& code) override;
  StoreResult<bool> take_rate(const std::string& bucket, int64_t amount, Micros now, Micros window,
                              int64_t limit) override;

  StoreResult<Done> create_session(const Session& session,
                                   const std::string& refresh_hash) override;
  StoreResult<std::optional<Session>> find_session(const std::string& id) override;
  StoreResult<Rotation> rotate_refresh_token(const std::string& old_hash,
                                             const std::string& new_hash, Micros now,
                                             Micros retry_window) override;
  StoreResult<Done> delete_session(const std::string& id) override;
  StoreResult<Done> delete_user_sessions(const std::string& user_id,
                                         const std::string& keep) override;

  StoreResult<Done> save_flow_code(const FlowCode& code) override;
  StoreResult<std::optional<FlowCode>> take_flow_code(const std::string& code_hash) override;

  StoreResult<std::vector<Row>> select(const SelectRequest& request) override;
  StoreResult<std::vector<Row>> insert(InsertRequest request) override;
  StoreResult<std::vector<Row>> update(const UpdateRequest& request) override;

 private:
  template <class T, class Body>
  StoreResult<T> read(Body&& body);
  template <class T, class Body>
  StoreResult<T> transact(Body&& body);

  ConnectionPool pool_;
  Dialect dialect_;
};

// Statements that create the tables when they are missing.
std::vector<std::string> schema_statements(Dialect dialect);

}  // namespace velora
