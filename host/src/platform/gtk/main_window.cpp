#include "platform/gtk/main_window.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#include "app/file_io.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/gtk_desktop.h"

namespace velora::platform::gtk {
namespace {

// How long a closing window waits for the page's pending save.
constexpr guint kBeforeCloseMs = 3000;

// Resolves once the page has written what it has not saved yet; pages without the hook (the
// sign-in card, a test page) answer at once.
constexpr const char* kBeforeCloseScript =
    "if (typeof window.veloraBeforeClose === 'function') await window.veloraBeforeClose();";

std::vector<ScreenRect> monitors() {
  std::vector<ScreenRect> rects;
  GdkDisplay* display = gdk_display_get_default();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    rects.push_back({area.x, area.y, area.width, area.height});
  }
  return rects;
}

bool stays_in_app(const std::string& address) {
  return address.starts_with(kAppRoot) || address.starts_with("about:") ||
         address.starts_with("blob:") || address.starts_with("data:");
}

bool is_web_address(const std::string& address) {
  return address.starts_with("https://") || address.starts_with("http://");
}

void add_app_script(WebKitUserContentManager* content, const std::string& source) {
  const gchar* const allow_list[] = {"velora-app://app/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

GtkWidget* new_main_view(WebKitWebContext* context, CommandBridge& bridge,
                         const std::optional<TestAnswers>& test) {
  const bool test_mode = test.has_value();
  WebKitSettings* settings = webkit_settings_new();
  // A test page's console is the test's log.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, test_mode);
  webkit_settings_set_enable_media_stream(settings, TRUE);  // dictation records the microphone
  // Test machines have no sound device: WebKit's stand-in microphone (a generated tone) serves.
  webkit_settings_set_enable_mock_capture_devices(settings, test_mode && !test->real_microphone);
  webkit_settings_set_enable_developer_extras(settings, std::getenv("VELORA_DEVTOOLS") != nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  bridge.attach(content);
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                              "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  return view;
}

}  // namespace

MainWindow::MainWindow(WebKitWebContext* context, const MainWindowOptions& options,
                       CommandBridge& bridge, std::optional<TestAnswers> test_answers)
    : state_file_(options.state_file),
      report_load_(std::getenv("VELORA_REPORT_LOAD") != nullptr),
      test_answers_(std::move(test_answers)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "Velora");
  place(options.state);

  GtkWidget* view = new_main_view(context, bridge, test_answers_);
  view_ = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  if (test_answers_) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    webkit_user_content_manager_register_script_message_handler(content, "veloraTest");
    g_signal_connect(content, "script-message-received::veloraTest", G_CALLBACK(on_test_answers),
                     this);
    if (test_answers_->driver) add_app_script(content, *test_answers_->driver);
  }
  gtk_container_add(GTK_CONTAINER(window_), view);

  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  webkit_web_view_load_uri(view_, (std::string(kAppRoot) + options.start_page).c_str());
  gtk_widget_show_all(window_);
}

void MainWindow::place(const WindowState& state) {
  GdkGeometry minimum{};
  minimum.min_width = kMinimumWidth;
  minimum.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(GTK_WINDOW(window_), state.width, state.height);
  const auto screens = monitors();
  if (lies_on_a_monitor(state, screens)) gtk_window_move(GTK_WINDOW(window_), *state.x, *state.y);
  if (state.maximized) gtk_window_maximize(GTK_WINDOW(window_));
}

std::string MainWindow::caller_label() const {
  const char* address = webkit_web_view_get_uri(view_);
  return address != nullptr && std::string(address).starts_with(kAppRoot) ? "main" : "";
}

void MainWindow::save_state() {
  WindowGeometry now;
  now.minimized = minimized_;
  now.maximized = gtk_window_is_maximized(GTK_WINDOW(window_));
  gtk_window_get_position(GTK_WINDOW(window_), &now.x, &now.y);
  gtk_window_get_size(GTK_WINDOW(window_), &now.width, &now.height);
  if (const auto next = state_to_save(load_window_state(state_file_), now)) {
    save_window_state(state_file_, *next);
  }
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  if (window.throttle_.admit()) window.save_state();
  return FALSE;
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<MainWindow*>(self)->minimized_ =
      (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  if (window.closed_) return FALSE;
  if (!window.closing_) {
    window.save_state();
    window.ask_page_before_close();
  }
  return TRUE;  // the window goes once the page has answered or the time is up
}

void MainWindow::ask_page_before_close() {
  closing_ = true;
  close_deadline_.set(g_timeout_add(
      kBeforeCloseMs,
      [](gpointer self) -> gboolean {
        auto& window = *static_cast<MainWindow*>(self);
        window.close_deadline_.forget();
        window.finish_close();
        return G_SOURCE_REMOVE;
      },
      this));
  webkit_web_view_call_async_javascript_function(view_, kBeforeCloseScript, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_page_ready_to_close, this);
}

// A rejected promise or a page that cannot run scripts closes the window all the same.
void MainWindow::on_page_ready_to_close(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) {
    std::cerr << "[velora] sayfa kapanmadan once kaydedemedi: " << error->message << std::endl;
    g_error_free(error);
  }
  static_cast<MainWindow*>(self)->finish_close();
}

void MainWindow::finish_close() {
  if (closed_) return;
  closed_ = true;
  close_deadline_.reset();
  gtk_widget_destroy(window_);
}

// The main window stays on the built-in pages (they alone get the command channel); web links
// open in the default browser instead.
gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string address =
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && stays_in_app(address)) return FALSE;
  if (is_web_address(address) && webkit_navigation_action_is_user_gesture(action)) {
    launch_default_handler(address, [](Status) {});
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Only the microphone is granted (dictation); everything else is refused.
gboolean MainWindow::on_permission(WebKitWebView*, WebKitPermissionRequest* request,
                                   gpointer self) {
  const auto& test = static_cast<MainWindow*>(self)->test_answers_;
  const bool refused = test && test->refuse_microphone;
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && !refused) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    if (webkit_user_media_permission_is_for_audio_device(media) &&
        !webkit_user_media_permission_is_for_video_device(media)) {
      webkit_permission_request_allow(request);
      return TRUE;
    }
  }
  webkit_permission_request_deny(request);
  return TRUE;
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED || !window.report_load_) return;
  window.report_load_ = false;
  std::cerr << "[velora] ana sayfa yuklendi" << std::endl;
}

void MainWindow::on_web_process_terminated(WebKitWebView* view,
                                           WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  std::cerr << "[velora] web islemi sonlandi, sayfa yeniden yukleniyor" << std::endl;
  webkit_web_view_reload(view);
}

void MainWindow::on_test_answers(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                 gpointer self) {
  auto& window = *static_cast<MainWindow*>(self);
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  (void)write_file_atomically(window.test_answers_->file, text);
  g_free(text);
  gtk_window_close(GTK_WINDOW(window.window_));
}

}  // namespace velora::platform::gtk
