#include <gtest/gtest.h>

#include <regex>

#include "auth/code_sign_in.h"
#include "auth/codes.h"
#include "mail/outbox.h"
#include "test_stores.h"

namespace velora {
namespace {

constexpr std::string_view kSecret = "code-test-secret-0123456789-0123456789";
constexpr Micros kStart = 1'700'000'000 * kSecond;

TEST(CodeRules, CheckTable) {
  SignInCode stored{"a@b.c", "right", true, kStart, kStart + CodeRules::kLifetime, 0};
  auto with_attempts = [&](int n) {
    SignInCode s = stored;
    s.attempts = n;
    return std::optional<SignInCode>(s);
  };
  struct Case {
    const char* name;
    std::optional<SignInCode> stored;
    const char* hash;
    Micros now;
    CodeCheck expected;
  } cases[] = {
      {"right code", stored, "right", kStart + 1, CodeCheck::Accepted},
      {"wrong code", stored, "wrong", kStart + 1, CodeCheck::Mismatch},
      {"no code", std::nullopt, "right", kStart, CodeCheck::Missing},
      {"one hour later", stored, "right", kStart + CodeRules::kLifetime, CodeCheck::Expired},
      {"four misses", with_attempts(4), "right", kStart + 1, CodeCheck::Accepted},
      {"five misses", with_attempts(5), "right", kStart + 1, CodeCheck::Locked},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_sign_in_code(c.stored, c.hash, c.now), c.expected) << c.name;
  EXPECT_EQ(seconds_until_resend(kStart, kStart), 60);
  EXPECT_EQ(seconds_until_resend(kStart, kStart + 22 * kSecond + 1), 38);
  EXPECT_EQ(seconds_until_resend(kStart, kStart + 60 * kSecond), 0);
  EXPECT_EQ(new_sign_in_code().size(), 6u);
}

class CodeSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(db_.problem(), "");
    outbox_dir_ = testing::make_temp_dir();
    mailer_ = std::make_unique<OutboxMailer>(outbox_dir_);
    sessions_ = std::make_unique<Sessions>(*db_.get(), *db_.get(), std::string(kSecret),
                                           "http://test/auth/v1");
    codes_ = std::make_unique<CodeSignIn>(*db_.get(), *mailer_, *sessions_, std::string(kSecret));
  }
  void TearDown() override { std::filesystem::remove_all(outbox_dir_); }

  std::string last_code(const std::string& to) {
    for (const auto& mail : read_outbox(outbox_dir_)) {
      if (mail.to != to) continue;
      std::smatch m;
      if (std::regex_search(mail.body, m, std::regex("\\b(\\d{6})\\b"))) return m[1];
    }
    return {};
  }

  testing::TestStore db_{"sqlite"};
  std::filesystem::path outbox_dir_;
  std::unique_ptr<OutboxMailer> mailer_;
  std::unique_ptr<Sessions> sessions_;
  std::unique_ptr<CodeSignIn> codes_;
};

TEST_F(CodeSignInTest, CodeFromTheMailSignsInOnce) {
  ASSERT_TRUE(codes_->request(" Ada@Example.com", true, kStart));
  std::string code = last_code("ada@example.com");
  ASSERT_EQ(code.size(), 6u);
  auto mails = read_outbox(outbox_dir_);
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].subject, "Velora giriş kodun");
  auto session = codes_->verify("ada@example.com", code, kStart + kSecond);
  ASSERT_TRUE(session) << session.error().message;
  EXPECT_EQ(session->user.email, "ada@example.com");
  EXPECT_EQ(session->user.provider, "email");
  EXPECT_FALSE(codes_->verify("ada@example.com", code, kStart + 2 * kSecond));
}

TEST_F(CodeSignInTest, NewCodeWithinAMinuteIsRefusedWithTheWait) {
  ASSERT_TRUE(codes_->request("ada@example.com", true, kStart));
  std::string first = last_code("ada@example.com");
  auto refused = codes_->request("ada@example.com", true, kStart + 22 * kSecond);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 429);
  EXPECT_EQ(refused.error().code, "over_email_send_rate_limit");
  EXPECT_EQ(refused.error().message,
            "For security purposes, you can only request this after 38 seconds.");
  ASSERT_TRUE(codes_->request("ada@example.com", true, kStart + 60 * kSecond));
  EXPECT_EQ(read_outbox(outbox_dir_).size(), 2u);
  std::string second = last_code("ada@example.com");
  if (second != first) {
    auto old = codes_->verify("ada@example.com", first, kStart + 61 * kSecond);
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error().code, "otp_expired");
  }
  EXPECT_TRUE(codes_->verify("ada@example.com", second, kStart + 61 * kSecond));
}

TEST_F(CodeSignInTest, FiveWrongCodesKillTheCode) {
  ASSERT_TRUE(codes_->request("ada@example.com", true, kStart));
  std::string code = last_code("ada@example.com");
  std::string wrong = code == "000000" ? "111111" : "000000";
  for (int i = 0; i < CodeRules::kMaxAttempts; ++i) {
    auto r = codes_->verify("ada@example.com", wrong, kStart + kSecond);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Token has expired or is invalid");
  }
  EXPECT_FALSE(codes_->verify("ada@example.com", code, kStart + kSecond));
}

TEST_F(CodeSignInTest, CodeExpiresAfterAnHour) {
  ASSERT_TRUE(codes_->request("ada@example.com", true, kStart));
  std::string code = last_code("ada@example.com");
  auto r = codes_->verify("ada@example.com", code, kStart + CodeRules::kLifetime);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().status, 403);
}

TEST_F(CodeSignInTest, UnknownAddressWithoutSignUpAndInvalidAddresses) {
  auto no_signup = codes_->request("new@example.com", false, kStart);
  ASSERT_FALSE(no_signup);
  EXPECT_EQ(no_signup.error().code, "otp_disabled");
  auto invalid = codes_->request("not an address", true, kStart);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().code, "email_address_invalid");
  EXPECT_TRUE(read_outbox(outbox_dir_).empty());
}

}  // namespace
}  // namespace velora
