// An OAuth 2.0 identity provider: where to send the browser, and how to turn the code it returns
// into a verified identity.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "util/text.h"
#include "velora/form.h"
#include "velora/result.h"

namespace velora {

struct ProviderIdentity {
  std::string email;
  bool email_verified = false;
  std::string subject;
  std::string name;
  std::string picture;
  std::string issuer;
};

class OAuthProvider {
 public:
  virtual ~OAuthProvider() = default;
  virtual std::string authorize_url(const std::string& state, const std::string& callback_url,
                                    const QueryParams& extra) = 0;
  // The error text is for the server's log and the sign-in page.
  virtual Result<ProviderIdentity, std::string> exchange(const std::string& code,
                                                         const std::string& callback_url) = 0;
};

}  // namespace velora
