// One running program per user: a second start hands over to the running one, whose main window
// comes to the front (GApplication on the session bus).
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace velora {

class SingleInstance {
 public:
  // Claims `id` on the session bus. When another process holds it, that one is asked to come to
  // the front and `handed_over()` is true. Without a session bus the program runs on its own.
  explicit SingleInstance(const std::string& id);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  bool handed_over() const { return handed_over_; }

  // `on_front` runs on the main loop each time a later start hands over to this one.
  void on_later_start(std::function<void()> on_front);

 private:
  static void on_activate(GApplication*, gpointer self);

  std::unique_ptr<GApplication, decltype(&g_object_unref)> application_;
  bool handed_over_ = false;
  std::function<void()> on_front_;
};

}  // namespace velora
