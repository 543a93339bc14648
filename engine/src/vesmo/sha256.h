// SHA-256, for checking downloads where the platform offers no digest function.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vesmo {

class Sha256 {
 public:
  Sha256();
  void update(std::span<const uint8_t> bytes);
  std::array<uint8_t, 32> finish();

 private:
  void block(const uint8_t* data);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const uint8_t> bytes);

}  // namespace vesmo
