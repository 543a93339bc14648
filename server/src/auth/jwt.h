// HS256 JSON Web Tokens: the access tokens of the sessions.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/time.h"
#include "velora/result.h"

namespace velora {

std::string sign_jwt(const nlohmann::json& claims, std::string_view secret);

enum class JwtError { Malformed, BadSignature, Expired };

// Only HS256 tokens of this server's own header are accepted; `exp` must lie after `now`.
Result<nlohmann::json, JwtError> verify_jwt(std::string_view token, std::string_view secret,
                                            Micros now);

}  // namespace velora
