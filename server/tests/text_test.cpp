#include <gtest/gtest.h>

#include "util/json_scan.h"
#include "util/text.h"
#include "util/time.h"

namespace velora {
namespace {

TEST(Timestamp, ParsesWhatClientsSendAndKeepsMicroseconds) {
  struct Case {
    const char* text;
    std::optional<Micros> micros;
  } cases[] = {
      {"2024-05-01T12:34:56.789Z", 1714566896789000},
      {"2024-05-01T15:34:56.789+03:00", 1714566896789000},
      {"2024-05-01 12:34:56.789+00", 1714566896789000},
      {"2024-05-01T12:34:56.7891234Z", 1714566896789123},
      {"2024-05-01T12:34:56Z", 1714566896000000},
      {"2024-05-01", 1714521600000000},
      {"1969-12-31T23:59:59.5Z", -500000},
      {"2024-02-30T00:00:00Z", std::nullopt},
      {"2024-05-01T25:00:00Z", std::nullopt},
      {"2024-05-01T12:34:56.Z", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_timestamp(c.text), c.micros) << c.text;
}

TEST(Timestamp, FormatsAsTheDatabaseDoes) {
  EXPECT_EQ(format_timestamp(1714566896789000), "2024-05-01T12:34:56.789+00:00");
  EXPECT_EQ(format_timestamp(1714566896000000), "2024-05-01T12:34:56+00:00");
  EXPECT_EQ(format_timestamp(-500000), "1969-12-31T23:59:59.5+00:00");
  EXPECT_EQ(parse_timestamp(format_timestamp(1714566896789123)), 1714566896789123);
}

TEST(JsonScan, AcceptsJsonAndKeepsTheSentText) {
  for (const char* ok : {R"({"a": [1, -2.5e3, true, null, "ş\u00e7\n"]})", " 0 ", R"("")",
                         R"([[[]]])", "{\"k\":\"\xF0\x9F\x98\x80\"}"}) {
    auto r = scan_json(ok);
    ASSERT_TRUE(r) << ok;
    EXPECT_EQ(r->text, trim_ascii(ok));
  }
  for (const char* bad : {"", "{", R"({"a":1,})", "01", "1.", R"("\x")", "[1] [2]", "nul",
                          "\"\xC3\"", "\"\xED\xA0\x80\"", "\"tab\there\"", "{'a':1}"}) {
    EXPECT_FALSE(scan_json(bad)) << bad;
  }
  EXPECT_FALSE(scan_json(std::string(600, '[') + std::string(600, ']')));
}

TEST(JsonScan, SplitsMembersWithDecodedNames) {
  auto doc = scan_json(R"({ "us\u0065r_id" : "x", "value": {"deep": [1, {"a": 2}]} })");
  ASSERT_TRUE(doc);
  std::vector<std::pair<std::string, JsonSpan>> members;
  for_each_member(*doc, [&](const std::string& name, const JsonSpan& value) {
    members.emplace_back(name, value);
    return true;
  });
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0].first, "user_id");
  EXPECT_EQ(json_string(members[0].second), "x");
  EXPECT_EQ(members[1].second.text, R"({"deep": [1, {"a": 2}]})");
}

TEST(JsonScan, StopsWhereTheVisitorSays) {
  auto doc = scan_json("[{}, 2, {}, {}]");
  ASSERT_TRUE(doc);
  std::vector<std::string_view> seen;
  for_each_element(*doc, [&](const JsonSpan& element) {
    seen.push_back(element.text);
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::string_view>{"{}", "2"}));
}

TEST(Text, NormalizesAddresses) {
  EXPECT_EQ(normalize_email("  Ada@Example.COM "), "ada@example.com");
  for (const char* bad : {"", "ada", "@example.com", "ada@", "ada@example", "a b@example.com",
                          "ada@@example.com", "ada@example..com", "ada@example.com\r\nBcc: x"})
    EXPECT_EQ(normalize_email(bad), "") << bad;
}

TEST(Text, RedirectPatterns) {
  EXPECT_TRUE(glob_match("http://localhost:3000/**", "http://localhost:3000/app/?x=1#y"));
  EXPECT_TRUE(glob_match("velora://*", "velora://auth"));
  EXPECT_FALSE(glob_match("velora://*", "velora://auth/deeper"));
  EXPECT_FALSE(glob_match("http://localhost:3000/**", "http://localhost:3000.evil.com/"));
  EXPECT_FALSE(glob_match("https://app.example.com/", "https://app.example.com/other"));
}

}  // namespace
}  // namespace velora
