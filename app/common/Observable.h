#pragma once
// A value that views and controllers watch: setting it calls every watcher on the GUI thread
// (controllers live there), so a view redraws when what it reads changes.
#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace app {

template <class T>
class Observable {
 public:
  using Watcher = std::function<void(const T&)>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& value() const { return value_; }
  const T& operator()() const { return value_; }

  // Watchers run even when the new value equals the old one: lists are replaced in place
  // and their watchers must redraw.
  void set(T value) {
    value_ = std::move(value);
    notify();
  }

  // For in-place changes (a row of a list); tells the watchers afterwards.
  template <class Change>
  void update(Change&& change) {
    std::forward<Change>(change)(value_);
    notify();
  }

  // Returns a handle for unwatch().
  std::size_t watch(Watcher watcher) {
    watchers_.emplace(++lastHandle_, std::move(watcher));
    return lastHandle_;
  }
  void unwatch(std::size_t handle) { watchers_.erase(handle); }

 private:
  void notify() {
    // A watcher may unwatch itself while it runs: iterate over a copy of the handles.
    auto snapshot = watchers_;
    for (auto& [handle, watcher] : snapshot) {
      if (watchers_.count(handle)) watcher(value_);
    }
  }

  T value_{};
  std::map<std::size_t, Watcher> watchers_;
  std::size_t lastHandle_ = 0;
};

// Watches a value for as long as it lives; the value must outlive it.
template <class T>
class ScopedWatch {
 public:
  ScopedWatch(Observable<T>& value, typename Observable<T>::Watcher watcher)
      : value_(value), handle_(value.watch(std::move(watcher))) {}
  ScopedWatch(const ScopedWatch&) = delete;
  ScopedWatch& operator=(const ScopedWatch&) = delete;
  ~ScopedWatch() { value_.unwatch(handle_); }

 private:
  Observable<T>& value_;
  std::size_t handle_;
};

}  // namespace app
