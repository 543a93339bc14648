#include "http/static_files.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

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

constexpr std::string_view kVersionPrefix = "b/";

bool is_version(std::string_view text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// A name for the tree as it is: a file added, removed, rewritten or touched changes it. Sizes and
// write times only, so that naming a tree of hundreds of files takes a millisecond.
std::optional<std::string> tree_version(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> entries;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const auto size = it->file_size(entry_ec);
    const auto written = it->last_write_time(entry_ec);
    if (entry_ec) return std::nullopt;
    entries.push_back(it->path().lexically_relative(root).generic_string() + '\0' +
                      std::to_string(size) + '\0' +
                      std::to_string(written.time_since_epoch().count()));
  }
  if (ec) return std::nullopt;
  std::sort(entries.begin(), entries.end());
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const auto& entry : entries) {
    for (const char c : entry + '\n') {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  }
  char name[17];
  std::snprintf(name, sizeof name, "%016jx", static_cast<std::uintmax_t>(hash));
  return std::string(name);
}

std::optional<std::string> read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return std::nullopt;
  return text;
}

// Where the start page gets its <base>: after its plain <head>; none when it has none.
std::optional<size_t> base_position(const std::string& page) {
  constexpr std::string_view kHead = "<head>";
  const auto at = page.find(kHead);
  if (at == std::string::npos) return std::nullopt;
  return at + kHead.size();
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
  // "b/<version>/…" names the same file as "…"; only the current version's name is cached for good.
  bool versioned = false;
  bool immutable = false;
  if (relative.starts_with(kVersionPrefix)) {
    const auto slash = relative.find('/', kVersionPrefix.size());
    if (slash == std::string::npos) return std::nullopt;
    const std::string named = relative.substr(kVersionPrefix.size(), slash - kVersionPrefix.size());
    if (!is_version(named)) return std::nullopt;
    versioned = true;
    std::lock_guard lock(mutex_);
    immutable = named == version_;
    relative.erase(0, slash + 1);
  }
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
  StaticFile found{.path = file,
                   .content_type = content_type_for(file.filename().string()),
                   .etag = tag,
                   .gzipped = nullptr,
                   .body = nullptr,
                   .immutable = immutable};
  if (!versioned && relative == "index.html") return start_page(std::move(found), accept_encoding);
  if (compressible(found.content_type) && accepts_gzip(accept_encoding))
    found.gzipped = gzipped(file, written, size);
  return found;
}

std::optional<StaticFile> StaticFiles::start_page(StaticFile found,
                                                  std::string_view accept_encoding) {
  const auto version = tree_version(root_);
  auto page = read_text(found.path);
  if (!page) return std::nullopt;
  const auto at = base_position(*page);
  // The base is relative, so that the tree may also be served below a path of its own.
  if (version && at) {
    page->insert(*at, "\n<base href=\"" + std::string(kVersionPrefix) + *version + "/\">");
    found.etag.insert(found.etag.size() - 1, "-" + *version);
    std::lock_guard lock(mutex_);
    version_ = *version;
  }
  found.body = std::make_shared<const std::string>(std::move(*page));
  if (compressible(found.content_type) && accepts_gzip(accept_encoding)) {
    if (auto compressed = gzip(*found.body))
      found.gzipped = std::make_shared<const std::string>(std::move(*compressed));
  }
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
