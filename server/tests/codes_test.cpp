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

TEST(CodeRules, ResendWaitAndCodeShape) {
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
    codes_ = std::make_unique<CodeSignIn>(*db_.get(), *mailer_, *sessions_, std::string(kSecret),
                                          MailLimits{});
  }
  void TearDown() override { std::filesystem::remove_all(outbox_dir_); }

  // The code of the newest mail to the address.
  std::string last_code(const std::string& to) {
    for (const auto& mail : read_outbox(outbox_dir_)) {
      if (mail.to != to) continue;
      std::smatch m;
      if (std::regex_search(mail.body, m, std::regex("\\b(\\d{6})\\b"))) return m[1];
    }
    return {};
  }
  Result<Done, ApiError> request(const std::string& email, Micros at,
                                 const std::string& client = "192.0.2.1") {
    return codes_->request(email, true, client, at);
  }

  testing::TestStore db_{"sqlite"};
  std::filesystem::path outbox_dir_;
  std::unique_ptr<OutboxMailer> mailer_;
  std::unique_ptr<Sessions> sessions_;
  std::unique_ptr<CodeSignIn> codes_;
};

TEST_F(CodeSignInTest, CodeFromTheMailSignsInOnce) {
  ASSERT_TRUE(request(" Ada@Example.com", kStart));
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
  ASSERT_TRUE(request("ada@example.com", kStart));
  std::string first = last_code("ada@example.com");
  auto refused = request("ada@example.com", kStart + 22 * kSecond);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 429);
  EXPECT_EQ(refused.error().code, "over_email_send_rate_limit");
  EXPECT_EQ(refused.error().message,
            "For security purposes, you can only request this after 38 seconds.");
  ASSERT_TRUE(request("ada@example.com", kStart + 60 * kSecond));
  EXPECT_EQ(read_outbox(outbox_dir_).size(), 2u);
  // The code the user holds stays good after a new one was sent.
  EXPECT_TRUE(codes_->verify("ada@example.com", first, kStart + 61 * kSecond));
}

// A new code does not give a guesser five more tries: wrong codes count per address, and five
// within an hour lock it until that hour is over, whatever codes are sent meanwhile.
TEST_F(CodeSignInTest, WrongCodesCountAcrossResentCodesAndLockTheAddress) {
  ASSERT_TRUE(request("ada@example.com", kStart));
  std::string first = last_code("ada@example.com");
  std::string wrong = first == "000000" ? "111111" : "000000";
  for (int i = 0; i < CodeRules::kMaxFailures; ++i) {
    Micros at = kStart + (1 + 20 * i) * kSecond;
    if (i == 3) {
      ASSERT_TRUE(request("ada@example.com", at));  // a new code midway
    }
    auto r = codes_->verify("ada@example.com", wrong, at);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "Token has expired or is invalid");
  }
  Micros locked_at = kStart + 5 * 60 * kSecond;
  ASSERT_TRUE(request("ada@example.com", locked_at));
  std::string last = last_code("ada@example.com");
  EXPECT_FALSE(codes_->verify("ada@example.com", first, locked_at + 1));
  EXPECT_FALSE(codes_->verify("ada@example.com", last, locked_at + 1));
  // The hour from the first wrong code is over: the held codes work again, once.
  Micros open_at = kStart + kSecond + CodeRules::kFailureWindow;
  EXPECT_TRUE(codes_->verify("ada@example.com", last, open_at));
  EXPECT_FALSE(codes_->verify("ada@example.com", last, open_at));
}

TEST_F(CodeSignInTest, MailsArePerClientAndInAllLimited) {
  codes_ = std::make_unique<CodeSignIn>(*db_.get(), *mailer_, *sessions_, std::string(kSecret),
                                        MailLimits{2, 3});
  EXPECT_TRUE(request("a@example.com", kStart, "192.0.2.1"));
  EXPECT_TRUE(request("b@example.com", kStart, "192.0.2.1"));
  auto client = request("c@example.com", kStart, "192.0.2.1");
  ASSERT_FALSE(client);
  EXPECT_EQ(client.error().status, 429);
  EXPECT_EQ(client.error().code, "over_request_rate_limit");
  EXPECT_TRUE(request("c@example.com", kStart, "192.0.2.2"));
  auto in_all = request("d@example.com", kStart, "192.0.2.3");
  ASSERT_FALSE(in_all);
  EXPECT_EQ(in_all.error().code, "over_email_send_rate_limit");
  EXPECT_EQ(read_outbox(outbox_dir_).size(), 3u);
  // A refused address was not kept waiting: it may ask as soon as mail is allowed again.
  EXPECT_TRUE(request("d@example.com", kStart + 3600 * kSecond, "192.0.2.3"));
}

TEST_F(CodeSignInTest, CodeExpiresAfterAnHour) {
  ASSERT_TRUE(request("ada@example.com", kStart));
  std::string code = last_code("ada@example.com");
  auto r = codes_->verify("ada@example.com", code, kStart + CodeRules::kLifetime);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().status, 403);
}

TEST_F(CodeSignInTest, UnknownAddressWithoutSignUpAndInvalidAddresses) {
  auto no_signup = codes_->request("new@example.com", false, "192.0.2.1", kStart);
  ASSERT_FALSE(no_signup);
  EXPECT_EQ(no_signup.error().code, "otp_disabled");
  auto invalid = request("not an address", kStart);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().code, "email_address_invalid");
  EXPECT_TRUE(read_outbox(outbox_dir_).empty());
}

}  // namespace
}  // namespace velora
