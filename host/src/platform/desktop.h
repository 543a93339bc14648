// The desktop services the commands use: opening links, printing to PDF, sign-in windows, memory.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/json.h"
#include "velora/result.h"

namespace velora::platform {

// How a sign-in window ended when no navigation answered it.
struct SignInOutcome {
  enum class Kind { Answered, Closed, TimedOut };
  Kind kind = Kind::Closed;
  Json answer;  // set for Answered
};

// Looks at each navigation of the sign-in window before anything loads: an answer ends the
// sign-in (the navigation is stopped), nothing lets it go on.
using NavigationJudge = std::function<std::optional<Json>(const std::string& address)>;

// What the commands need from the desktop besides dialogs. Called from worker threads; every
// call that touches windows or web views does that work on the main thread and waits for it.
class Desktop {
 public:
  virtual ~Desktop() = default;

  // The desktop's default handler for the address (browser, file manager); never a shell.
  virtual Status open_with_default_handler(const std::string& address) = 0;

  // Lays out the document in a never-shown web view of its own (scripts off) and prints it to
  // `output` as PDF; the web view is destroyed afterwards.
  virtual Status print_to_pdf(const std::string& document, const std::filesystem::path& output) = 0;

  // Opens the sign-in window at `address` and waits for the judge's answer, the user closing the
  // window, or the time-out; the window is gone when this returns.
  virtual SignInOutcome sign_in(const std::string& address, NavigationJudge judge) = 0;

  // Queues the memory lever for the main window's web view; returns at once, failures silent.
  virtual void set_memory_level(bool low) = 0;
};

}  // namespace velora::platform
