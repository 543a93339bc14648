// The named host commands, who may call them, and how a refused caller is answered.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/json.h"
#include "commands/context.h"

namespace velora {

inline constexpr std::string_view kMainWindowLabel = "main";

// How a command answers a caller that is not the main window.
enum class Refusal { Record, BackupList, False, Null };

struct Command {
  Refusal refusal;
  std::function<Json(const Json& args, CommandContext& context)> run;
};

using CommandMap = std::map<std::string, Command, std::less<>>;

// Either the command's JSON answer, or a rejection of the page's promise (unknown command,
// arguments that do not decode).
struct CommandReply {
  Json value;
  std::string rejection;
  bool rejected() const { return !rejection.empty(); }
};

class CommandTable {
 public:
  explicit CommandTable(CommandContext& context);

  // Runs on a worker thread; `caller` is the label of the window whose page called.
  CommandReply run(std::string_view caller, std::string_view name, const Json& args) const;

 private:
  CommandContext& context_;
  CommandMap commands_;
};

// One registration function per command family.
void add_file_commands(CommandMap& commands);
void add_backup_commands(CommandMap& commands);
void add_pdf_commands(CommandMap& commands);
void add_oauth_commands(CommandMap& commands);
void add_legacy_commands(CommandMap& commands);

}  // namespace velora
