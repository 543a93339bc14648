#include <gtest/gtest.h>

#include <string>

#include "velora/base64.h"
#include "velora/content_type.h"
#include "velora/form.h"
#include "velora/hex.h"
#include "velora/json_text.h"
#include "velora/result.h"
#include "velora/sha256.h"
#include "velora/text.h"

namespace velora {
namespace {

TEST(Result, CarriesAValueOrAnError) {
  Result<int> good = 7;
  ASSERT_TRUE(good);
  EXPECT_EQ(*good, 7);
  Result<int> bad = fail("kayıp");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "kayıp");
  enum class Why { Gone };
  Result<std::string, Why> typed = fail(Why::Gone);
  EXPECT_EQ(typed.error(), Why::Gone);
  Result<std::string, Why> moved = std::string(1000, 'x');
  std::string taken = std::move(moved).value();
  EXPECT_EQ(taken.size(), 1000u);
  Status done = Done{};
  EXPECT_TRUE(done.ok());
}

TEST(Base64, StandardIsPaddedAndUrlSafeRoundTrips) {
  const std::pair<std::string, const char*> cases[] = {{"", ""},
                                                       {"f", "Zg=="},
                                                       {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},
                                                       {"foobar", "Zm9vYmFy"},
                                                       {std::string("\xfb\xff\xbf", 3), "+/+/"},
                                                       {std::string("\0\0", 2), "AAA="}};
  for (const auto& [bytes, encoded] : cases) {
    EXPECT_EQ(base64_encode(bytes), encoded);
    EXPECT_EQ(base64url_decode(base64url_encode(bytes)), bytes);
  }
  EXPECT_EQ(base64url_encode(std::string("\xfb\xff\xbf", 3)), "-_-_");
  EXPECT_EQ(base64url_decode("Zg=="), "f");
  for (const char* bad : {"Z", "Zm9v+", "Zm 9v", "Zg=\x01"})
    EXPECT_EQ(base64url_decode(bad), std::nullopt) << bad;
}

TEST(Hex, WritesLowerCaseAndReadsEitherCase) {
  EXPECT_EQ(to_hex(std::string("\x00\x9f\xff", 3)), "009fff");
  EXPECT_EQ(hex_digit_value('7'), 7);
  EXPECT_EQ(hex_digit_value('b'), 11);
  EXPECT_EQ(hex_digit_value('F'), 15);
  EXPECT_EQ(hex_digit_value('g'), -1);
}

TEST(JsonText, EscapesWhatJsonRequires) {
  EXPECT_EQ(json_quoted("a\"b\\c\n\r\t\b\f\x01\x1fğ"),
            "\"a\\\"b\\\\c\\n\\r\\t\\b\\f\\u0001\\u001fğ\"");
  std::string out = "[";
  append_json_string(out, "");
  EXPECT_EQ(out, "[\"\"");
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(std::string_view()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  EXPECT_EQ(sha256_hex(million),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecewiseUpdatesGiveTheSameDigest) {
  const std::string text(1000, 'x');
  Sha256 hash;
  for (std::size_t at = 0, step = 1; at < text.size(); at += step, step = step % 97 + 13) {
    const auto piece = std::string_view(text).substr(at, step);
    hash.update({reinterpret_cast<const uint8_t*>(piece.data()), piece.size()});
  }
  const auto digest = hash.finish();
  Sha256 whole;
  whole.update({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  EXPECT_EQ(digest, whole.finish());
}

TEST(Form, DecodesInOrderAndEncodesAllButUnreserved) {
  EXPECT_EQ(form_decode("a+b%20c%C4%B0"), "a b c\xC4\xB0");
  EXPECT_EQ(form_decode("100%"), "100%");
  EXPECT_EQ(form_decode("%zz%4"), "%zz%4");
  EXPECT_EQ(form_decode("%FF"), "\xFF");
  const QueryParams expected = {{"select", "value,updated_at"}, {"key", "eq.a=b"}, {"flag", ""}};
  EXPECT_EQ(parse_form("select=value%2Cupdated_at&&key=eq.a=b&flag"), expected);
  EXPECT_EQ(percent_encode("a b/ğ-._~"), "a%20b%2F%C4%9F-._~");
}

TEST(Text, TrimsAsciiForProtocolText) {
  EXPECT_EQ(trim_ascii(" \t\r\n\f\vkey value\v "), "key value");
  EXPECT_EQ(trim_ascii("   "), "");
  EXPECT_EQ(trim_ascii("\u00A0x"), "\u00A0x");
  EXPECT_TRUE(starts_with_ascii_ci("Bearer abc", "bearer "));
  EXPECT_FALSE(starts_with_ascii_ci("Bear", "bearer "));
  EXPECT_EQ(ascii_lower("ÇAda@X.COM"), "Çada@x.com");
}

TEST(Text, TrimsCodePointsByTheirRule) {
  struct Case {
    const char* text;
    const char* unicode;  // White_Space
    const char* js;       // String.prototype.trim
  } cases[] = {
      {"  iç  boşluk  ", "iç  boşluk", "iç  boşluk"},
      {"\u00A0\u3000Not\u2028", "Not", "Not"},
      {"\u0085x\u200B", "x\u200B", "\u0085x\u200B"},
      {"\uFEFFx\uFEFF", "\uFEFFx\uFEFF", "x"},
      {"\u2000\u200A", "", ""},
      {"", "", ""},
      // Bytes that are not UTF-8 stop the trimming; nothing is read past the text.
      {" \xC2", "\xC2", "\xC2"},
      {"\xE2\x80 x ", "\xE2\x80 x", "\xE2\x80 x"},
      {"\xC0\xA0x", "\xC0\xA0x", "\xC0\xA0x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.text), c.unicode) << c.text;
    EXPECT_EQ(trim_js_white_space(c.text), c.js) << c.text;
  }
}

TEST(ContentType, FromTheExtensionInAnyCase) {
  EXPECT_EQ(content_type_for("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("stt/engine.WASM"), "application/wasm");
  EXPECT_EQ(content_type_for("vendor/purify.es.mjs"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("guide/velora-user-guide.pdf"), "application/pdf");
  EXPECT_EQ(content_type_for("model.onnx"), "application/octet-stream");
  EXPECT_EQ(content_type_for("noextension"), "application/octet-stream");
}

}  // namespace
}  // namespace velora
