// Result<T>: a value or an error sentence, the return type of every fallible
// operation on the viewer's side. The error text is the exact English sentence
// that reaches the user. Result<T, E> carries another error type (the codec's
// error enumeration, a reader's typed error) with the same surface.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "vorn/base/verify.h"

namespace vorn {

struct Error {
  std::string message;

  friend bool operator==(const Error&, const Error&) = default;
};

inline Error make_error(std::string message) { return Error{std::move(message)}; }

template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(E error) : data_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    VORN_VERIFY(ok());
    return std::get<0>(data_);
  }
  const T& value() const& {
    VORN_VERIFY(ok());
    return std::get<0>(data_);
  }
  T&& value() && {
    VORN_VERIFY(ok());
    return std::get<0>(std::move(data_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const E& error() const& {
    VORN_VERIFY(!ok());
    return std::get<1>(data_);
  }
  E&& error() && {
    VORN_VERIFY(!ok());
    return std::get<1>(std::move(data_));
  }

 private:
  std::variant<T, E> data_;
};

// Result<void>: success or an error.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  Result() = default;
  Result(E error) : error_(std::move(error)) {}  // NOLINT

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  void value() const { VORN_VERIFY(ok()); }
  const E& error() const& {
    VORN_VERIFY(!ok());
    return *error_;
  }
  E&& error() && {
    VORN_VERIFY(!ok());
    return *std::move(error_);
  }

 private:
  std::optional<E> error_;
};

}  // namespace vorn

// Evaluates a Result expression; on error returns the error from the enclosing
// function, otherwise yields the value (a GNU statement expression).
#define VORN_TRY(expr)                            \
  ({                                              \
    auto _vorn_try_result = (expr);               \
    if (!_vorn_try_result.ok()) [[unlikely]]      \
      return std::move(_vorn_try_result).error(); \
    std::move(_vorn_try_result).value();          \
  })
