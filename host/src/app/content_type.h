#pragma once

#include <string_view>

namespace velora {

// The Content-Type of a built-in file, from its extension. WebAssembly must be
// application/wasm for streaming compilation, module scripts a JavaScript type.
std::string_view content_type_for(std::string_view path);

}  // namespace velora
