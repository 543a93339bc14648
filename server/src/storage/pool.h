// A fixed-size set of connections shared by the request threads. Threads waiting for one are
// served first come, first served: woken in no fixed order, a waiter could lose to later ones
// again and again, which is what widens the tail of the latency.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "storage/connection.h"

namespace velora {

class ConnectionPool {
 public:
  using Factory = std::function<Result<std::unique_ptr<Connection>, StoreError>()>;

  ConnectionPool(Factory factory, size_t max_size);

  class Lease {
   public:
    Lease(ConnectionPool* pool, std::unique_ptr<Connection> connection)
        : pool_(pool), connection_(std::move(connection)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease() {
      if (connection_) pool_->give_back(std::move(connection_));
    }
    Connection& operator*() { return *connection_; }
    Connection* operator->() { return connection_.get(); }

   private:
    ConnectionPool* pool_;
    std::unique_ptr<Connection> connection_;
  };

  // Waits while every connection is in use, behind the threads that waited before.
  Result<Lease, StoreError> acquire();

 private:
  // A thread waiting its turn; give_back hands a connection (or the right to open one) to the
  // first of them directly.
  struct Waiter {
    std::condition_variable woken;
    std::unique_ptr<Connection> connection;
    bool may_open = false;
  };

  void give_back(std::unique_ptr<Connection> connection);
  Result<Lease, StoreError> open_one();

  Factory factory_;
  size_t max_size_;
  std::mutex mutex_;
  std::deque<Waiter*> waiters_;
  std::vector<std::unique_ptr<Connection>> idle_;
  size_t open_ = 0;
};

}  // namespace velora
