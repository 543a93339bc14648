// The main window and its web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/window_state.h"
#include "platform/gtk/command_bridge.h"
#include "platform/gtk/glib_handles.h"
#include "platform/shell.h"

namespace velora::platform::gtk {

// Test mode only: the page reports its answers on the "veloraTest" channel; they are written to
// this file and the window is then closed as a user would close it. A driver script, when given,
// runs in every built-in page of the main window (the real application is driven by it).
struct TestAnswers {
  std::filesystem::path file;
  std::optional<std::string> driver;
  // The microphone is refused, as by a user who refuses it.
  bool refuse_microphone = false;
  // The machine's own capture device instead of WebKit's stand-in microphone.
  bool real_microphone = false;
};

// The one main window: its web view on the built-in pages with the command channel, placed and
// sized from the saved state, saving it again on move, resize (at most every 400 ms) and close.
// Asked to close, it first lets the page write what it has not saved yet (at most 3 s).
class MainWindow {
 public:
  MainWindow(WebKitWebContext* context, const MainWindowOptions& options, CommandBridge& bridge,
             std::optional<TestAnswers> test_answers);
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // "main" while the view shows a built-in page; commands refuse any other caller.
  std::string caller_label() const;

 private:
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static gboolean on_delete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static void on_page_ready_to_close(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_permission(WebKitWebView* view, WebKitPermissionRequest* request,
                                gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view,
                                        WebKitWebProcessTerminationReason reason, gpointer self);
  static void on_test_answers(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                              gpointer self);
  void place(const WindowState& state);
  void save_state();
  void ask_page_before_close();
  void finish_close();

  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::filesystem::path state_file_;
  SaveThrottle throttle_;
  bool minimized_ = false;
  bool closing_ = false;  // the page has been asked to write its pending change
  bool closed_ = false;
  SourceId close_deadline_;
  bool report_load_ = false;
  std::optional<TestAnswers> test_answers_;
};

}  // namespace velora::platform::gtk
