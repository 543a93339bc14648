#include "storage/pool.h"

namespace velora {

ConnectionPool::ConnectionPool(Factory factory, size_t max_size)
    : factory_(std::move(factory)), max_size_(max_size == 0 ? 1 : max_size) {}

Result<ConnectionPool::Lease, StoreError> ConnectionPool::acquire() {
  std::unique_lock lock(mutex_);
  if (waiters_.empty()) {
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(this, std::move(connection));
    }
    if (open_ < max_size_) {
      ++open_;
      lock.unlock();
      return open_one();
    }
  }
  Waiter me;
  waiters_.push_back(&me);
  me.woken.wait(lock, [&] { return me.connection || me.may_open; });
  if (me.connection) return Lease(this, std::move(me.connection));
  lock.unlock();
  return open_one();
}

// The caller has counted the connection in open_ already.
Result<ConnectionPool::Lease, StoreError> ConnectionPool::open_one() {
  auto made = factory_();
  if (!made) {
    std::unique_lock lock(mutex_);
    --open_;
    // The place this thread held goes to the next waiter, who tries in turn.
    if (!waiters_.empty()) {
      Waiter* next = waiters_.front();
      waiters_.pop_front();
      ++open_;
      next->may_open = true;
      next->woken.notify_one();
    }
    return fail(made.error());
  }
  return Lease(this, std::move(*made));
}

void ConnectionPool::give_back(std::unique_ptr<Connection> connection) {
  std::lock_guard lock(mutex_);
  bool healthy = connection->healthy();
  if (waiters_.empty()) {
    if (healthy)
      idle_.push_back(std::move(connection));
    else
      --open_;
    return;
  }
  Waiter* next = waiters_.front();
  waiters_.pop_front();
  if (healthy)
    next->connection = std::move(connection);
  else
    next->may_open = true;  // its place in open_ passes to the waiter
  next->woken.notify_one();
}

}  // namespace velora
