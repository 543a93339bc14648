// Owning handles for GLib and GObject references.
#pragma once

#include <glib-object.h>

#include <memory>

namespace velora::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};

// Owns one reference to a GObject.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <typename T>
GObjectPtr<T> adopt(T* object) {
  return GObjectPtr<T>(object);
}

// Hands an owned C++ object to GLib as user data; GLib frees it through destroy_owned<T>.
template <typename T>
gpointer hand_to_glib(std::unique_ptr<T> owned) {
  return owned.release();
}

template <typename T>
void destroy_owned(gpointer data) {
  std::unique_ptr<T> reclaimed(static_cast<T*>(data));
}

template <typename T>
void destroy_owned_closure(gpointer data, GClosure*) {
  destroy_owned<T>(data);
}

// A GLib timeout or idle source removed when its owner goes away.
class SourceId {
 public:
  SourceId() = default;
  SourceId(const SourceId&) = delete;
  SourceId& operator=(const SourceId&) = delete;
  ~SourceId() { reset(); }

  void set(guint id) {
    reset();
    id_ = id;
  }
  // For a source that has just fired and removed itself.
  void forget() { id_ = 0; }
  void reset() {
    if (id_ != 0) g_source_remove(id_);
    id_ = 0;
  }

 private:
  guint id_ = 0;
};

}  // namespace velora::platform::gtk
