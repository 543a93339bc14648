// The pure rules of the file commands: file names, image types, export types, links.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "velora/result.h"

namespace velora {

// A file name stem from a note title: the nine characters Windows forbids in names become "-"
// one for one, surrounding white space goes, and an empty result is "belge".
std::string file_name_stem(std::string_view title);

// The image MIME subtype for a lower-cased extension ("jpg" → "jpeg", "svg" → "svg+xml").
std::string image_subtype(std::string_view extension);

// The extension of a chosen file, lower-cased; nothing when there is none or it is not UTF-8.
std::optional<std::string> lowercase_extension(const std::filesystem::path& path);

struct TextExportType {
  std::string title;
  platform::FileFilter filter;
};

// "html", "md", anything else is plain text.
TextExportType text_export_type(std::string_view ext);

// Where a file dialog opens: the folder of the user's last choice in that kind of dialog while it
// is still there, else `usual` (Documents for saving, Downloads for opening) when it exists, else
// the home folder.
std::filesystem::path dialog_start_folder(const std::optional<std::filesystem::path>& last_choice,
                                          const std::optional<std::filesystem::path>& usual,
                                          const std::filesystem::path& home);

// An http(s) address with a host, in the parser's normalised form, or the message for the page.
Result<std::string> external_link(std::string_view url);

}  // namespace velora
