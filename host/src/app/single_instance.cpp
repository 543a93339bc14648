#include "app/single_instance.h"

#include <iostream>

namespace velora {

SingleInstance::SingleInstance(const std::string& id)
    : application_(G_APPLICATION(g_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS)),
                   g_object_unref) {
  g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
  GError* error = nullptr;
  if (!g_application_register(application_.get(), nullptr, &error)) {
    std::cerr << "[velora] tek pencere denetimi yok: " << error->message << std::endl;
    g_error_free(error);
    return;
  }
  if (!g_application_get_is_remote(application_.get())) return;
  handed_over_ = true;
  g_application_activate(application_.get());
  // The request is only queued: it must leave before this process does.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get())) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::on_later_start(std::function<void()> on_front) {
  on_front_ = std::move(on_front);
}

void SingleInstance::on_activate(GApplication*, gpointer self) {
  auto& instance = *static_cast<SingleInstance*>(self);
  if (instance.on_front_) instance.on_front_();
}

}  // namespace velora
