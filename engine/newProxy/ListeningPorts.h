#pragma once
// The local ports whose listener listens. Readers need no other lock.
#include <mutex>
#include <set>

namespace engine {

class ListeningPorts {
 public:
  bool contains(int port) const {
    std::lock_guard lock(mu_);
    return ports_.count(port) != 0;
  }
  void insert(int port) {
    std::lock_guard lock(mu_);
    ports_.insert(port);
  }
  void erase(int port) {
    std::lock_guard lock(mu_);
    ports_.erase(port);
  }
  void clear() {
    std::lock_guard lock(mu_);
    ports_.clear();
  }
  std::set<int> snapshot() const {
    std::lock_guard lock(mu_);
    return ports_;
  }

 private:
  mutable std::mutex mu_;
  std::set<int> ports_;
};

}  // namespace engine
