// A local stand-in for the identity provider (`--dev-oauth`): a page on this server asks for an
// e-mail address and sends the browser back through the normal callback, so the whole sign-in
// flow runs on one machine and in tests.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "auth/oauth_provider.h"
#include "util/time.h"
#include "velora/form.h"

namespace velora {

class DevProvider : public OAuthProvider {
 public:
  static constexpr const char* kPagePath = "/_dev/oauth/authorize";

  explicit DevProvider(std::string public_url);

  std::string authorize_url(const std::string& state, const std::string& callback_url,
                            const QueryParams& extra) override;
  Result<ProviderIdentity, std::string> exchange(const std::string& code,
                                                 const std::string& callback_url) override;

  // The page, with a new one-time form token for this state.
  std::string page(const std::string& state, const std::string& error, Micros now);
  // The address of the callback with a fresh code for this person, or an error for the page.
  // `form_token` must be one the page gave out for this state, unused and less than ten minutes
  // old: another site cannot post the form in a browser here (login CSRF).
  Result<std::string, std::string> approve(const std::string& email, const std::string& name,
                                           const std::string& state, const std::string& form_token,
                                           Micros now);

 private:
  struct Grant {
    ProviderIdentity identity;
    Micros expires_at;
  };

  struct FormToken {
    std::string state;
    Micros expires_at;
  };

  std::string public_url_;
  std::mutex mutex_;
  std::map<std::string, Grant> grants_;           // by code
  std::map<std::string, FormToken> form_tokens_;  // by token
};

}  // namespace velora
