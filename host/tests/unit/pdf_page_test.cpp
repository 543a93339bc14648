#include "commands/pdf_page.h"

#include <gtest/gtest.h>

namespace velora {
namespace {

TEST(PdfPage, RemovesScriptElementsUntilNoneIsLeft) {
  const std::pair<const char*, const char*> cases[] = {
      {"<p>a</p><script>x()</script><p>b</p>", "<p>a</p><p>b</p>"},
      {"<SCRIPT type=x>y</ScRiPt>after", "after"},
      {"before<script>never closed <p>lost</p>", "before"},
      {"<scr<script></script>ipt>alert(1)</script>ok", "ok"},
      {"<scr<scr<script></script>ipt></script>ipt>alert(1)</script>ok", "ok"},
      {"İŞĞ<script>x</script>çöü", "İŞĞçöü"},
      {"<p>no scripts</p>", "<p>no scripts</p>"},
      {"<scriptx></script>", ""},
      {"", ""},
  };
  for (const auto& [html, cleaned] : cases) {
    EXPECT_EQ(without_script_elements(html), cleaned) << html;
  }
}

TEST(PdfPage, FramesTheNoteWithAStrictPolicy) {
  const auto document = print_document("<p>Not</p>");
  EXPECT_TRUE(
      document.starts_with("<!DOCTYPE html><html lang=\"tr\"><head><meta charset=\"utf-8\">"));
  EXPECT_NE(document.find("script-src 'none'"), std::string::npos);
  EXPECT_NE(document.find("img-src data: blob: https:;"), std::string::npos);
  EXPECT_NE(document.find("</head><style>html,body{"), std::string::npos);
  EXPECT_TRUE(document.ends_with("</style><body><p>Not</p></body></html>"));
}

}  // namespace
}  // namespace velora
