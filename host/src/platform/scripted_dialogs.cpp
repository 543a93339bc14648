#include "platform/scripted_dialogs.h"

#include "app/file_io.h"
#include "velora/json_text.h"

namespace velora::platform {
namespace {

Json filters_json(const std::vector<FileFilter>& filters) {
  Json list = Json::array();
  for (const auto& filter : filters) {
    list.push_back(Json{{"name", filter.name}, {"extensions", filter.extensions}});
  }
  return list;
}

std::optional<std::filesystem::path> path_answer(const Json& answer) {
  const auto it = answer.find("path");
  if (it == answer.end() || !it->is_string()) return std::nullopt;
  return std::filesystem::path(it->get<std::string>());
}

}  // namespace

ScriptedDialogs::ScriptedDialogs(Json answers, std::optional<std::filesystem::path> log_file)
    : log_file_(std::move(log_file)) {
  if (answers.is_array()) {
    for (auto& answer : answers) answers_.push_back(std::move(answer));
  }
}

Json ScriptedDialogs::next_answer(Json request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  if (log_file_) (void)write_file_atomically(*log_file_, json_text(requests_));
  if (answers_.empty()) return Json{{"cancel", true}};
  Json answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::optional<std::filesystem::path> ScriptedDialogs::choose_save_path(const SaveDialog& dialog) {
  return path_answer(next_answer(Json{{"kind", "save"},
                                      {"title", dialog.title},
                                      {"proposedName", dialog.proposed_name},
                                      {"filters", filters_json(dialog.filters)}}));
}

std::optional<std::filesystem::path> ScriptedDialogs::choose_open_path(const OpenDialog& dialog) {
  return path_answer(next_answer(
      Json{{"kind", "open"}, {"title", dialog.title}, {"filters", filters_json(dialog.filters)}}));
}

bool ScriptedDialogs::confirm(const ConfirmDialog& dialog) {
  const Json answer = next_answer(Json{{"kind", "confirm"},
                                       {"title", dialog.title},
                                       {"text", dialog.text},
                                       {"confirmLabel", dialog.confirm_label},
                                       {"cancelLabel", dialog.cancel_label}});
  const auto it = answer.find("confirm");
  return it != answer.end() && it->is_boolean() && it->get<bool>();
}

Json ScriptedDialogs::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace velora::platform
