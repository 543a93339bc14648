// The built-in application tree read from the GResource bundle linked into the program.
#pragma once

#include <gio/gio.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/builtin_files.h"

namespace velora::platform {

// The application tree compiled into the program as a GResource bundle.
class GResourceFiles : public BuiltinFiles {
 public:
  GResourceFiles();
  ~GResourceFiles() override;
  GResourceFiles(const GResourceFiles&) = delete;
  GResourceFiles& operator=(const GResourceFiles&) = delete;

  std::optional<std::string_view> read(std::string_view path) const override;
  std::optional<std::string> find_by_name(std::string_view file_name) const override;

  // A new reference to the file's bytes (no copy), or null.
  GBytes* bytes(std::string_view path) const;

 private:
  GResource* resource_ = nullptr;
  std::vector<std::string> paths_;
};

}  // namespace velora::platform
