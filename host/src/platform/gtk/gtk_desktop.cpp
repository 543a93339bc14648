#include "platform/gtk/gtk_desktop.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/gtk/main_thread.h"
#include "platform/gtk/web_contexts.h"

namespace velora::platform::gtk {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::function<void(Status)>> finish(
      static_cast<std::function<void(Status)>*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*finish)(Done{});
    return;
  }
  (*finish)(fail(error->message));
  g_error_free(error);
}

}  // namespace

void launch_default_handler(const std::string& address, std::function<void(Status)> finish) {
  using Finish = std::function<void(Status)>;
  GdkAppLaunchContext* launch = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_app_info_launch_default_for_uri_async(
      address.c_str(), G_APP_LAUNCH_CONTEXT(launch), nullptr, on_launched,
      hand_to_glib(std::make_unique<Finish>(std::move(finish))));
  g_object_unref(launch);
}

GtkDesktop::GtkDesktop(DesktopFolders folders,
                       std::optional<std::filesystem::path> trusted_certificate)
    : folders_(std::move(folders)), trusted_certificate_(std::move(trusted_certificate)) {}

GtkDesktop::~GtkDesktop() = default;

WebKitWebContext* GtkDesktop::print_context() {
  if (!print_context_) {
    print_context_ = new_web_context(folders_.print_data, folders_.print_data / "cache");
  }
  return print_context_.get();
}

WebKitWebContext* GtkDesktop::sign_in_context() {
  if (!sign_in_context_) {
    sign_in_context_ = new_web_context(folders_.sign_in_data, folders_.sign_in_data / "cache");
    if (trusted_certificate_) {
      GError* error = nullptr;
      GTlsCertificate* certificate =
          g_tls_certificate_new_from_file(trusted_certificate_->c_str(), &error);
      if (certificate != nullptr) {
        webkit_web_context_allow_tls_certificate_for_host(sign_in_context_.get(), certificate,
                                                          "127.0.0.1");
        g_object_unref(certificate);
      }
      g_clear_error(&error);
    }
  }
  return sign_in_context_.get();
}

template <typename T>
void GtkDesktop::dispose_later(std::list<std::unique_ptr<T>>& owners, std::unique_ptr<T>* slot) {
  post_to_main([&owners, slot] {
    owners.remove_if([slot](const std::unique_ptr<T>& owned) { return &owned == slot; });
  });
}

Status GtkDesktop::open_with_default_handler(const std::string& address) {
  using Finish = std::function<void(Status)>;
  return await_main<Status>(
      [address](Finish finish) { launch_default_handler(address, std::move(finish)); });
}

Status GtkDesktop::print_to_pdf(const std::string& document, const std::filesystem::path& output) {
  using Finish = PrintJob::Finish;
  return await_main<Status>([this, document, output](Finish finish) {
    auto* slot = &print_jobs_.emplace_back();
    *slot = std::make_unique<PrintJob>(print_context(), document, output,
                                       [this, finish, slot](Status result) {
                                         finish(std::move(result));
                                         dispose_later(print_jobs_, slot);
                                       });
  });
}

SignInOutcome GtkDesktop::sign_in(const std::string& address, NavigationJudge judge) {
  using Finish = SignInWindow::Finish;
  return await_main<SignInOutcome>([this, address, judge](Finish finish) {
    auto* slot = &sign_in_windows_.emplace_back();
    *slot = std::make_unique<SignInWindow>(sign_in_context(), address, judge,
                                           [this, finish, slot](SignInOutcome outcome) {
                                             finish(std::move(outcome));
                                             dispose_later(sign_in_windows_, slot);
                                           });
  });
}

void GtkDesktop::set_memory_level(bool low) {
  post_to_main([this, low] {
    if (main_context_ == nullptr) return;
    webkit_web_context_set_cache_model(
        main_context_, low ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER : WEBKIT_CACHE_MODEL_WEB_BROWSER);
    if (low) {
      webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(main_context_),
                                        WEBKIT_WEBSITE_DATA_MEMORY_CACHE, 0, nullptr, nullptr,
                                        nullptr);
    }
  });
}

}  // namespace velora::platform::gtk
