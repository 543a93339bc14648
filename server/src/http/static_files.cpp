#include "http/static_files.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "util/text.h"
#include "velora/content_type.h"
#include "velora/text.h"

namespace velora {
namespace {

// Larger files are sent as they are: compressing them would hold their whole text in memory.
constexpr std::uintmax_t kLargestCompressed = 16u << 20;
// Compressed files are kept while their sum stays under this; past it the cache starts over.
constexpr size_t kCacheBytes = 64u << 20;

bool compressible(std::string_view type) {
  return type.starts_with("text/") || type.starts_with("application/json") ||
         type == "image/svg+xml" || type == "application/manifest+json";
}

std::optional<std::string> gzip(const std::string& data) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int result = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  for (std::string_view coding : split(accept_encoding, ',')) {
    auto semicolon = coding.find(';');
    if (ascii_lower(trim_ascii(coding.substr(0, semicolon))) != "gzip") continue;
    if (semicolon == std::string_view::npos) return true;
    std::string params = ascii_lower(coding.substr(semicolon + 1));
    std::string_view weight = trim_ascii(params);
    if (!weight.starts_with("q=")) return true;
    weight.remove_prefix(2);
    return weight.find_first_not_of("0.") != std::string_view::npos;
  }
  return false;
}

bool names_etag(std::string_view if_none_match, std::string_view etag) {
  const auto opaque = [](std::string_view tag) {
    tag = trim_ascii(tag);
    return tag.starts_with("W/") ? tag.substr(2) : tag;
  };
  for (std::string_view tag : split(if_none_match, ',')) {
    if (trim_ascii(tag) == "*" || opaque(tag) == opaque(etag)) return true;
  }
  return false;
}

std::optional<StaticFile> StaticFiles::find(std::string_view decoded_path,
                                            std::string_view accept_encoding) {
  if (!decoded_path.starts_with("/")) return std::nullopt;
  std::string relative(decoded_path.substr(1));
  if (relative.empty() || relative.ends_with("/")) relative += "index.html";
  // Built segment by segment: an absolute part ("//etc/passwd") would replace the root.
  std::filesystem::path file = root_;
  for (std::string_view segment : split(relative, '/')) {
    if (segment == ".." || segment == ".") return std::nullopt;
    if (!segment.empty()) file /= std::string(segment);
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, ec);
  const auto written = std::filesystem::last_write_time(file, ec);
  if (ec) return std::nullopt;
  char tag[64];
  std::snprintf(tag, sizeof tag, "W/\"%jx-%jx\"", static_cast<std::uintmax_t>(size),
                static_cast<std::uintmax_t>(written.time_since_epoch().count()));
  StaticFile found{file, content_type_for(file.filename().string()), tag, nullptr};
  if (compressible(found.content_type) && accepts_gzip(accept_encoding))
    found.gzipped = gzipped(file, written, size);
  return found;
}

std::shared_ptr<const std::string> StaticFiles::gzipped(const std::filesystem::path& file,
                                                        std::filesystem::file_time_type written,
                                                        std::uintmax_t size) {
  if (size > kLargestCompressed) return nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(file);
    if (it != cache_.end() && it->second.written == written && it->second.size == size)
      return it->second.data;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return nullptr;
  auto compressed = gzip(text);
  if (!compressed) return nullptr;
  auto data = std::make_shared<const std::string>(std::move(*compressed));
  std::lock_guard lock(mutex_);
  if (cached_bytes_ + data->size() > kCacheBytes) {
    cache_.clear();
    cached_bytes_ = 0;
  }
  cache_.insert_or_assign(file, Compressed{written, size, data});
  cached_bytes_ += data->size();
  return data;
}

}  // namespace velora
