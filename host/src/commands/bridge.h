// From a page's command message to the command table's answer.
#pragma once

#include <string_view>

#include "commands/command_table.h"
#include "platform/shell.h"

namespace velora {

// Decodes one message of the page ({"command": name, "args": {...}}) and runs the command.
platform::BridgeReply answer_bridge_message(const CommandTable& table, std::string_view caller,
                                            std::string_view message);

}  // namespace velora
