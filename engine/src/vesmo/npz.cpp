#include "vesmo/npz.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

#include "vesmo/zip.h"

namespace velora::vesmo {

Result<std::vector<uint8_t>> inflate_raw(std::span<const uint8_t> deflated) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return fail("npz: sıkıştırılmış giriş bozuk");
  std::vector<uint8_t> out;
  std::vector<uint8_t> block(1 << 16);
  std::span<const uint8_t> rest = deflated;
  int status = Z_OK;
  while (status == Z_OK) {
    if (stream.avail_in == 0 && !rest.empty()) {
      const auto take =
          static_cast<u_int>(std::min<std::size_t>(rest.size(), std::numeric_limits<u_int>::max()));
      stream.next_in = const_cast<Bytef*>(rest.data());
      stream.avail_in = take;
      rest = rest.subspan(take);
    }
    stream.next_out = block.data();
    stream.avail_out = static_cast<u_int>(block.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), block.data(), block.data() + (block.size() - stream.avail_out));
    if (status == Z_BUF_ERROR && (stream.avail_in > 0 || !rest.empty())) status = Z_OK;
  }
  inflateEnd(&stream);
  if (status != Z_STREAM_END) return fail("npz: sıkıştırılmış giriş bozuk");
  return out;
}

Result<ZipEntries> unzip_entries(std::span<const uint8_t> archive) {
  auto members = list_zip_members(archive);
  if (!members) return fail(members.error());
  ZipEntries entries;
  for (const ZipMember& member : *members) {
    if (member.method == kZipStored) {
      entries.insert_or_assign(member.name, ZipEntry(member.data));
      continue;
    }
    auto inflated = inflate_raw(member.data);
    if (!inflated) return fail(inflated.error());
    entries.insert_or_assign(member.name, ZipEntry(std::move(inflated).value()));
  }
  return entries;
}

}  // namespace velora::vesmo
