#include "platform/gtk/print_job.h"

#include <gtk/gtk.h>

namespace velora::platform::gtk {
namespace {

// Printing goes ahead with whatever the page shows when loading takes longer than this.
constexpr guint kLoadWaitMs = 5000;
constexpr guint kPrintWaitMs = 30000;

GObjectPtr<WebKitWebView> new_print_view(WebKitWebContext* context) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, FALSE);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                              "user-content-manager", content, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  gtk_widget_set_size_request(view, 900, 1200);
  g_object_ref_sink(view);
  return GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(view));
}

}  // namespace

PrintJob::PrintJob(WebKitWebContext* context, const std::string& document,
                   std::filesystem::path output, Finish finish)
    : view_(new_print_view(context)), output_(std::move(output)), finish_(std::move(finish)) {
  g_signal_connect(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
  load_timeout_.set(g_timeout_add(
      kLoadWaitMs,
      [](gpointer self) -> gboolean {
        auto& job = *static_cast<PrintJob*>(self);
        job.load_timeout_.forget();
        job.print();
        return G_SOURCE_REMOVE;
      },
      this));
  webkit_web_view_load_html(view_.get(), document.c_str(), nullptr);
}

PrintJob::~PrintJob() {
  if (operation_) g_signal_handlers_disconnect_by_data(operation_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
  gtk_widget_destroy(GTK_WIDGET(view_.get()));
}

void PrintJob::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<PrintJob*>(self)->print();
}

void PrintJob::print() {
  if (printing_ || done_) return;
  printing_ = true;
  load_timeout_.reset();

  GtkPrintSettings* settings = gtk_print_settings_new();
  gchar* uri = g_filename_to_uri(output_.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    g_object_unref(settings);
    complete(fail("PDF yazdırılamadı: geçersiz dosya yolu"));
    return;
  }
  // The printer of GTK's file backend, under the name it has in the current language.
  gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_free(uri);

  operation_ = adopt(webkit_print_operation_new(view_.get()));
  webkit_print_operation_set_print_settings(operation_.get(), settings);
  g_object_unref(settings);
  g_signal_connect(operation_.get(), "failed", G_CALLBACK(on_failed), this);
  g_signal_connect(operation_.get(), "finished", G_CALLBACK(on_finished), this);
  print_timeout_.set(g_timeout_add(
      kPrintWaitMs,
      [](gpointer self) -> gboolean {
        auto& job = *static_cast<PrintJob*>(self);
        job.print_timeout_.forget();
        job.complete(fail("PDF oluşturma zaman aşımına uğradı"));
        return G_SOURCE_REMOVE;
      },
      this));
  webkit_print_operation_print(operation_.get());
}

void PrintJob::on_failed(WebKitPrintOperation*, GError* error, gpointer self) {
  static_cast<PrintJob*>(self)->failure_ = error != nullptr ? error->message : "?";
}

void PrintJob::on_finished(WebKitPrintOperation*, gpointer self) {
  auto& job = *static_cast<PrintJob*>(self);
  if (job.failure_.empty()) {
    job.complete(Done{});
  } else {
    job.complete(fail("PDF yazdırılamadı: " + job.failure_));
  }
}

void PrintJob::complete(Status result) {
  if (done_) return;
  done_ = true;
  load_timeout_.reset();
  print_timeout_.reset();
  finish_(std::move(result));
}

}  // namespace velora::platform::gtk
