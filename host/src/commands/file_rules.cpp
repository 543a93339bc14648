#include "commands/file_rules.h"

#include <algorithm>
#include <array>

#include "app/text.h"
#include "app/uri.h"
#include "velora/text.h"

namespace velora {

std::string file_name_stem(std::string_view title) {
  constexpr std::string_view kForbidden = "\"*/:<>?\\|";
  std::string replaced(title);
  std::replace_if(
      replaced.begin(), replaced.end(),
      [&](char c) { return kForbidden.find(c) != std::string_view::npos; }, '-');
  const std::string_view stem = trim_white_space(replaced);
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

TextExportType text_export_type(std::string_view ext) {
  if (ext == "html") return {"HTML Olarak Dışa Aktar", {"HTML", {"html"}}};
  if (ext == "md") return {"Markdown Olarak Dışa Aktar", {"Markdown", {"md"}}};
  return {"TXT Olarak Dışa Aktar", {"Metin Dosyası", {"txt"}}};
}

Result<std::string> external_link(std::string_view url) {
  constexpr const char* kInvalid = "Geçersiz bağlantı";
  const auto uri = parse_uri(url);
  if (!uri) return fail(kInvalid);
  if (uri->scheme != "http" && uri->scheme != "https") {
    return fail("Yalnızca http/https bağlantıları açılabilir");
  }
  if (uri->host.empty()) return fail(kInvalid);
  return uri->normalized;
}

std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& last_choice,
                                          const std::optional<std::filesystem::path>& usual,
                                          const std::filesystem::path& home) {
  std::error_code ignored;
  for (const auto* folder : {&last_choice, &usual}) {
    if (*folder && std::filesystem::is_directory(**folder, ignored)) return **folder;
  }
  return home;
}

}  // namespace velora
