#include <gtest/gtest.h>

#include <string>

#include "util/json_parse.h"

namespace velora {
namespace {

std::string nested(size_t depth, const std::string& open, const std::string& inner,
                   const std::string& close) {
  std::string out;
  for (size_t i = 0; i < depth; ++i) out += open;
  out += inner;
  for (size_t i = 0; i < depth; ++i) out += close;
  return out;
}

TEST(JsonParseBounded, TakesDocumentsUpTo512LevelsAndRefusesDeeperOnes) {
  struct Case {
    std::string name;
    std::string text;
    bool accepted;
  } cases[] = {
      {"an object", R"({"email":"a@b.c","create_user":true})", true},
      {"a scalar", "42", true},
      {"512 arrays", nested(512, "[", "", "]"), true},
      {"513 arrays", nested(513, "[", "", "]"), false},
      {"512 objects", nested(511, R"({"a":)", "{}", "}"), true},
      {"513 objects", nested(512, R"({"a":)", "{}", "}"), false},
      {"alternating past the bound", nested(300, R"({"a":[)", "1", "]}"), false},
      {"alternating within the bound", nested(256, R"({"a":[)", "1", "]}"), true},
      {"brackets inside a string do not nest", "[\"" + std::string(10000, '[') + "\"]", true},
      {"a body of brackets that never closes", std::string(4u << 20, '['), false},
      {"a deep body that does close", nested(100000, "[", "", "]"), false},
      {"not JSON", "{'a':1}", false},
      {"text after the value", "{} {}", false},
      {"empty", "", false},
      {"a lone surrogate", R"(["\ud800"])", false},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json_bounded(c.text);
    EXPECT_EQ(parsed.has_value(), c.accepted) << c.name;
  }
}

TEST(JsonParseBounded, GivesTheDocument) {
  auto parsed = parse_json_bounded(R"( {"email": "a@b.c", "list": [1, {"x": null}]} )");
  ASSERT_TRUE(parsed);
  EXPECT_EQ((*parsed)["email"], "a@b.c");
  EXPECT_TRUE((*parsed)["list"][1]["x"].is_null());
}

}  // namespace
}  // namespace velora
