#include "vesmo/npy.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "velora/text.h"
#include "vesmo/bytes.h"
#include "vesmo/utf8.h"

namespace velora::vesmo {
namespace {

constexpr uint8_t kMagic[6] = {0x93, 'N', 'U', 'M', 'P', 'Y'};

// The text after `key`, its closing quote and the colon.
std::optional<std::string_view> value_after(std::string_view header, std::string_view key) {
  const std::size_t at = header.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = header.substr(at + key.size());
  const std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  rest.remove_prefix(colon + 1);
  return trim_ascii(rest);
}

std::string quoted_after(std::string_view header, std::string_view key) {
  const auto rest = value_after(header, key);
  if (!rest || rest->empty() || (rest->front() != '\'' && rest->front() != '"')) return {};
  const char quote = rest->front();
  const std::size_t close = rest->find(quote, 1);
  if (close == std::string_view::npos) return {};
  return std::string(rest->substr(1, close - 1));
}

std::optional<std::vector<int64_t>> shape_after(std::string_view header) {
  const auto rest = value_after(header, "shape");
  if (!rest || rest->empty() || rest->front() != '(') return std::nullopt;
  const std::size_t close = rest->find(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = rest->substr(1, close - 1);
  std::vector<int64_t> shape;
  while (true) {
    const std::size_t comma = inside.find(',');
    const std::string_view part = trim_ascii(inside.substr(0, comma));
    if (!part.empty()) {
      int64_t value = 0;
      for (char c : part) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return std::nullopt;
        value = value * 10 + (c - '0');
      }
      shape.push_back(value);
    }
    if (comma == std::string_view::npos) break;
    inside.remove_prefix(comma + 1);
  }
  return shape;
}

}  // namespace

std::vector<double> NpyArray::to_double() const {
  if (type == Type::Float64) return f64;
  return std::vector<double>(f32.begin(), f32.end());
}

std::vector<float> NpyArray::to_float() const {
  if (type == Type::Float32) return f32;
  std::vector<float> out(f64.size());
  for (std::size_t i = 0; i < f64.size(); ++i) out[i] = static_cast<float>(f64[i]);
  return out;
}

Result<NpyArray> parse_npy(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return fail("npy: imza hatalı");
  }
  const bool version1 = bytes.size() > 6 && bytes[6] == 1;
  const std::size_t text_start = version1 ? 10 : 12;
  if (bytes.size() < text_start) return fail("npy: başlık bozuk");
  const uint64_t header_length = version1 ? read_u16(bytes, 8) : read_u32(bytes, 8);
  if (header_length > bytes.size() - text_start) return fail("npy: başlık bozuk");
  const std::string header = decode_utf8(bytes.subspan(text_start, header_length));

  const std::string descr = quoted_after(header, "descr");
  const auto fortran = value_after(header, "fortran_order");
  const auto shape = shape_after(header);
  if (!shape) return fail("npy: başlık bozuk");
  if (fortran && fortran->starts_with("True")) return fail("npy: Fortran sırası desteklenmiyor");

  NpyArray array;
  array.shape = *shape;
  uint64_t count = 1;
  for (int64_t dim : array.shape) {
    if (dim != 0 && count > std::numeric_limits<uint64_t>::max() / static_cast<uint64_t>(dim)) {
      return fail("npy: veri eksik");
    }
    count *= static_cast<uint64_t>(dim);
  }
  std::size_t item_size = 0;
  if (descr == "<f4") {
    array.type = NpyArray::Type::Float32;
    item_size = 4;
  } else if (descr == "<f8") {
    array.type = NpyArray::Type::Float64;
    item_size = 8;
  } else {
    return fail("npy: desteklenmeyen dtype " + descr);
  }
  const std::size_t data_start = text_start + header_length;
  if (count > (bytes.size() - data_start) / item_size) return fail("npy: veri eksik");
  const uint8_t* data = bytes.data() + data_start;
  if (array.type == NpyArray::Type::Float32) {
    array.f32.resize(count);
    if (count > 0) std::memcpy(array.f32.data(), data, count * item_size);
  } else {
    array.f64.resize(count);
    if (count > 0) std::memcpy(array.f64.data(), data, count * item_size);
  }
  return array;
}

std::vector<uint8_t> write_npy_float32(std::span<const float> data,
                                       std::span<const int64_t> shape) {
  std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    header += std::to_string(shape[i]);
    if (i + 1 < shape.size() || shape.size() == 1) header += ',';
    if (i + 1 < shape.size()) header += ' ';
  }
  header += "), }";
  // Data starts on a 64-byte boundary; the header ends with a newline.
  const std::size_t total = 10 + header.size() + 1;
  header.append((64 - total % 64) % 64, ' ');
  header += '\n';

  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  out.push_back(1);
  out.push_back(0);
  out.push_back(static_cast<uint8_t>(header.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(header.size() >> 8));
  out.insert(out.end(), header.begin(), header.end());
  const auto* raw = reinterpret_cast<const uint8_t*>(data.data());
  out.insert(out.end(), raw, raw + data.size_bytes());
  return out;
}

}  // namespace velora::vesmo
