// Google sign-in (OAuth 2.0 authorization code flow with OpenID Connect user info).
#pragma once

#include "auth/oauth_provider.h"
#include "velora/form.h"

namespace velora {

struct GoogleSettings {
  std::string client_id;
  std::string client_secret;
  std::string authorize_endpoint = "https://accounts.google.com/o/oauth2/v2/auth";
  std::string token_endpoint = "https://oauth2.googleapis.com/token";
  std::string userinfo_endpoint = "https://openidconnect.googleapis.com/v1/userinfo";
};

class GoogleProvider : public OAuthProvider {
 public:
  explicit GoogleProvider(GoogleSettings settings);
  std::string authorize_url(const std::string& state, const std::string& callback_url,
                            const QueryParams& extra) override;
  Result<ProviderIdentity, std::string> exchange(const std::string& code,
                                                 const std::string& callback_url) override;

 private:
  GoogleSettings settings_;
};

}  // namespace velora
