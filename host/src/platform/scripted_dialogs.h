// Dialogs answered from a script, for tests.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>

#include "app/json.h"
#include "platform/dialogs.h"

namespace velora::platform {

// Dialogs answered from a script instead of a person; used only by tests (unit tests and the
// desktop test mode). Each answer is taken in order:
//   {"path": "/chosen/file"}  a file dialog picks that path
//   {"cancel": true}          a file dialog is cancelled
//   {"confirm": true|false}   the confirmation box is answered
// Every request is recorded (kind, title, proposed name, filters, text, labels); with a log
// file the record is rewritten after each request.
class ScriptedDialogs : public Dialogs {
 public:
  explicit ScriptedDialogs(Json answers, std::optional<std::filesystem::path> log_file = {});

  std::optional<std::filesystem::path> choose_save_path(const SaveDialog& dialog) override;
  std::optional<std::filesystem::path> choose_open_path(const OpenDialog& dialog) override;
  bool confirm(const ConfirmDialog& dialog) override;

  Json requests() const;

 private:
  Json next_answer(Json request);

  mutable std::mutex mutex_;
  std::deque<Json> answers_;
  Json requests_ = Json::array();
  std::optional<std::filesystem::path> log_file_;
};

}  // namespace velora::platform
