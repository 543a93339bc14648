#include "commands/command_table.h"

#include "commands/args.h"
#include "commands/results.h"

namespace velora {
namespace {

Json refusal_answer(Refusal refusal) {
  switch (refusal) {
    case Refusal::Record:
      return results::error(results::kMainWindowOnly);
    case Refusal::BackupList:
      return Json{{"ok", false}, {"backups", Json::array()}, {"error", results::kMainWindowOnly}};
    case Refusal::False:
      return false;
    case Refusal::Null:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

CommandTable::CommandTable(CommandContext& context) : context_(context) {
  add_file_commands(commands_);
  add_backup_commands(commands_);
  add_pdf_commands(commands_);
  add_oauth_commands(commands_);
  add_legacy_commands(commands_);
}

CommandReply CommandTable::run(std::string_view caller, std::string_view name,
                               const Json& args) const {
  const auto it = commands_.find(name);
  if (it == commands_.end()) return {nullptr, "unknown command `" + std::string(name) + "`"};
  if (!args.is_object()) return {nullptr, "arguments must be an object"};
  if (caller != kMainWindowLabel) return {refusal_answer(it->second.refusal), {}};
  try {
    return {it->second.run(args, context_), {}};
  } catch (const args::InvalidArguments& error) {
    return {nullptr, "command " + std::string(name) + ": " + error.what()};
  }
}

}  // namespace velora
