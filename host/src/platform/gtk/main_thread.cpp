#include "platform/gtk/main_thread.h"

#include <glib.h>

#include "platform/gtk/glib_handles.h"

namespace velora::platform::gtk {

void post_to_main(std::function<void()> work) {
  using Work = std::function<void()>;
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      hand_to_glib(std::make_unique<Work>(std::move(work))), destroy_owned<Work>);
}

}  // namespace velora::platform::gtk
