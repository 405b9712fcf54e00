#pragma once
// The local proxy engine as a C++ object: the C entry points, the runner and the tests all
// drive it through this API.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "newProxy/AccessRule.h"
#include "newProxy/CallerAdmission.h"
#include "newProxy/EngineSettings.h"
#include "newProxy/EngineState.h"
#include "newProxy/HttpToSocks5.h"
#include "newProxy/IoPool.h"
#include "newProxy/ListenAddresses.h"
#include "newProxy/ProxyContext.h"
#include "newProxy/service/AccountCheck.h"

namespace engine {

namespace api {
class EngineApi;
}

// The start values as the host passes them: every one a text.
struct StartParams {
  std::string flavourCode, user, password, apiPort, startPort, portNum, session, server, resDomain, loginDomain,
      debug;
};

enum class EngineErrorCode { ParamsError, AlreadyStarted, ApiPortUnusable };

struct EngineError {
  EngineErrorCode code;
  std::string message;
};

// What moving the proxy listeners to a new port range did.
struct PortRangeChange {
  // False when nothing changed: the engine is not running (a start brings its own range), the
  // range holds no port, or a port of it cannot listen.
  bool applied = false;
  std::vector<int> closed;  // ports outside the range whose listener was closed
  // Ports of the range that cannot listen (another program holds them): the range was refused.
  std::vector<int> unusable;
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = EngineSettings::fromEnvironment());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Stores the account, opens the local API and the port range (on loopback alone unless LAN
  // sharing is on), and returns while they serve. A refused start changes nothing; a second start while running is
  // refused and leaves the running engine alone.
  std::optional<EngineError> start(const StartParams& params);
  // Blocks until shutdown (the host's start thread stays here while the engine serves).
  void waitUntilShutdown();
  // Stops every thread and closes every listener; bindings and account stay in the state.
  void shutdown();
  bool running() const;

  void restart(const std::string& user, const std::string& password, const std::string& session);
  void stop();
  // Moves the proxy listeners to startPort .. startPort + portNum - 1: every port outside it
  // stops listening and loses its binding (connections already relayed go on), every port of
  // it listens, and bindings inside it stay. A range with a port that cannot listen is
  // refused and changes nothing. Waits for the I/O threads: never call it on one.
  PortRangeChange changePortRange(int startPort, int portNum);
  // Waits for extraction records, looking once a second; nullopt once cancelled.
  std::optional<std::string> apiRecord();
  // Wakes every waiting apiRecord and makes later calls return at once (quit).
  void cancelApiRecord();

  // Opens the port's listener if it has none, then stores the binding. The listen error when
  // the port cannot be listened on (the binding is then not kept).
  std::string setPortSession(int port, Session session);
  void freePort(int port);
  std::optional<Session> session(int port) const { return state_.lookupSession(port); }
  std::string ensureListening(int port);

  // Asks the service whether it takes the running engine's account; waits for the answer, so
  // never call it on an I/O thread.
  service::AccountCheck checkAccountAtService();

  // A fresh random token per start; the local API asks callers for it.
  std::string apiToken() const;
  int apiPort() const;
  // Where a port of the running engine listens: "127.0.0.1:P,[::1]:P" with LAN sharing off,
  // "[::]:P" with it on; empty when the engine is not running.
  std::string listeningEndpoints(int port) const;

  EngineState& state() { return state_; }
  const EngineSettings& settings() const { return settings_; }
  IoPool* ioPool() { return pool_.get(); }

 private:
  std::optional<EngineError> startLocked(const StartParams& params);
  void shutdownLocked();

  const EngineSettings settings_;
  EngineState state_;
  std::unique_ptr<AccessRule> access_;
  std::unique_ptr<CallerAdmission> proxyAdmission_;
  std::unique_ptr<CallerAdmission> apiAdmission_;
  std::unique_ptr<IoPool> pool_;
  std::unique_ptr<ListenAddresses> listen_;
  std::unique_ptr<ProxyContext> context_;
  std::mutex listenersMu_;
  std::unique_ptr<ProxyListeners> listeners_;
  std::unique_ptr<api::EngineApi> api_;
  std::string apiToken_;
  int apiPort_ = 0;

  // Held through start-up and shutdown, so calls that arrive meanwhile wait for them.
  mutable std::mutex lifecycleMu_;
  std::condition_variable lifecycleCv_;
  bool running_ = false;

  std::mutex recordWaitMu_;
  std::condition_variable recordWaitCv_;
  bool recordsCancelled_ = false;
};

// Decimal integer with an optional sign; anything else counts as 0.
int parseStartInteger(const std::string& text);

}  // namespace engine
