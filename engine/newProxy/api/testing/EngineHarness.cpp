/*
 * Builds a running engine for route tests and wraps calls to its API. The constructor sets the
 * environment, picks two ports and starts the engine, and the destructor shuts it down. A test
 * then encodes values with enc, sends them through post, and reads the reply with brindleJson or
 * plainJson; enc and brindleJson share the engine's own cipher key.
 */
#include "EngineHarness.h"

#include "MicrosocksProcess.h"

#include "BdCipher.h"

#include <boost/json/parse.hpp>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

namespace engine::testing {

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) result.output.append(chunk, n);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit code, so it gives -1, the same value as when popen
  // fails.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string processLoopbackAddress(int n) {
  const auto pid = static_cast<unsigned>(getpid());
  // With pid 1234 and n 5: 1 + 1234 % 250 is 235 and 1234 / 250 is 4, giving 127.235.4.5.
  return "127." + std::to_string(1 + pid % 250) + "." + std::to_string((pid / 250) % 250) + "." + std::to_string(n);
}

EngineHarness::EngineHarness(const std::string& probeHost) {
  // Set before start, so the engine has the value in its environment from the beginning.
  setenv("QUENBY_ENGINE_PROBE_HOST", probeHost.c_str(), 1);
  apiPort_ = freeLoopbackPort();
  proxyPort_ = freeLoopbackPort();
  StartParams params{"Quenby", kUser, kPassword, std::to_string(apiPort_), std::to_string(proxyPort_), "1", "",
                     "127.0.0.1", "http://127.0.0.1:9", "http://127.0.0.1:9", "false"};
  if (auto error = engine_.start(params)) throw std::runtime_error("engine start: " + error->message);
}

EngineHarness::~EngineHarness() { engine_.shutdown(); }

std::string EngineHarness::tokenHeader() const {
  return "X-Quenby-Token: " + engine_.apiToken() + "\r\n";
}

std::string EngineHarness::enc(const std::string& plain) const {
  return brindle::BdEncode(plain, engine_.settings().cipher.key);
}

RawReply EngineHarness::post(const std::string& path, const client::FormFields& fields,
                             const std::string& extraHeaders) {
  return rawExchange("127.0.0.1", apiPort_,
                     formPost(path, apiPort_, tokenHeader() + extraHeaders, client::encodeForm(fields)));
}

boost::json::object EngineHarness::brindleJson(const RawReply& reply) const {
  return boost::json::parse(brindle::BdDecode(reply.body, engine_.settings().cipher.key)).as_object();
}

boost::json::object EngineHarness::plainJson(const RawReply& reply) { return boost::json::parse(reply.body).as_object(); }

}  // namespace engine::testing
