// How many connections each client address holds at once: one address cannot take every
// socket the server has.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace velora {

class AddressSlots {
 public:
  // A held place; giving it up (destruction) frees it for the address.
  class Slot {
   public:
    Slot(AddressSlots& owner, std::string address) : owner_(&owner), address_(std::move(address)) {}
    Slot(Slot&& other) noexcept
        : owner_(std::exchange(other.owner_, nullptr)), address_(std::move(other.address_)) {}
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    ~Slot() {
      if (owner_) owner_->release(address_);
    }

   private:
    AddressSlots* owner_;
    std::string address_;
  };

  explicit AddressSlots(size_t per_address) : per_address_(per_address) {}

  // A place for one more connection of the address, or none when it holds its share.
  std::optional<Slot> take(const std::string& address);
  size_t held(const std::string& address) const;

 private:
  void release(const std::string& address);

  size_t per_address_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, size_t> held_;
};

}  // namespace velora
