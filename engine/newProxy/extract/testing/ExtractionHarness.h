#pragma once
// The engine started in-process against the real stand-in service: its resource and PC API
// servers and its upstream exit on loopback, a probe target for the line checks, and a
// loopback HTTP target to reach through the bound ports.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"
#include "ExitServer.h"
#include "SandboxApi.h"
#include "testing/EngineTestPeers.h"
#include "testing/LoopbackPeers.h"
#include "testing/RawHttp.h"

namespace engine::testing {

struct ExtractionOptions {
  // The line checks succeed only when the probe target listens.
  bool probeListens = true;
  std::optional<std::chrono::milliseconds> serviceTimeout;
  std::string flavourCode = "Quenby";
  // Off: only the service, its exit and the targets run (for an engine in another process).
  bool startEngine = true;
  // Another listener holds the range's last port when the engine starts.
  bool holdLastPort = false;
  bool lanSharing = false;
};

class ExtractionHarness {
 public:
  static constexpr const char* kUser = "demo";
  static constexpr const char* kSessionId = "sess7";

  explicit ExtractionHarness(ExtractionOptions options = {});
  static int rangeSize();
  ~ExtractionHarness();

  // Empty when the machine cannot host the probe target (binding port 443 needs root).
  const std::string& skipReason() const { return skipReason_; }

  Engine& engine() { return engine_; }
  sandbox::SandboxApi& service() { return *service_; }
  sandbox::ExitServer& exit() { return *exit_; }
  std::uint16_t apiPort() const { return apiPort_; }
  int firstPort() const { return firstPort_; }
  int lastPort() const { return firstPort_ + rangeSize() - 1; }
  int targetPort() const { return target_.port(); }
  // The environment an engine of another process needs to check lines like this one.
  std::string probeHost() const { return probeHost_; }

  // A GET of the API port at address with Host address:API unless headers name another Host.
  RawReply get(const std::string& target, const std::string& extraHeaders = {},
               const std::string& address = "127.0.0.1");
  std::string apiUrl(const std::string& target) const;

  std::vector<sandbox::SandboxRecord> records(const std::string& path) const;
  // Waits (bounded, about 10 s) until the service holds at least count requests of path.
  std::vector<sandbox::SandboxRecord> awaitRecords(const std::string& path, std::size_t count) const;
  // The first lines of the catalogue as the exit can carry them (see exitSafeLine).
  std::vector<sandbox::SandboxLine> exitSafeLines(std::size_t count) const;
  // The service's line list answers exactly these lines from now on; with heldUntil, each answer
  // waits until the test sets it.
  void offerLines(const std::vector<sandbox::SandboxLine>& lines,
                  std::shared_ptr<const std::atomic<bool>> heldUntil = {});
  // Puts lines into the demo account's today list, in this order.
  void seedToday(const std::vector<sandbox::SandboxLine>& lines);
  std::string decipher(const std::string& text) const;

 private:
  std::string skipReason_;
  std::string probeHost_;
  std::optional<EchoServer> probe_;
  std::optional<SilentServer> heldPort_;
  std::unique_ptr<sandbox::ExitServer> exit_;
  std::unique_ptr<sandbox::SandboxApi> service_;
  LoopbackHttpTarget target_;
  Engine engine_;
  std::uint16_t apiPort_ = 0;
  int firstPort_ = 0;
};

// The catalogue's server names hold "-", which also separates the fields of an upstream user
// name, so the exit cannot read a login for them; the same line with dots instead can be.
sandbox::SandboxLine exitSafeLine(sandbox::SandboxLine line);

// The relay form of the upstream user name for a line of the catalogue bound by extraction.
std::string extractionUserName(const sandbox::SandboxLine& line);
std::string withoutBlanksText(std::string text);

}  // namespace engine::testing
