// Sign-in through an identity provider: the authorize redirect, the provider's callback, and the
// PKCE code exchange. The browser ends at an allowed `redirect_to` with the session in the
// fragment (implicit flow) or with a one-time code (PKCE flow).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "auth/oauth_provider.h"
#include "auth/sessions.h"
#include "errors/api_error.h"
#include "storage/session_store.h"
#include "storage/user_store.h"
#include "velora/form.h"

namespace velora {

struct OAuthSettings {
  std::string secret;
  std::string public_url;                  // this server's address as browsers reach it
  std::vector<std::string> redirect_urls;  // allowed `redirect_to` patterns (glob)
};

struct AuthorizeRequest {
  std::string provider;
  std::string redirect_to;
  std::string code_challenge;
  std::string code_challenge_method;
  QueryParams extra;  // passed on to the provider (only the ones it knows, e.g. prompt)
};

class OAuthFlow {
 public:
  static constexpr Micros kStateLifetime = 600 * kSecond;  // microseconds: ten minutes
  static constexpr Micros kCodeLifetime = 300 * kSecond;   // microseconds: five minutes

  OAuthFlow(UserStore& users, SessionStore& flow_codes, Sessions& sessions, OAuthSettings settings);

  void add_provider(const std::string& name, std::unique_ptr<OAuthProvider> provider);
  bool has_provider(const std::string& name) const { return providers_.count(name) > 0; }

  // The provider address to send the browser to.
  Result<std::string, ApiError> authorize(const AuthorizeRequest& request, Micros now);
  // Where to send the browser once the provider came back.
  Result<std::string, ApiError> callback(const std::string& code, const std::string& state,
                                         const std::string& error,
                                         const std::string& error_description, Micros now);
  Result<IssuedSession, ApiError> exchange(const std::string& auth_code,
                                           const std::string& code_verifier, Micros now);

  // `requested` when it matches the allow-list, else this server's own start page.
  std::string resolve_redirect(const std::string& requested) const;
  std::string callback_url() const { return settings_.public_url + "/auth/v1/callback"; }

 private:
  struct State {
    std::string provider;
    std::string redirect_to;
    std::string challenge;
    std::string method;
  };

  std::string sign_state(const State& state, Micros now) const;
  std::optional<State> read_state(const std::string& token, Micros now) const;

  UserStore& users_;
  SessionStore& flow_codes_;
  Sessions& sessions_;
  OAuthSettings settings_;
  std::map<std::string, std::unique_ptr<OAuthProvider>> providers_;
};

// Adds parameters to the query (PKCE) or the fragment (implicit flow) of an address.
std::string with_query_params(const std::string& url, const QueryParams& params);
std::string with_fragment_params(const std::string& url, const QueryParams& params);

}  // namespace velora
