// The Google sign-in window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/desktop.h"
#include "platform/gtk/glib_handles.h"

namespace velora::platform::gtk {

// The window the provider's sign-in pages run in. Every navigation is put to the judge before
// anything loads; an answer stops it and ends the sign-in. Closing the window, the page
// closing itself, or five minutes without an answer end it too. Main thread only.
class SignInWindow {
 public:
  using Finish = std::function<void(SignInOutcome)>;

  SignInWindow(WebKitWebContext* context, const std::string& address, NavigationJudge judge,
               Finish finish);
  ~SignInWindow();
  SignInWindow(const SignInWindow&) = delete;
  SignInWindow& operator=(const SignInWindow&) = delete;

 private:
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_destroy(GtkWidget* window, gpointer self);
  static void on_close(WebKitWebView* view, gpointer self);
  static GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  void complete(SignInOutcome outcome);

  GtkWidget* window_ = nullptr;  // owned by GTK while shown; null once destroyed
  NavigationJudge judge_;
  Finish finish_;
  bool done_ = false;
  SourceId timeout_;
};

}  // namespace velora::platform::gtk
