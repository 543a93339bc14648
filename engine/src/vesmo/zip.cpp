#include "vesmo/zip.h"

#include <algorithm>

#include "vesmo/bytes.h"
#include "vesmo/utf8.h"

namespace velora::vesmo {
namespace {

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndRecordWindow = 66000;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;

// Offset of the end-of-central-directory record, searched backwards; npos when absent.
std::size_t find_end_record(std::span<const uint8_t> b) {
  if (b.size() < kEndRecordSize) return std::string::npos;
  const std::size_t lowest = b.size() > kEndRecordWindow ? b.size() - kEndRecordWindow : 0;
  for (std::size_t i = b.size() - kEndRecordSize;; --i) {
    if (b[i] == 0x50 && b[i + 1] == 0x4B && b[i + 2] == 0x05 && b[i + 3] == 0x06) return i;
    if (i == lowest) break;
  }
  return std::string::npos;
}

bool fits(std::span<const uint8_t> b, uint64_t at, uint64_t length) {
  return at <= b.size() && length <= b.size() - at;
}

}  // namespace

Result<std::vector<ZipMember>> list_zip_members(std::span<const uint8_t> archive) {
  const std::size_t end = find_end_record(archive);
  if (end == std::string::npos) return fail("npz: ZIP son kaydı bulunamadı");
  const uint16_t count = read_u16(archive, end + 10);
  uint64_t pos = read_u32(archive, end + 16);

  std::vector<ZipMember> members;
  members.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    if (!fits(archive, pos, kCentralHeaderSize) || read_u32(archive, pos) != kCentralSignature) {
      return fail("npz: merkezi dizin bozuk");
    }
    const uint16_t method = read_u16(archive, pos + 10);
    const uint32_t size = read_u32(archive, pos + 20);
    const uint16_t name_length = read_u16(archive, pos + 28);
    const uint16_t extra_length = read_u16(archive, pos + 30);
    const uint16_t comment_length = read_u16(archive, pos + 32);
    const uint32_t local = read_u32(archive, pos + 42);
    if (!fits(archive, pos + kCentralHeaderSize, name_length)) {
      return fail("npz: merkezi dizin bozuk");
    }
    ZipMember member;
    member.name = decode_utf8(archive.subspan(pos + kCentralHeaderSize, name_length));

    if (!fits(archive, local, kLocalHeaderSize) || read_u32(archive, local) != kLocalSignature) {
      return fail("npz: yerel başlık bozuk");
    }
    // The local header's own size fields are ignored: zip64 writers leave them at 0xFFFFFFFF.
    const uint64_t data_start = uint64_t{local} + kLocalHeaderSize + read_u16(archive, local + 26) +
                                read_u16(archive, local + 28);
    if (!fits(archive, data_start, size)) return fail("npz: yerel başlık bozuk");
    if (method != kZipStored && method != kZipDeflated) {
      return fail("npz: bilinmeyen sıkıştırma yöntemi " + std::to_string(method));
    }
    member.method = method;
    member.data = archive.subspan(data_start, size);
    members.push_back(std::move(member));
    pos += kCentralHeaderSize + name_length + extra_length + comment_length;
  }
  return members;
}

}  // namespace velora::vesmo
