#include "vesmo/zip.h"

#include <algorithm>

#include "vesmo/bytes.h"
#include "vesmo/utf8.h"

namespace vesmo {
namespace {

constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndRecordWindow = 66000;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;

// Offset of the end-of-central-directory record, searched backwards; npos when absent.
std::size_t findEndRecord(std::span<const uint8_t> b) {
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

Result<std::vector<ZipMember>> listZipMembers(std::span<const uint8_t> archive) {
  const std::size_t end = findEndRecord(archive);
  if (end == std::string::npos) return fail("npz: ZIP son kaydı bulunamadı");
  const uint16_t count = readU16(archive, end + 10);
  uint64_t pos = readU32(archive, end + 16);

  std::vector<ZipMember> members;
  members.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    if (!fits(archive, pos, kCentralHeaderSize) || readU32(archive, pos) != kCentralSignature) {
      return fail("npz: merkezi dizin bozuk");
    }
    const uint16_t method = readU16(archive, pos + 10);
    const uint32_t size = readU32(archive, pos + 20);
    const uint16_t nameLength = readU16(archive, pos + 28);
    const uint16_t extraLength = readU16(archive, pos + 30);
    const uint16_t commentLength = readU16(archive, pos + 32);
    const uint32_t local = readU32(archive, pos + 42);
    if (!fits(archive, pos + kCentralHeaderSize, nameLength)) {
      return fail("npz: merkezi dizin bozuk");
    }
    ZipMember member;
    member.name = decodeUtf8(archive.subspan(pos + kCentralHeaderSize, nameLength));

    if (!fits(archive, local, kLocalHeaderSize) || readU32(archive, local) != kLocalSignature) {
      return fail("npz: yerel başlık bozuk");
    }
    // The local header's own size fields are ignored: zip64 writers leave them at 0xFFFFFFFF.
    const uint64_t dataStart = uint64_t{local} + kLocalHeaderSize + readU16(archive, local + 26) +
                               readU16(archive, local + 28);
    if (!fits(archive, dataStart, size)) return fail("npz: yerel başlık bozuk");
    if (method != kZipStored && method != kZipDeflated) {
      return fail("npz: bilinmeyen sıkıştırma yöntemi " + std::to_string(method));
    }
    member.method = method;
    member.data = archive.subspan(dataStart, size);
    members.push_back(std::move(member));
    pos += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  return members;
}

}  // namespace vesmo
