#pragma once
// What a model reader hands back: the model, or the key that did not read and why.
#include <optional>
#include <string>
#include <utility>

namespace app {

struct JsonError {
  std::string key;     // path from the outer object, as "info.pwd" or "states[2].citys[0].code"
  std::string reason;  // "missing", "null", or "expected text" and the like
  std::string describe() const { return key.empty() ? reason : key + ": " + reason; }
};

template <class T>
class JsonResult {
 public:
  JsonResult(T value) : value_(std::move(value)) {}
  JsonResult(JsonError error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }

  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  T&& operator*() && { return std::move(*value_); }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }

  // Meaningful only when !ok().
  const JsonError& error() const { return error_; }

 private:
  std::optional<T> value_;
  JsonError error_;
};

}  // namespace app
