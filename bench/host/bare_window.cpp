// The baseline for the host benchmark: a plain GTK window with one WebKitGTK web view and no
// host machinery, loading the address given on the command line. Prints "load-finished" on
// standard error when the page's first load finishes.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>

namespace {

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer reported) {
  auto* done = static_cast<bool*>(reported);
  if (event != WEBKIT_LOAD_FINISHED || *done) return;
  *done = true;
  std::fprintf(stderr, "load-finished\n");
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare-window ADDRESS\n");
    return 2;
  }
  bool reported = false;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &reported);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
