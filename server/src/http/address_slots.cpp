#include "http/address_slots.h"

namespace velora {

std::optional<AddressSlots::Slot> AddressSlots::take(const std::string& address) {
  std::lock_guard lock(mutex_);
  size_t& count = held_[address];
  if (count >= per_address_) return std::nullopt;
  ++count;
  return std::optional<Slot>(std::in_place, *this, address);
}

size_t AddressSlots::held(const std::string& address) const {
  std::lock_guard lock(mutex_);
  auto it = held_.find(address);
  return it == held_.end() ? 0 : it->second;
}

void AddressSlots::release(const std::string& address) {
  std::lock_guard lock(mutex_);
  auto it = held_.find(address);
  if (it == held_.end()) return;
  if (--it->second == 0) held_.erase(it);
}

}  // namespace velora
