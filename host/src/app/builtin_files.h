// The built-in application tree, as the commands and the URI scheme read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora {

// The application tree compiled into the program, addressed by paths relative to its root.
class BuiltinFiles {
 public:
  virtual ~BuiltinFiles() = default;
  virtual std::optional<std::string_view> read(std::string_view path) const = 0;
  // The path of the first file with this name at any depth (the tree's layout is the
  // application layer's business; the host only knows names such as the guide documents).
  virtual std::optional<std::string> find_by_name(std::string_view file_name) const = 0;
};

}  // namespace velora
