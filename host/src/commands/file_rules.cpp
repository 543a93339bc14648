#include "commands/file_rules.h"

#include <algorithm>
#include <array>

#include "app/text.h"
#include "app/uri.h"

namespace velora {

std::string file_name_stem(std::string_view title) {
  constexpr std::string_view kForbidden = "\"*/:<>?\\|";
  std::string replaced(title);
  std::replace_if(
      replaced.begin(), replaced.end(),
      [&](char c) { return kForbidden.find(c) != std::string_view::npos; }, '-');
  const std::string_view stem = text::trim_white_space(replaced);
  return stem.empty() ? std::string("belge") : std::string(stem);
}

std::string image_subtype(std::string_view extension) {
  struct Alias {
    std::string_view extension;
    std::string_view subtype;
  };
  constexpr std::array<Alias, 7> kAliases = {{{"jpg", "jpeg"},
                                              {"jpeg", "jpeg"},
                                              {"jpe", "jpeg"},
                                              {"jfif", "jpeg"},
                                              {"svg", "svg+xml"},
                                              {"ico", "x-icon"},
                                              {"tif", "tiff"}}};
  for (const auto& alias : kAliases) {
    if (alias.extension == extension) return std::string(alias.subtype);
  }
  return std::string(extension);
}

std::optional<std::string> lowercase_extension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  const std::string extension = name.substr(dot + 1);
  if (!text::is_utf8(extension)) return std::nullopt;
  return text::lower(extension);
}

std::string base64_encode(std::string_view bytes) {
  constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += kAlphabet[chunk >> 6 & 63];
    out += kAlphabet[chunk & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2)
      chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out += kAlphabet[chunk >> 18 & 63];
    out += kAlphabet[chunk >> 12 & 63];
    out += rest == 2 ? kAlphabet[chunk >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

TextExportType text_export_type(std::string_view ext) {
  if (ext == "html") return {"HTML Olarak Dışa Aktar", {"HTML", {"html"}}};
  if (ext == "md") return {"Markdown Olarak Dışa Aktar", {"Markdown", {"md"}}};
  return {"TXT Olarak Dışa Aktar", {"Metin Dosyası", {"txt"}}};
}

Expected<std::string> external_link(std::string_view url) {
  constexpr const char* kInvalid = "Geçersiz bağlantı";
  const auto uri = parse_uri(url);
  if (!uri) return Failure{kInvalid};
  if (uri->scheme != "http" && uri->scheme != "https") {
    return Failure{"Yalnızca http/https bağlantıları açılabilir"};
  }
  if (uri->host.empty()) return Failure{kInvalid};
  return uri->normalized;
}

}  // namespace velora
