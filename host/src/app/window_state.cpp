#include "app/window_state.h"

#include <algorithm>

#include "app/file_io.h"
#include "app/json.h"

namespace velora {
namespace {

constexpr std::chrono::milliseconds kSaveInterval{400};

// A field of the wrong type makes the whole record unreadable, as a typed reader would.
struct ParseError {};

std::int32_t as_int32(const Json& value) {
  if (!value.is_number_integer()) throw ParseError{};
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT32_MAX)) throw ParseError{};
    return static_cast<std::int32_t>(v);
  }
  const auto v = value.get<std::int64_t>();
  if (v < INT32_MIN || v > INT32_MAX) throw ParseError{};
  return static_cast<std::int32_t>(v);
}

std::optional<std::int32_t> as_optional_int32(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return as_int32(value);
}

bool as_bool(const Json& value) {
  if (!value.is_boolean()) throw ParseError{};
  return value.get<bool>();
}

WindowState from_object(const Json& object) {
  WindowState state;
  if (auto it = object.find("x"); it != object.end()) state.x = as_optional_int32(*it);
  if (auto it = object.find("y"); it != object.end()) state.y = as_optional_int32(*it);
  if (auto it = object.find("width"); it != object.end()) state.width = as_int32(*it);
  if (auto it = object.find("height"); it != object.end()) state.height = as_int32(*it);
  if (auto it = object.find("maximized"); it != object.end()) state.maximized = as_bool(*it);
  return state;
}

WindowState from_array(const Json& array) {
  if (array.size() != 5) throw ParseError{};
  WindowState state;
  state.x = as_optional_int32(array[0]);
  state.y = as_optional_int32(array[1]);
  state.width = as_int32(array[2]);
  state.height = as_int32(array[3]);
  state.maximized = as_bool(array[4]);
  return state;
}

WindowState validated(WindowState state) {
  if (state.width < kMinimumWidth) state.width = WindowState{}.width;
  if (state.height < kMinimumHeight) state.height = WindowState{}.height;
  return state;
}

Json optional_number(const std::optional<std::int32_t>& value) {
  return value ? Json(*value) : Json(nullptr);
}

std::int64_t overlap(std::int64_t a, std::int64_t a_length, std::int64_t b, std::int64_t b_length) {
  return std::min(a + a_length, b + b_length) - std::max(a, b);
}

}  // namespace

WindowState parse_window_state(std::string_view text) {
  const Json json = Json::parse(text, nullptr, false);
  try {
    if (json.is_object()) return validated(from_object(json));
    if (json.is_array()) return validated(from_array(json));
  } catch (const ParseError&) {
  }
  return WindowState{};
}

std::string serialize_window_state(const WindowState& state) {
  Json json;
  json["x"] = optional_number(state.x);
  json["y"] = optional_number(state.y);
  json["width"] = state.width;
  json["height"] = state.height;
  json["maximized"] = state.maximized;
  return json.dump();
}

WindowState load_window_state(const std::filesystem::path& file) {
  const auto text = read_file(file);
  return text ? parse_window_state(text.value()) : WindowState{};
}

void save_window_state(const std::filesystem::path& file, const WindowState& state) {
  (void)write_file_atomically(file, serialize_window_state(state));
}

std::optional<WindowState> state_to_save(const WindowState& saved, const WindowGeometry& now) {
  if (now.minimized) return std::nullopt;
  WindowState next = saved;
  if (!now.maximized) {
    next.x = now.x;
    next.y = now.y;
    next.width = now.width;
    next.height = now.height;
  }
  next.maximized = now.maximized;
  return next;
}

bool lies_on_a_monitor(const WindowState& state, std::span<const ScreenRect> monitors) {
  if (!state.x || !state.y) return false;
  return std::any_of(monitors.begin(), monitors.end(), [&](const ScreenRect& m) {
    return overlap(*state.x, state.width, m.x, m.width) > 0 &&
           overlap(*state.y, state.height, m.y, m.height) > 0;
  });
}

SaveThrottle::SaveThrottle(Clock clock) : clock_(std::move(clock)) {}

bool SaveThrottle::admit() {
  const auto now = clock_();
  std::lock_guard lock(mutex_);
  if (last_ && (now < *last_ || now - *last_ < kSaveInterval)) return false;
  last_ = now;
  return true;
}

}  // namespace velora
