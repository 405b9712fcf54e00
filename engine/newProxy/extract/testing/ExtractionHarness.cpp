/*
 * Brings up a sandbox exit, a sandbox API and an engine in the order they depend on each other,
 * then lets a test send requests, script the service's answers and read back what it was asked.
 * The exit comes first because the API options carry its address, and the API comes before the
 * engine because its base URLs are start parameters. The probe host and timeout reach the engine
 * through environment variables, set before it starts. When the probe cannot listen, construction
 * ends early with a skip reason and neither server exists, so a test must look at skipReason()
 * before using anything else.
 */
#include "ExtractionHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "BdCipher.h"
#include "LineJson.h"
#include "testing/EngineHarness.h"

namespace engine::testing {

namespace {

constexpr int kPortRange = 8;

// The exit's account list and the engine's start parameters both take the password from here, so
// the two agree. The development defaults must hold kUser, since the result of find is used
// directly.
std::string sandboxPassword() {
  return sandbox::SandboxAccountSettings::developmentDefaults().find(ExtractionHarness::kUser)->proxyPassword;
}

}  // namespace

std::string withoutBlanksText(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

sandbox::SandboxLine exitSafeLine(sandbox::SandboxLine line) {
  std::replace(line.server.begin(), line.server.end(), '-', '.');
  return line;
}

std::string extractionUserName(const sandbox::SandboxLine& line) {
  return std::string(ExtractionHarness::kUser) + "-" + withoutBlanksText(line.country) + "-" +
         withoutBlanksText(line.city) + "-" + line.sn + "-" + line.server + "-" + ExtractionHarness::kSessionId +
         "-21600-" + line.ip + "-1";
}

namespace {

EngineSettings engineSettingsFor(const ExtractionOptions& options) {
  EngineSettings settings;
  settings.lanSharing = options.lanSharing;
  return settings;
}

}  // namespace

ExtractionHarness::ExtractionHarness(ExtractionOptions options) : engine_(engineSettingsFor(options)) {
  // The probe host is an address of this process only, so parallel tests never share it.
  probeHost_ = processLoopbackAddress(1);
  const std::string& probeHost = probeHost_;
  if (options.probeListens) {
    try {
      probe_.emplace(probeHost, 443);
    } catch (const std::exception&) {
      skipReason_ = "cannot listen on " + probeHost + ":443 (needs root)";
      return;
    }
  }
  // The environment belongs to the whole process, so a harness built later replaces this value.
  setenv("QUENBY_ENGINE_PROBE_HOST", probeHost.c_str(), 1);
  if (options.serviceTimeout) {
    setenv("QUENBY_ENGINE_SERVICE_TIMEOUT_MS", std::to_string(options.serviceTimeout->count()).c_str(), 1);
  } else {
    // Clears a timeout that an earlier harness in the same process may have set.
    unsetenv("QUENBY_ENGINE_SERVICE_TIMEOUT_MS");
  }

  sandbox::ExitOptions exitOptions;
  exitOptions.accounts = {{kUser, sandboxPassword()}};
  auto exit = sandbox::ExitServer::start(std::move(exitOptions));
  if (!exit.server) throw std::runtime_error("sandbox exit: " + exit.error);
  exit_ = std::move(exit.server);

  sandbox::SandboxApiOptions apiOptions;
  apiOptions.exitAddress = exit_->address();
  apiOptions.accounts = sandbox::SandboxAccountSettings::developmentDefaults();
  auto service = sandbox::SandboxApi::start(std::move(apiOptions));
  if (!service.api) throw std::runtime_error("sandbox api: " + service.error);
  service_ = std::move(service.api);

  // Without an engine both ports stay 0, so get() and apiUrl() have no usable port.
  if (!options.startEngine) return;
  apiPort_ = static_cast<std::uint16_t>(freePort());
  firstPort_ = freePortRange(kPortRange);
  // Taken before the engine starts, so that it finds the port occupied. With firstPort_ 20000 and
  // a range of 8, this is port 20007.
  if (options.holdLastPort) heldPort_.emplace("127.0.0.1", static_cast<std::uint16_t>(lastPort()));
  StartParams params{options.flavourCode,
                     kUser,
                     sandboxPassword(),
                     std::to_string(apiPort_),
                     std::to_string(firstPort_),
                     std::to_string(kPortRange),
                     kSessionId,
                     "127.0.0.1",
                     service_->baseUrl(sandbox::ApiServer::resource),
                     service_->baseUrl(sandbox::ApiServer::pc),
                     "false"};
  if (auto error = engine_.start(params)) throw std::runtime_error("engine start: " + error->message);
}

// Shutting down in the body means the engine stops while the service, exit and probe members still
// exist.
ExtractionHarness::~ExtractionHarness() { engine_.shutdown(); }

int ExtractionHarness::rangeSize() { return kPortRange; }

RawReply ExtractionHarness::get(const std::string& target, const std::string& extraHeaders,
                               const std::string& address) {
  // The search is case-sensitive and looks for "Host:". Each extra header must end with its own
  // CRLF, because the next header is appended directly after it.
  const bool namesHost = extraHeaders.find("Host:") != std::string::npos;
  const std::string host = namesHost ? std::string() : "Host: " + address + ":" + std::to_string(apiPort_) + "\r\n";
  return rawExchange(address, apiPort_,
                     "GET " + target + " HTTP/1.1\r\n" + host + extraHeaders + "Connection: close\r\n\r\n");
}

std::string ExtractionHarness::apiUrl(const std::string& target) const {
  return "http://127.0.0.1:" + std::to_string(apiPort_) + target;
}

std::vector<sandbox::SandboxRecord> ExtractionHarness::records(const std::string& path) const {
  std::vector<sandbox::SandboxRecord> matching;
  for (auto& record : service_->records()) {
    if (record.path == path) matching.push_back(std::move(record));
  }
  return matching;
}

std::vector<sandbox::SandboxRecord> ExtractionHarness::awaitRecords(const std::string& path, std::size_t count) const {
  // 200 attempts 50 ms apart make the 10 s bound. On running out, the last read is returned even
  // if it is short, so the caller must check the size.
  for (int attempt = 0; attempt < 200; ++attempt) {
    auto matching = records(path);
    if (matching.size() >= count) return matching;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return records(path);
}

std::vector<sandbox::SandboxLine> ExtractionHarness::exitSafeLines(std::size_t count) const {
  std::vector<sandbox::SandboxLine> lines;
  for (const auto* line : service_->data().catalog().matching({}, count)) lines.push_back(exitSafeLine(*line));
  return lines;
}

void ExtractionHarness::offerLines(const std::vector<sandbox::SandboxLine>& lines,
                                   std::shared_ptr<const std::atomic<bool>> heldUntil) {
  boost::json::array data;
  for (const auto& line : lines) {
    data.push_back(sandbox::lineJson(line, service_->data().cipher(), service_->data().forwardAddress()));
  }
  sandbox::ScriptedReply reply;
  // Code 0 is the value checkAccount takes as success, and it reads this same path.
  reply.code = 0;
  reply.data = std::move(data);
  reply.heldUntil = std::move(heldUntil);
  service_->script("/api/v2/get_line_list", std::move(reply));
}

void ExtractionHarness::seedToday(const std::vector<sandbox::SandboxLine>& lines) {
  // One timestamp is shared by all the lines, so the times do not tell them apart.
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  for (const auto& line : lines) {
    service_->data().putToday(kUser, sandbox::TodayEntry{line, std::to_string(now), line.country + "-" + line.city,
                                                         "isp"});
  }
}

std::string ExtractionHarness::decipher(const std::string& text) const {
  return brindle::BdDecode(text, engine_.settings().cipher.key);
}

}  // namespace engine::testing
