// Printing one document to a PDF file through a hidden web view.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/gtk/glib_handles.h"
#include "velora/result.h"

namespace velora::platform::gtk {

// One PDF export: a never-shown web view (scripts off, its own content manager without the
// command channel) lays the document out and WebKit prints it to the file. Main thread only.
class PrintJob {
 public:
  using Finish = std::function<void(Status)>;

  // `finish` is called exactly once, from the main loop; afterwards the job may be destroyed.
  PrintJob(WebKitWebContext* context, const std::string& document, std::filesystem::path output,
           Finish finish);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static void on_failed(WebKitPrintOperation* operation, GError* error, gpointer self);
  static void on_finished(WebKitPrintOperation* operation, gpointer self);
  void print();
  void complete(Status result);

  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitPrintOperation> operation_;
  std::filesystem::path output_;
  Finish finish_;
  std::string failure_;
  bool printing_ = false;
  bool done_ = false;
  SourceId load_timeout_;
  SourceId print_timeout_;
};

}  // namespace velora::platform::gtk
