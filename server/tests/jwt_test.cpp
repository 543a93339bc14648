#include "auth/jwt.h"

#include <gtest/gtest.h>

#include "velora/base64.h"

namespace velora {
namespace {

constexpr std::string_view kSecret = "a-test-secret-that-is-long-enough-0123456789";
constexpr Micros kNow = 1'700'000'000 * kSecond;

nlohmann::json claims(int64_t exp) {
  return {{"sub", "u1"}, {"role", "authenticated"}, {"exp", exp}};
}

TEST(Jwt, SignedTokenVerifiesUntilItExpires) {
  std::string token = sign_jwt(claims(1'700'000'060), kSecret);
  auto ok = verify_jwt(token, kSecret, kNow);
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["sub"], "u1");
  auto late = verify_jwt(token, kSecret, kNow + 60 * kSecond);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error(), JwtError::Expired);
}

TEST(Jwt, RefusesForeignOrAlteredTokens) {
  std::string token = sign_jwt(claims(1'700'000'060), kSecret);
  auto dot1 = token.find('.');
  auto dot2 = token.rfind('.');
  std::string forged_payload =
      token.substr(0, dot1 + 1) +
      base64url_encode(R"({"sub":"u2","role":"authenticated","exp":1700000060})") +
      token.substr(dot2);
  std::string none_alg =
      base64url_encode(R"({"alg":"none","typ":"JWT"})") + token.substr(dot1, dot2 - dot1) + ".";
  struct Case {
    std::string name;
    std::string token;
    std::string_view secret;
    JwtError expected;
  } cases[] = {
      {"other secret", token, "another-secret-that-is-long-enough-012345", JwtError::BadSignature},
      {"changed payload", forged_payload, kSecret, JwtError::BadSignature},
      {"alg none", none_alg, kSecret, JwtError::Malformed},
      {"two parts", token.substr(0, dot2), kSecret, JwtError::Malformed},
      {"garbage", "not a token", kSecret, JwtError::Malformed},
  };
  for (const auto& c : cases) {
    auto r = verify_jwt(c.token, c.secret, kNow);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.expected) << c.name;
  }
}

TEST(Jwt, TokenWithoutExpiryIsRefused) {
  std::string token = sign_jwt({{"sub", "u1"}}, kSecret);
  EXPECT_FALSE(verify_jwt(token, kSecret, kNow));
}

}  // namespace
}  // namespace velora
