#include "commands/pdf_page.h"

#include "app/text.h"

namespace velora {
namespace {

std::string strip_once(std::string_view html) {
  constexpr std::string_view kOpen = "<script";
  constexpr std::string_view kClose = "</script>";
  std::string kept;
  std::size_t position = 0;
  while (true) {
    const auto start = text::find_ignoring_ascii_case(html, kOpen, position);
    if (start == std::string_view::npos) {
      kept.append(html.substr(position));
      return kept;
    }
    kept.append(html.substr(position, start - position));
    const auto end = text::find_ignoring_ascii_case(html, kClose, start + kOpen.size());
    if (end == std::string_view::npos) return kept;
    position = end + kClose.size();
  }
}

}  // namespace

std::string without_script_elements(std::string_view html) {
  std::string current = strip_once(html);
  while (text::find_ignoring_ascii_case(current, "<script") != std::string::npos) {
    current = strip_once(current);
  }
  return current;
}

std::string print_document(std::string_view note_html) {
  constexpr std::string_view kHead =
      "<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "img-src data: blob: https:; style-src 'unsafe-inline'; script-src 'none'; "
      "object-src 'none'; connect-src 'none'; frame-src 'none'; form-action 'none'; "
      "base-uri 'none'\"></head>"
      "<style>"
      "html,body{margin:0;padding:0;background:#fff;color:#111}"
      "body{font-family:\"Segoe UI\",Roboto,Arial,Helvetica,sans-serif;font-size:13pt;"
      "line-height:1.6;padding:48px}"
      "h1,h2,h3{font-weight:700;margin:0.6em 0 0.3em;page-break-after:avoid}"
      "p,div{margin:0.4em 0}"
      "img{max-width:100%;height:auto}"
      "b,strong{font-weight:700}"
      "i,em{font-style:italic}"
      "u{text-decoration:underline}"
      "mark{background:#ffe08a;color:#1a1a1a}"
      "blockquote{margin:0.6em 0;padding-left:14px;border-left:3px solid #ddd;color:#444}"
      "</style><body>";
  std::string document(kHead);
  document.append(note_html);
  document.append("</body></html>");
  return document;
}

}  // namespace velora
