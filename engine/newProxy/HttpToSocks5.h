#pragma once
// The listeners of the local proxy ports. One registry decides which ports have a listener,
// so start-up and later bindings never open a second listener for one port.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "newProxy/ProxyContext.h"

namespace engine {

class ProxyListeners {
 public:
  explicit ProxyListeners(ProxyContext& context) : context_(context) {}

  // Opens the port's listener unless it already has one; the listener then accepts until it
  // is closed. Empty on success, else the listen error (the port's session entry is then
  // removed).
  std::string ensureListening(int port);
  // Closes the listener of every port outside first..last and returns those ports once each
  // of them is closed. Connections already accepted go on. Waits for the I/O threads, so it
  // must not run on one of them.
  std::vector<int> closeOutside(int first, int last);
  // Closes the listeners of these ports, the same way.
  void close(const std::set<int>& ports);

 private:
  struct Listener;
  std::string HttpToSocks5(int port);
  std::vector<int> closeWhere(const std::function<bool(int)>& leaves);

  ProxyContext& context_;
  std::mutex mu_;
  std::map<int, std::shared_ptr<Listener>> claimed_;
};

}  // namespace engine
