// load_legacy: one value of the earlier desktop version, read from its JSON file, never changed.
#include <algorithm>

#include "app/file_io.h"
#include "app/text.h"
#include "commands/args.h"
#include "commands/command_table.h"
#include "commands/legacy_rules.h"

namespace velora {

bool is_legacy_key(std::string_view key) {
  return !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

namespace {

Json load_legacy(const Json& args, CommandContext& context) {
  const auto key = args::required_string(args, "key");
  if (!is_legacy_key(key)) return nullptr;
  const auto folders = ensure_data_folders(context.folders.data_root);
  if (!folders) return nullptr;
  const auto bytes = read_file(folders->data / (key + ".json"));
  if (!bytes || !text::is_utf8(bytes.value())) return nullptr;
  // The earlier version never wrote a byte-order mark; a file with one is not its file.
  if (text::without_leading_bom(bytes.value()).size() != bytes->size()) return nullptr;
  Json value = Json::parse(bytes.value(), nullptr, false);
  return value.is_discarded() ? Json(nullptr) : value;
}

}  // namespace

void add_legacy_commands(CommandMap& commands) {
  commands.emplace("load_legacy", Command{Refusal::Null, load_legacy});
}

}  // namespace velora
