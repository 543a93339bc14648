#include "commands/oauth_rules.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(OauthRules, SignInAddressMustBeSecureAndParse) {
  EXPECT_TRUE(is_sign_in_address("https://backend.example/auth/v1/authorize?provider=google"));
  for (const char* address : {"HTTPS://backend.example/", "http://backend.example/", "https://",
                              "https:/", "", "https:// bad", "ftp://x"}) {
    EXPECT_FALSE(is_sign_in_address(address)) << address;
  }
}

// The backend on this machine (`make run`) is plain http on a loopback address.
TEST(OauthRules, SignInAddressMayBePlainOnlyOnThisMachine) {
  for (const char* address : {"http://127.0.0.1:8787/auth/v1/authorize?provider=google",
                              "http://localhost:8787/auth/v1/authorize", "http://[::1]:8787/a"}) {
    EXPECT_TRUE(is_sign_in_address(address)) << address;
  }
  for (const char* address : {"HTTP://127.0.0.1:8787/", "http://127.0.0.1.example/",
                              "http://localhost.example/", "http://10.0.0.1/", "http://[::2]/"}) {
    EXPECT_FALSE(is_sign_in_address(address)) << address;
  }
}

TEST(OauthRules, FormTextIsValidUtf8) {
  EXPECT_EQ(form_text("%C4%B0stanbul+x"), "İstanbul x");
  EXPECT_EQ(form_text("%FF"), "\uFFFD");
}

TEST(OauthRules, ProviderErrorLooksInTheFragmentFirst) {
  EXPECT_EQ(provider_error("error=access_denied&error_description=User+said+no", std::nullopt),
            "User said no");
  EXPECT_EQ(provider_error(std::nullopt, "error=server_error"),
            "Google girişi tamamlanamadı (server_error)");
  EXPECT_EQ(provider_error("a=1", "error=x&error_description=from+query"), "from query");
  EXPECT_EQ(provider_error("error=frag", "error=query"), "Google girişi tamamlanamadı (frag)");
  EXPECT_EQ(provider_error("access_token=x", "code=1"), std::nullopt);
}

TEST(OauthRules, ExpectedRedirectIsConfiguredOrAskedForBySignInAddress) {
  const auto configured = expected_redirect("https://App.Example/app/", "https://b/authorize");
  ASSERT_TRUE(configured);
  EXPECT_EQ(configured->host, "app.example");
  EXPECT_EQ(configured->port, 443);
  EXPECT_EQ(configured->path, "/app/");
  const auto asked = expected_redirect(
      "",
      "https://b/auth/v1/"
      "authorize?provider=google&redirect_to=http%3A%2F%2F127.0.0.1%3A8787%2Fapp%2F");
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->scheme, "http");
  EXPECT_EQ(asked->port, 8787);
  EXPECT_EQ(asked->path, "/app/");
  EXPECT_FALSE(expected_redirect("", "https://b/authorize?provider=google"));
}

TEST(OauthRules, OnlyTheRedirectOrTheVeloraSchemeEndsSignIn) {
  const auto redirect = expected_redirect("https://app.example/app/", "");
  struct Case {
    const char* address;
    const char* answer;  // null: an ordinary navigation
  };
  const Case cases[] = {
      {"https://accounts.example/signin?continue=x", nullptr},
      {"https://app.example/app/#access_token=t&refresh_token=r&token_type=bearer",
       R"({"ok":true,"hash":"access_token=t&refresh_token=r&token_type=bearer"})"},
      {"https://APP.example:443/app/?access_token=q", R"({"ok":true,"query":"access_token=q"})"},
      // Any other page holding a token in its address is not the callback.
      {"https://evil.example/app/#access_token=stolen", nullptr},
      {"https://app.example/other/#access_token=t", nullptr},
      {"http://app.example/app/#access_token=t", nullptr},
      {"https://app.example:8443/app/#access_token=t", nullptr},
      {"https://accounts.example/x?access_token=intermediate", nullptr},
      // The redirect without tokens or error is ordinary too.
      {"https://app.example/app/", nullptr},
      {"velora://auth/callback#access_token=v", R"({"ok":true,"hash":"access_token=v"})"},
      {"velora://auth/callback", R"({"ok":false,"canceled":true})"},
      // The app's own pages are not shown there: the sign-in ends as cancelled, tokens untaken.
      {"velora-app://app/index.html", R"({"ok":false,"canceled":true})"},
      {"velora-app://app/#access_token=injected", R"({"ok":false,"canceled":true})"},
      {"velora-app://app/?error=access_denied", R"({"ok":false,"canceled":true})"},
      {"https://app.example/app/?error=access_denied&error_description=Vazge%C3%A7ildi+x#",
       R"({"ok":false,"hash":"","query":"error=access_denied&error_description=Vazge%C3%A7ildi+x","error":"Vazgeçildi x"})"},
      {"https://backend.example/callback?error=server_error",
       R"j({"ok":false,"query":"error=server_error","error":"Google girişi tamamlanamadı (server_error)"})j"},
  };
  for (const auto& c : cases) {
    const auto answer = judge_sign_in_navigation(c.address, redirect);
    if (c.answer == nullptr) {
      EXPECT_FALSE(answer) << c.address << " → " << answer->dump();
    } else {
      ASSERT_TRUE(answer) << c.address;
      EXPECT_EQ(answer->dump(), c.answer) << c.address;
    }
  }
  // Without any known redirect only the velora scheme carries tokens.
  EXPECT_FALSE(judge_sign_in_navigation("https://app.example/app/#access_token=t", std::nullopt));
  EXPECT_TRUE(judge_sign_in_navigation("velora://x#access_token=t", std::nullopt));
  // An app page that is the expected redirect carries its tokens as any redirect does.
  const auto app_redirect = expected_redirect("velora-app://app/", "");
  EXPECT_EQ(judge_sign_in_navigation("velora-app://app/#access_token=t", app_redirect)->dump(),
            R"({"ok":true,"hash":"access_token=t"})");
}

}  // namespace
}  // namespace velora
