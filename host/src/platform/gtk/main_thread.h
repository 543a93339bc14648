// Running work on the GTK main thread from any thread.
#pragma once

#include <functional>
#include <future>
#include <memory>

namespace velora::platform::gtk {

// Queues work for the main thread's event loop (where every GTK and WebKit call happens).
void post_to_main(std::function<void()> work);

// From a worker thread: starts `start` on the main thread and waits until it (or something it
// set up there, later) calls the `finish` callback it was given, exactly once.
template <typename T>
T await_main(std::function<void(std::function<void(T)> finish)> start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto result = promise->get_future();
  post_to_main([start = std::move(start), promise] {
    start([promise](T value) { promise->set_value(std::move(value)); });
  });
  return result.get();
}

}  // namespace velora::platform::gtk
