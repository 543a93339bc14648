#include "platform/gtk/gtk_dialogs.h"

#include <gtk/gtk.h>

#include "commands/file_rules.h"
#include "platform/gtk/glib_handles.h"
#include "platform/gtk/main_thread.h"

namespace velora::platform::gtk {
namespace {

using PathResult = std::optional<std::filesystem::path>;
using FinishPath = std::function<void(PathResult)>;
using FinishBool = std::function<void(bool)>;

// GTK 3 patterns are case-sensitive; a filter also takes the upper-case spelling.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      if (extension == "*") {
        gtk_file_filter_add_pattern(gtk_filter, "*");
        continue;
      }
      gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
      gchar* upper = g_ascii_strup(extension.c_str(), -1);
      gtk_file_filter_add_pattern(gtk_filter, (std::string("*.") + upper).c_str());
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
  }
}

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto& finish = *static_cast<FinishPath*>(data);
  PathResult chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(file);
      g_free(file);
    }
  }
  finish(std::move(chosen));
  // The dialog holds the handler's data; drop it once this emission is over.
  post_to_main([dialog] { g_object_unref(dialog); });
}

std::optional<std::filesystem::path> user_folder(GUserDirectory kind) {
  const gchar* folder = g_get_user_special_dir(kind);
  return folder != nullptr ? std::optional<std::filesystem::path>(folder) : std::nullopt;
}

// Where the dialog opens; the chosen file's folder is remembered for the next one.
void show_file_dialog(GtkFileChooserAction action, const std::string& title,
                      const std::vector<FileFilter>& filters, const std::string* proposed_name,
                      std::optional<std::filesystem::path>& last_folder, FinishPath finish) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), nullptr, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, filters);
  const auto usual =
      user_folder(action == GTK_FILE_CHOOSER_ACTION_SAVE ? G_USER_DIRECTORY_DOCUMENTS
                                                         : G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(
      chooser, dialog_start_folder(last_folder, usual, g_get_home_dir()).c_str());
  finish = [&last_folder, finish = std::move(finish)](PathResult chosen) {
    if (chosen) last_folder = chosen->parent_path();
    finish(std::move(chosen));
  };
  if (proposed_name != nullptr) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, proposed_name->c_str());
  }
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_file_response),
                        hand_to_glib(std::make_unique<FinishPath>(std::move(finish))),
                        destroy_owned_closure<FinishPath>, GConnectFlags{});
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void on_confirm_response(GtkDialog* dialog, gint response, gpointer data) {
  (*static_cast<FinishBool*>(data))(response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

std::optional<std::filesystem::path> GtkDialogs::choose_save_path(const SaveDialog& dialog) {
  return await_main<PathResult>([this, dialog](FinishPath finish) {
    show_file_dialog(GTK_FILE_CHOOSER_ACTION_SAVE, dialog.title, dialog.filters,
                     &dialog.proposed_name, last_save_folder_, std::move(finish));
  });
}

std::optional<std::filesystem::path> GtkDialogs::choose_open_path(const OpenDialog& dialog) {
  return await_main<PathResult>([this, dialog](FinishPath finish) {
    show_file_dialog(GTK_FILE_CHOOSER_ACTION_OPEN, dialog.title, dialog.filters, nullptr,
                     last_open_folder_, std::move(finish));
  });
}

bool GtkDialogs::confirm(const ConfirmDialog& dialog) {
  return await_main<bool>([dialog](FinishBool finish) {
    GtkWidget* box = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                            GTK_BUTTONS_NONE, "%s", dialog.text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), dialog.title.c_str());
    gtk_dialog_add_button(GTK_DIALOG(box), dialog.cancel_label.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), dialog.confirm_label.c_str(), GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // Closing the box any other way answers "not confirmed" through the same signal.
    g_signal_connect_data(box, "response", G_CALLBACK(on_confirm_response),
                          hand_to_glib(std::make_unique<FinishBool>(std::move(finish))),
                          destroy_owned_closure<FinishBool>, GConnectFlags{});
    gtk_widget_show(box);
  });
}

}  // namespace velora::platform::gtk
