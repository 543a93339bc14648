#include "auth/jwt.h"

#include "util/crypto.h"
#include "util/json_parse.h"
#include "velora/base64.h"
#include "velora/json_text.h"

namespace velora {
namespace {

const std::string& header_segment() {
  static const std::string segment = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  return segment;
}

}  // namespace

std::string sign_jwt(const nlohmann::json& claims, std::string_view secret) {
  std::string signing_input = header_segment() + "." + base64url_encode(json_text(claims));
  return signing_input + "." + base64url_encode(hmac_sha256(secret, signing_input));
}

Result<nlohmann::json, JwtError> verify_jwt(std::string_view token, std::string_view secret,
                                            Micros now) {
  auto first = token.find('.');
  auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
    return fail(JwtError::Malformed);
  // Tokens signed with another algorithm (or none) never get past this comparison.
  if (token.substr(0, first) != header_segment()) return fail(JwtError::Malformed);
  auto signature = base64url_decode(token.substr(second + 1));
  if (!signature) return fail(JwtError::Malformed);
  if (!constant_time_equal(*signature, hmac_sha256(secret, token.substr(0, second))))
    return fail(JwtError::BadSignature);
  auto payload = base64url_decode(token.substr(first + 1, second - first - 1));
  if (!payload) return fail(JwtError::Malformed);
  auto claims = parse_json_bounded(*payload);
  if (!claims || !claims->is_object()) return fail(JwtError::Malformed);
  auto exp = claims->find("exp");
  if (exp == claims->end() || !exp->is_number()) return fail(JwtError::Malformed);
  if (exp->get<double>() * kSecond <= static_cast<double>(now)) return fail(JwtError::Expired);
  return std::move(*claims);
}

}  // namespace velora
