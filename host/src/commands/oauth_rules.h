// The rules of the Google sign-in window: where it may end and what its address carries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/json.h"

namespace velora {

// Where the provider is expected to send the sign-in window back to.
struct RedirectTarget {
  std::string scheme;
  std::string host;  // lower case
  int port = -1;     // the scheme's default when none is written
  std::string path;
};

// The configured redirect address, or else the `redirect_to` the sign-in address itself asks the
// backend for (the page's own default); nothing when neither is a usable address.
std::optional<RedirectTarget> expected_redirect(std::string_view configured,
                                                std::string_view sign_in_address);

// A sign-in address must be written "https://…" (lower case) and parse with a host; a backend on
// this machine may also be reached as "http://" 127.0.0.1, localhost or [::1].
bool is_sign_in_address(std::string_view address);

// A query or form component decoded ("+" as space, percent escapes) and made valid UTF-8.
std::string form_text(std::string_view text);

// The provider's error message from a fragment or query, looked up in the fragment first.
std::optional<std::string> provider_error(const std::optional<std::string>& fragment,
                                          const std::optional<std::string>& query);

// The sign-in result for a navigation that ends the sign-in, or nothing to let it load. Tokens
// count only at the expected redirect address (scheme, host, port and path) or under the
// "velora" scheme; any other page whose address merely holds "access_token=" is ordinary. One of
// the app's own pages (velora-app://) anywhere else ends the sign-in as cancelled.
std::optional<Json> judge_sign_in_navigation(std::string_view address,
                                             const std::optional<RedirectTarget>& redirect);

}  // namespace velora
