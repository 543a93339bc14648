// The served application tree: which file a request path names, its validator, and its compressed
// form for clients that take gzip.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velora {

struct StaticFile {
  std::filesystem::path path;
  std::string_view content_type;
  // A weak entity tag from the file's size and last write: a browser that holds the same version
  // is answered 304 without the body (and keeps its compiled scripts).
  std::string etag;
  // The whole file gzip-compressed, when the client takes gzip and the type gains from it.
  std::shared_ptr<const std::string> gzipped;
  // What is sent in place of the file's own bytes (the start page pointed at the tree's version).
  std::shared_ptr<const std::string> body;
  // Named under the tree's current version: the same address never changes its content.
  bool immutable = false;
};

class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path root) : root_(std::move(root)) {}

  // The file a decoded request path names ("/" and "/dir/" name index.html); none for paths
  // outside the tree or naming no regular file.
  //
  // Every file is also served under "b/<version>/", where the version names the whole tree as it
  // was when the start page was last asked for. The start page gets a <base> pointing there, and
  // files under the current version are cached by browsers for good: a later start takes the
  // page's scripts from the browser's cache without asking for each again, and a changed tree,
  // under a new version, is never mixed with an old one.
  std::optional<StaticFile> find(std::string_view decoded_path, std::string_view accept_encoding);

 private:
  // The start page, pointed at the tree's current version (which becomes the one cached for good).
  std::optional<StaticFile> start_page(StaticFile found, std::string_view accept_encoding);

  // `written` and `size` as the file was found: they key the cached compressed form.
  std::shared_ptr<const std::string> gzipped(const std::filesystem::path& file,
                                             std::filesystem::file_time_type written,
                                             std::uintmax_t size);

  struct Compressed {
    std::filesystem::file_time_type written;
    std::uintmax_t size;
    std::shared_ptr<const std::string> data;
  };
  std::filesystem::path root_;
  std::mutex mutex_;
  std::map<std::filesystem::path, Compressed> cache_;
  size_t cached_bytes_ = 0;
  std::string version_;  // of the tree when the start page was last served
};

// Whether an Accept-Encoding value takes gzip (named with a weight above zero).
bool accepts_gzip(std::string_view accept_encoding);

// Whether an If-None-Match value names `etag` (weak comparison, "*" names any).
bool names_etag(std::string_view if_none_match, std::string_view etag);

}  // namespace velora
