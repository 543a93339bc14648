#include "auth/dev_provider.h"

#include "util/crypto.h"
#include "util/text.h"
#include "velora/base64.h"
#include "velora/form.h"
#include "velora/sha256.h"

namespace velora {

namespace {
constexpr Micros kFormTokenLifetime = 600 * kSecond;
// Page loads from this machine only; past this many outstanding tokens the oldest go.
constexpr size_t kMaxFormTokens = 1000;
}  // namespace

DevProvider::DevProvider(std::string public_url) : public_url_(std::move(public_url)) {}

std::string DevProvider::authorize_url(const std::string& state, const std::string&,
                                       const QueryParams&) {
  return public_url_ + kPagePath + "?state=" + percent_encode(state);
}

std::string DevProvider::page(const std::string& state, const std::string& error, Micros now) {
  std::string token = base64url_encode(random_bytes(24));
  {
    std::lock_guard lock(mutex_);
    for (auto it = form_tokens_.begin(); it != form_tokens_.end();)
      it = it->second.expires_at <= now ? form_tokens_.erase(it) : std::next(it);
    while (form_tokens_.size() >= kMaxFormTokens) {
      auto oldest = form_tokens_.begin();
      for (auto it = form_tokens_.begin(); it != form_tokens_.end(); ++it)
        if (it->second.expires_at < oldest->second.expires_at) oldest = it;
      form_tokens_.erase(oldest);
    }
    form_tokens_[token] = FormToken{state, now + kFormTokenLifetime};
  }
  std::string html =
      "<!doctype html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Geliştirme girişi</title><style>"
      "body{font-family:system-ui,sans-serif;max-width:26rem;margin:4rem auto;padding:0 1rem}"
      "label{display:block;margin:.8rem 0 .3rem}input{width:100%;padding:.5rem;font-size:1rem;"
      "box-sizing:border-box}button{margin-top:1rem;padding:.6rem 1.2rem;font-size:1rem}"
      ".error{color:#b00020}</style></head><body>"
      "<h1>Geliştirme girişi</h1>"
      "<p>Bu sayfa yerel geliştirme içindir: Google yerine, yazdığın adresle giriş yapılır.</p>";
  if (!error.empty()) html += "<p class=\"error\">" + html_escape(error) + "</p>";
  html += "<form method=\"post\" action=\"" + std::string(kPagePath) +
          "\"><input type=\"hidden\" name=\"state\" value=\"" + html_escape(state) +
          "\"><input type=\"hidden\" name=\"form_token\" value=\"" + token +
          "\"><label for=\"email\">E-posta adresi</label>"
          "<input id=\"email\" name=\"email\" type=\"email\" required autofocus>"
          "<label for=\"name\">Ad (isteğe bağlı)</label><input id=\"name\" name=\"name\">"
          "<button type=\"submit\">Devam et</button></form></body></html>";
  return html;
}

Result<std::string, std::string> DevProvider::approve(const std::string& email,
                                                      const std::string& name,
                                                      const std::string& state,
                                                      const std::string& form_token, Micros now) {
  {
    std::lock_guard lock(mutex_);
    auto it = form_tokens_.find(form_token);
    bool valid = it != form_tokens_.end() && it->second.expires_at > now &&
                 constant_time_equal(it->second.state, state);
    if (it != form_tokens_.end()) form_tokens_.erase(it);
    if (!valid) return fail(std::string("Form süresi doldu; uygulamadan yeniden başla."));
  }
  std::string normalized = normalize_email(email);
  if (normalized.empty()) return fail(std::string("Geçerli bir e-posta adresi gir."));
  if (state.empty()) return fail(std::string("Giriş isteği eksik; uygulamadan yeniden başla."));
  ProviderIdentity identity;
  identity.email = normalized;
  identity.email_verified = true;
  identity.subject = "dev-" + sha256_hex(normalized).substr(0, 24);
  identity.name = std::string(trim_ascii(name));
  identity.issuer = public_url_ + kPagePath;
  std::string code = base64url_encode(random_bytes(24));
  {
    std::lock_guard lock(mutex_);
    for (auto it = grants_.begin(); it != grants_.end();)
      it = it->second.expires_at <= now ? grants_.erase(it) : std::next(it);
    grants_[code] = Grant{identity, now + 300 * kSecond};
  }
  return public_url_ + "/auth/v1/callback?code=" + percent_encode(code) +
         "&state=" + percent_encode(state);
}

Result<ProviderIdentity, std::string> DevProvider::exchange(const std::string& code,
                                                            const std::string&) {
  std::lock_guard lock(mutex_);
  auto it = grants_.find(code);
  if (it == grants_.end() || it->second.expires_at <= now_micros())
    return fail(std::string("unknown or expired code"));
  ProviderIdentity identity = it->second.identity;
  grants_.erase(it);
  return identity;
}

}  // namespace velora
