// The authentication endpoints under /auth/v1 as the official client calls them.
#pragma once

#include <string>

#include "auth/code_sign_in.h"
#include "auth/oauth_flow.h"
#include "auth/session_check.h"
#include "auth/sessions.h"
#include "http/reply.h"
#include "util/text.h"
#include "velora/form.h"

namespace velora {

struct AuthRequest {
  std::string method;
  std::string path;  // below /auth/v1, e.g. "/otp"
  QueryParams query;
  std::string_view body;
  std::string bearer;  // the Authorization bearer value, if any
  std::string client;  // the address the request came from
};

class AuthApi {
 public:
  AuthApi(UserStore& users, SessionStore& session_store, Sessions& sessions,
          SessionCheck& session_check, CodeSignIn& codes, OAuthFlow& oauth)
      : users_(users),
        session_store_(session_store),
        sessions_(sessions),
        session_check_(session_check),
        codes_(codes),
        oauth_(oauth) {}

  Reply handle(const AuthRequest& request, Micros now);

 private:
  Reply otp(const AuthRequest& request, Micros now);
  Reply verify(const AuthRequest& request, Micros now);
  Reply token(const AuthRequest& request, Micros now);
  Reply user(const AuthRequest& request, Micros now);
  Reply logout(const AuthRequest& request, Micros now);
  Reply authorize(const AuthRequest& request, Micros now);
  Reply callback(const AuthRequest& request, Micros now);
  Result<Caller, ApiError> signed_in_caller(const AuthRequest& request, Micros now);

  UserStore& users_;
  SessionStore& session_store_;
  Sessions& sessions_;
  SessionCheck& session_check_;
  CodeSignIn& codes_;
  OAuthFlow& oauth_;
};

}  // namespace velora
