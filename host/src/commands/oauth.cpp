// google_sign_in: the provider's pages in a window of their own, ended by the redirect back.
#include "commands/args.h"
#include "commands/command_table.h"
#include "commands/oauth_rules.h"
#include "commands/results.h"

namespace velora {
namespace {

Json google_sign_in(const Json& args, CommandContext& context) {
  const auto url = args::required_string(args, "url");
  if (!is_sign_in_address(url)) return results::error("Geçersiz giriş adresi");
  const auto redirect = expected_redirect(context.config.oauth_redirect, url);
  const auto outcome = context.desktop.sign_in(url, [redirect](const std::string& address) {
    return judge_sign_in_navigation(address, redirect);
  });
  switch (outcome.kind) {
    case platform::SignInOutcome::Kind::Answered:
      return outcome.answer;
    case platform::SignInOutcome::Kind::Closed:
      return results::canceled();
    case platform::SignInOutcome::Kind::TimedOut:
      return results::error("Giriş zaman aşımına uğradı");
  }
  return results::canceled();
}

}  // namespace

void add_oauth_commands(CommandMap& commands) {
  commands.emplace("google_sign_in", Command{Refusal::Record, google_sign_in});
}

}  // namespace velora
