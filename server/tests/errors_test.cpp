#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "auth/jwt.h"
#include "auth/sessions.h"
#include "errors/catalogue.h"
#include "http/gate.h"
#include "test_stores.h"

namespace velora {
namespace {

constexpr std::string_view kSecret = "errors-test-secret-0123456789-0123456789";
constexpr std::string_view kKey = "sb_publishable_test";
constexpr Micros kNow = 1'700'000'000 * kSecond;

TEST(Errors, EachShapeIsTheOneItsClientReads) {
  auto auth = nlohmann::json::parse(error_json(errors::otp_expired()));
  EXPECT_EQ(auth, (nlohmann::json{{"code", 403},
                                  {"error_code", "otp_expired"},
                                  {"msg", "Token has expired or is invalid"}}));
  auto rest = nlohmann::json::parse(error_json(errors::no_api_key(ErrorShape::Rest)));
  EXPECT_EQ(rest, (nlohmann::json{{"code", "PGRST000"},
                                  {"details", nullptr},
                                  {"hint", "No `apikey` request header was found."},
                                  {"message", "No API key found in request"}}));
  EXPECT_EQ(errors::no_api_key(ErrorShape::Auth).code, "no_api_key");
  EXPECT_EQ(errors::transport(ErrorShape::Auth, 413).code, "request_too_large");
  EXPECT_EQ(errors::transport(ErrorShape::Rest, 413).code, "PGRST413");
}

class GateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(db_.problem(), ""); }

  HttpRequest request(std::string apikey, std::string authorization) {
    HttpRequest r;
    r.method = "GET";
    r.path = "/rest/v1/kv_store";
    if (!apikey.empty()) r.headers.emplace_back("ApiKey", std::move(apikey));
    if (!authorization.empty()) r.headers.emplace_back("authorization", std::move(authorization));
    return r;
  }

  std::string token(Micros expires_at, std::string role = "authenticated") {
    return sign_jwt({{"sub", "u1"}, {"role", role}, {"exp", expires_at / kSecond}}, kSecret);
  }

  testing::TestStore db_{"sqlite"};
  Sessions sessions_{*db_.get(), *db_.get(), std::string(kSecret), "http://test/auth/v1"};
};

TEST_F(GateTest, KeyThenTokenEachWithTheirOwnError) {
  EXPECT_EQ(key_problem(request("", ""), kKey, ErrorShape::Rest)->status, 400);
  EXPECT_EQ(key_problem(request("wrong", ""), kKey, ErrorShape::Auth)->code, "invalid_api_key");
  EXPECT_FALSE(key_problem(request(std::string(kKey), ""), kKey, ErrorShape::Rest));

  struct Case {
    const char* name;
    std::string authorization;
    const char* code;  // null when the caller is known
  } cases[] = {
      {"no token", "", "42501"},
      {"the key as a token", "Bearer " + std::string(kKey), "42501"},
      {"valid", "bearer  " + token(kNow + kSecond), nullptr},
      {"expired", "Bearer " + token(kNow), "PGRST303"},
      {"forged", "Bearer " + token(kNow + kSecond) + "x", "PGRST301"},
      {"not a user", "Bearer " + token(kNow + kSecond, "anon"), "PGRST301"},
  };
  for (const auto& c : cases) {
    auto caller =
        rest_caller(request(std::string(kKey), c.authorization), kKey, sessions_, "kv_store", kNow);
    if (!c.code) {
      ASSERT_TRUE(caller) << c.name;
      EXPECT_EQ(caller->user_id, "u1");
      continue;
    }
    ASSERT_FALSE(caller) << c.name;
    EXPECT_EQ(caller.error().status, 401) << c.name;
    EXPECT_EQ(caller.error().code, c.code) << c.name;
  }
}

TEST_F(GateTest, TokenErrorsAreTypesNotTexts) {
  EXPECT_EQ(sessions_.authenticate(token(kNow), kNow).error(), TokenError::Expired);
  EXPECT_EQ(sessions_.authenticate("a.b.c", kNow).error(), TokenError::Unverifiable);
  EXPECT_EQ(sessions_.authenticate(token(kNow + kSecond, ""), kNow).error(),
            TokenError::MissingClaims);
  EXPECT_EQ(errors::bad_jwt(TokenError::Expired).message, "invalid JWT: token is expired");
}

}  // namespace
}  // namespace velora
