#include "commands/bridge.h"

#include "velora/json_text.h"

namespace velora {

platform::BridgeReply answer_bridge_message(const CommandTable& table, std::string_view caller,
                                            std::string_view message) {
  const Json request = Json::parse(message, nullptr, false);
  if (!request.is_object() || !request.contains("command") || !request["command"].is_string()) {
    return {{}, "malformed command message"};
  }
  const auto args = request.find("args");
  const CommandReply reply = table.run(caller, request["command"].get<std::string>(),
                                       args == request.end() ? Json::object() : *args);
  if (reply.rejected()) return {{}, reply.rejection};
  return {json_text(reply.value), {}};
}

}  // namespace velora
