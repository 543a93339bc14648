#include "platform/gtk/sign_in_window.h"

namespace velora::platform::gtk {
namespace {

constexpr guint kSignInWaitSeconds = 300;

}  // namespace

SignInWindow::SignInWindow(WebKitWebContext* context, const std::string& address,
                           NavigationJudge judge, Finish finish)
    : judge_(std::move(judge)), finish_(std::move(finish)) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "Velora — Giriş");
  gtk_window_set_default_size(GTK_WINDOW(window_), 520, 720);

  // A content manager of its own, without the command channel.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_object_unref(content);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view, "close", G_CALLBACK(on_close), this);
  g_signal_connect(view, "create", G_CALLBACK(on_create), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_container_add(GTK_CONTAINER(window_), view);

  timeout_.set(g_timeout_add_seconds(
      kSignInWaitSeconds,
      [](gpointer self) -> gboolean {
        auto& window = *static_cast<SignInWindow*>(self);
        window.timeout_.forget();
        window.complete({SignInOutcome::Kind::TimedOut, {}});
        return G_SOURCE_REMOVE;
      },
      this));

  gtk_widget_show_all(window_);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), address.c_str());
}

SignInWindow::~SignInWindow() {
  if (window_ != nullptr) {
    g_signal_handlers_disconnect_by_data(window_, this);
    gtk_widget_destroy(window_);
  }
}

gboolean SignInWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto& window = *static_cast<SignInWindow*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string address =
      webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  auto answer = window.judge_(address);
  if (!answer) return FALSE;
  // Stopped before anything loads; the "frame load interrupted" failure that follows is expected.
  webkit_policy_decision_ignore(decision);
  window.complete({SignInOutcome::Kind::Answered, std::move(*answer)});
  return TRUE;
}

void SignInWindow::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<SignInWindow*>(self);
  window.window_ = nullptr;
  window.complete({SignInOutcome::Kind::Closed, {}});
}

void SignInWindow::on_close(WebKitWebView*, gpointer self) {
  auto& window = *static_cast<SignInWindow*>(self);
  if (window.window_ != nullptr) gtk_widget_destroy(window.window_);
}

// Provider pages that open pop-ups get them in the same window, where the judge sees them.
GtkWidget* SignInWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  webkit_web_view_load_request(view, webkit_navigation_action_get_request(action));
  return nullptr;
}

void SignInWindow::complete(SignInOutcome outcome) {
  if (done_) return;
  done_ = true;
  timeout_.reset();
  finish_(std::move(outcome));
}

}  // namespace velora::platform::gtk
