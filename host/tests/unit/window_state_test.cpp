#include "app/window_state.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace velora {
namespace {

using testing::TempDir;

struct ParseCase {
  const char* text;
  WindowState expected;
};

TEST(WindowState, ParsesValidatesAndFallsBackToDefaults) {
  const WindowState defaults;
  const ParseCase cases[] = {
      {"", defaults},
      {"not json", defaults},
      {R"({"x":120,"y":80,"width":1280,"height":860,"maximized":false})",
       {120, 80, 1280, 860, false}},
      {R"({"width":500,"height":300})", {std::nullopt, std::nullopt, 1200, 800, false}},
      {"[10,20,1000,700,true]", {10, 20, 1000, 700, true}},
      {"[10,20,1000,700]", defaults},
      {R"({"x":10,"y":null})", {10, std::nullopt, 1200, 800, false}},
      {R"({"width":-5,"height":-1,"other":true})", defaults},
      {R"({"width":899,"height":599})", defaults},
      {R"({"width":900,"height":600})", {std::nullopt, std::nullopt, 900, 600, false}},
      {R"({"x":"10"})", defaults},
      {R"({"width":1000.5})", defaults},
      {R"({"x":4294967296})", defaults},
      {R"({"maximized":1})", defaults},
      {R"({"x":-2147483648,"maximized":true})", {INT32_MIN, std::nullopt, 1200, 800, true}},
      {"42", defaults},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_window_state(c.text), c.expected) << c.text;
  }
}

TEST(WindowState, SerializesCompactInFieldOrder) {
  EXPECT_EQ(serialize_window_state({120, 80, 1280, 860, false}),
            R"({"x":120,"y":80,"width":1280,"height":860,"maximized":false})");
  EXPECT_EQ(serialize_window_state({}),
            R"({"x":null,"y":null,"width":1200,"height":800,"maximized":false})");
}

TEST(WindowState, MaximizedKeepsNormalBoundsAndMinimizedWritesNothing) {
  const WindowState saved{120, 80, 1280, 860, false};
  EXPECT_EQ(state_to_save(saved, {false, true, 0, 0, 1920, 1080}),
            (WindowState{120, 80, 1280, 860, true}));
  EXPECT_EQ(state_to_save(saved, {false, false, 30, 40, 1000, 700}),
            (WindowState{30, 40, 1000, 700, false}));
  EXPECT_EQ(state_to_save(saved, {true, false, 30, 40, 1000, 700}), std::nullopt);
}

TEST(WindowState, PositionMustOverlapACurrentMonitor) {
  const ScreenRect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    WindowState state;
    bool visible;
  };
  const Case cases[] = {
      {{100, 100, 1200, 800, false}, true},
      {{2000, 500, 1200, 800, false}, true},    // second monitor
      {{-1199, -799, 1200, 800, false}, true},  // one pixel still on screen
      {{-1200, 0, 1200, 800, false}, false},    // just left of everything
      {{3200, 0, 1200, 800, false}, false},     // right of the second monitor
      {{100, 1080, 1200, 800, false}, false},   // below
      {{std::nullopt, 100, 1200, 800, false}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lies_on_a_monitor(c.state, monitors), c.visible) << serialize_window_state(c.state);
  }
  EXPECT_FALSE(lies_on_a_monitor({0, 0, 1200, 800, false}, {}));
}

TEST(WindowState, MoveAndResizeSaveAtMostEvery400Milliseconds) {
  using namespace std::chrono_literals;
  auto now = std::chrono::steady_clock::time_point{} + 10s;
  SaveThrottle throttle([&] { return now; });
  EXPECT_TRUE(throttle.admit());
  now += 399ms;
  EXPECT_FALSE(throttle.admit());
  now += 1ms;
  EXPECT_TRUE(throttle.admit());
  now -= 5ms;  // a clock that went back does not save either
  EXPECT_FALSE(throttle.admit());
  now += 405ms;
  EXPECT_TRUE(throttle.admit());
}

TEST(WindowState, SavesAndLoadsTheFile) {
  TempDir dir;
  const auto file = dir.path() / "window-state.json";
  EXPECT_EQ(load_window_state(file), WindowState{});
  save_window_state(file, {10, 20, 1000, 700, true});
  EXPECT_EQ(testing::read_text(file),
            R"({"x":10,"y":20,"width":1000,"height":700,"maximized":true})");
  EXPECT_EQ(load_window_state(file), (WindowState{10, 20, 1000, 700, true}));
  save_window_state(dir.path() / "missing" / "window-state.json", {});  // ignored
}

}  // namespace
}  // namespace velora
