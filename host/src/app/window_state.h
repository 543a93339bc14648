// The main window's saved geometry and the rules for reading and writing it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velora {

// Geometry of the main window in logical pixels, as kept in "window-state.json".
struct WindowState {
  std::optional<std::int32_t> x;  // logical pixels from the screen's left edge
  std::optional<std::int32_t> y;  // logical pixels from the screen's top edge
  std::int32_t width = 1200;      // logical pixels
  std::int32_t height = 800;      // logical pixels
  bool maximized = false;

  bool operator==(const WindowState&) const = default;
};

inline constexpr std::int32_t kMinimumWidth = 900;   // logical pixels
inline constexpr std::int32_t kMinimumHeight = 600;  // logical pixels

// Object form with any subset of the fields, or the array of all five in order; anything else
// (or a value of the wrong type) gives the defaults. Sizes below the minimum are replaced.
WindowState parse_window_state(std::string_view text);

// Compact JSON, fields in order, absent positions as null.
std::string serialize_window_state(const WindowState& state);

WindowState load_window_state(const std::filesystem::path& file);
// Write errors are ignored: the next save tries again.
void save_window_state(const std::filesystem::path& file, const WindowState& state);

// What the window looks like at the moment of a save.
struct WindowGeometry {
  bool minimized = false;
  bool maximized = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The record to write, or nothing while minimized. A maximized window keeps the saved normal
// bounds so that restoring it later goes back to them.
std::optional<WindowState> state_to_save(const WindowState& saved, const WindowGeometry& now);

struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Whether the saved frame (position and size) overlaps any of the current monitors; a position
// left from a monitor that is gone must not place the window out of sight.
bool lies_on_a_monitor(const WindowState& state, std::span<const ScreenRect> monitors);

// Move and resize events save at most once per 400 ms; the save on close is not throttled.
class SaveThrottle {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit SaveThrottle(Clock clock = std::chrono::steady_clock::now);

  // True when this event may save (and records it as the last save).
  bool admit();

 private:
  Clock clock_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace velora
