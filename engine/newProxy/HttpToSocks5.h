#pragma once
// The listeners of the local proxy ports. One registry decides which ports have a listener,
// so start-up and later bindings never open a second listener for one port.
#include <mutex>
#include <set>
#include <string>

#include "newProxy/ProxyContext.h"

namespace engine {

class ProxyListeners {
 public:
  explicit ProxyListeners(ProxyContext& context) : context_(context) {}

  // Opens the port's listener unless it already has one; the listener then accepts for the
  // life of the engine. Empty on success, else the listen error (the port's session entry is
  // then removed).
  std::string ensureListening(int port);

 private:
  std::string HttpToSocks5(int port);

  ProxyContext& context_;
  std::mutex mu_;
  std::set<int> claimed_;
};

}  // namespace engine
