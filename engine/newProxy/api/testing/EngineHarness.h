#pragma once
// A started engine for route tests: free API and proxy ports, the run's token, and helpers to
// call the binding routes the way the application does (brindle-encoded form values).
#include "RawHttp.h"

#include "Engine.h"
#include "newProxy/client/HttpMessage.h"

#include <boost/json/object.hpp>

#include <cstdint>
#include <string>

namespace engine::testing {

struct CommandResult {
  int status = -1;
  std::string output;
};
// Runs a shell command (stdout captured, stderr dropped).
CommandResult runCommand(const std::string& command);

// 127.X.Y.n for this process: parallel test processes never share an address.
std::string processLoopbackAddress(int n);

class EngineHarness {
 public:
  // probeHost becomes the engine's probe-host setting.
  explicit EngineHarness(const std::string& probeHost = "127.0.0.1");
  ~EngineHarness();

  Engine& engine() { return engine_; }
  std::uint16_t apiPort() const { return apiPort_; }
  std::uint16_t proxyPort() const { return proxyPort_; }
  std::string tokenHeader() const;
  std::string enc(const std::string& plain) const;

  // POSTs the form with the token (plus extra header lines) and returns the raw reply.
  RawReply post(const std::string& path, const client::FormFields& fields, const std::string& extraHeaders = {});
  // Deciphers a brindle reply body, or reads a plain one.
  boost::json::object brindleJson(const RawReply& reply) const;
  static boost::json::object plainJson(const RawReply& reply);

  static constexpr const char* kUser = "acct";
  static constexpr const char* kPassword = "linepass";

 private:
  Engine engine_;
  std::uint16_t apiPort_ = 0;
  std::uint16_t proxyPort_ = 0;
};

}  // namespace engine::testing
