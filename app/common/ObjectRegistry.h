#pragma once
// The one owner of the application's long-lived objects: each is registered once, created on
// its first lookup and then found by its type for the rest of the run.
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace app {

class ObjectRegistry {
 public:
  template <class T>
  void putLazy(std::function<std::shared_ptr<T>()> factory) {
    entries_[key<T>()] = Entry{nullptr, [factory = std::move(factory)]() -> std::shared_ptr<void> { return factory(); }};
  }

  // An object that someone else created (the host's messenger, say).
  template <class T>
  void put(std::shared_ptr<T> instance) {
    entries_[key<T>()] = Entry{std::move(instance), {}};
  }

  // nullptr when T was never registered. T may be a type that is only declared here.
  template <class T>
  std::shared_ptr<T> find() {
    const auto found = entries_.find(key<T>());
    if (found == entries_.end()) return nullptr;
    Entry& entry = found->second;
    if (!entry.instance && entry.factory) entry.instance = std::exchange(entry.factory, {})();
    return std::static_pointer_cast<T>(entry.instance);
  }

 private:
  using Key = const void*;
  struct Entry {
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> factory;
  };

  // One address per type; unlike typeid it needs no complete type.
  template <class T>
  static Key key() {
    static const char tag = 0;
    return &tag;
  }

  std::map<Key, Entry> entries_;
};

}  // namespace app
