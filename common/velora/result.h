// A value or an error, for operations whose failure is an ordinary outcome. Failures travel as
// values: nothing is thrown across the host's commands, the server's handlers or the engine's
// WebAssembly functions.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace velora {

// What an operation that gives nothing back answers on success.
struct Done {};

template <class E>
struct Failure {
  E error;
};

template <class E>
Failure<std::decay_t<E>> fail(E&& error) {
  return {std::forward<E>(error)};
}
// A message written in place fails as text.
inline Failure<std::string> fail(const char* message) {
  return {std::string(message)};
}

// The error defaults to a message text, for failures that end up in front of a person.
template <class T, class E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class F>
  requires std::is_constructible_v<E, F&&> Result(Failure<F> failure)
      : state_(std::in_place_index<1>, std::move(failure.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  E& error() { return std::get<1>(state_); }
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// For operations that give nothing back but may fail with a message.
using Status = Result<Done>;

}  // namespace velora
