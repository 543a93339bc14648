#include "http/outbox_page.h"

#include "mail/outbox.h"
#include "util/text.h"

namespace velora {

std::string outbox_page(const std::filesystem::path& outbox_dir) {
  std::string html =
      "<!doctype html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"refresh\" content=\"5\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>Velora giden kutusu</title><style>"
      "body{font-family:system-ui,sans-serif;max-width:48rem;margin:2rem auto;padding:0 1rem}"
      "article{border:1px solid #ccc;border-radius:8px;padding:.8rem 1rem;margin:1rem 0}"
      "dl{display:grid;grid-template-columns:max-content 1fr;gap:.2rem .8rem;margin:0}"
      "dt{color:#555}pre{white-space:pre-wrap;font-size:1rem}"
      "</style></head><body><h1>Velora giden kutusu</h1>"
      "<p>Giriş kodları burada görünür (sayfa 5 saniyede bir yenilenir).</p>";
  auto entries = read_outbox(outbox_dir);
  if (entries.empty()) html += "<p>Henüz e-posta yok.</p>";
  for (const auto& e : entries) {
    html += "<article><dl><dt>Alıcı</dt><dd>" + html_escape(e.to) + "</dd><dt>Tarih</dt><dd>" +
            html_escape(e.date) + "</dd><dt>Konu</dt><dd>" + html_escape(e.subject) +
            "</dd></dl><pre>" + html_escape(e.body) + "</pre></article>";
  }
  html += "</body></html>";
  return html;
}

}  // namespace velora
