#include "runner/RunnerOptions.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace engine::runner {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

std::string* stringOption(RunnerOptions& o, const std::string& name) {
  const std::map<std::string, std::string*> fields = {
      {"--flavour", &o.start.flavourCode}, {"--user", &o.start.user},
      {"--session", &o.start.session},     {"--api-port", &o.start.apiPort},
      {"--start-port", &o.start.startPort}, {"--port-num", &o.start.portNum},
      {"--server", &o.start.server},       {"--res-domain", &o.start.resDomain},
      {"--login-domain", &o.start.loginDomain}, {"--debug", &o.start.debug},
      {"--password-file", &o.passwordFile}, {"--token-file", &o.tokenFile},
  };
  const auto it = fields.find(name);
  return it == fields.end() ? nullptr : it->second;
}

}  // namespace

std::optional<PortBinding> parseBinding(const std::string& text, const std::string& sessionId) {
  const auto equals = text.find('=');
  if (equals == std::string::npos) return std::nullopt;
  const int port = parseStartInteger(text.substr(0, equals));
  const std::vector<std::string> fields = split(text.substr(equals + 1), ':');
  if (port < 1 || port > 65535 || fields.size() < 5 || fields.size() > 6) return std::nullopt;
  const int forwardPort = parseStartInteger(fields[1]);
  if (fields[0].empty() || forwardPort < 1 || forwardPort > 65535 || fields[2].empty()) return std::nullopt;
  PortBinding binding;
  binding.port = port;
  Session& s = binding.session;
  s.Sn = fields[2];
  s.SessionId = sessionId;
  s.ForwardIp = fields[0];
  s.ForwardPort = forwardPort;
  s.Deduction = "1";
  if (fields.size() == 6) s.Ip = fields[5];
  if (s.Sn == kStaticSn) {
    s.Country = fields[4];
    s.City = fields[4];
    s.IpTime = kStaticIpTime;
  } else {
    const std::vector<std::string> area = split(fields[4], '-');
    s.Server = fields[3];
    s.Country = area.empty() ? std::string() : area[0];
    s.City = area.size() > 1 ? area[1] : std::string();
    s.IpTime = kIspIpTime;
  }
  return binding;
}

ParsedOptions parseOptions(int argc, char** argv) {
  RunnerOptions o;
  o.start.flavourCode = "Quenby";
  o.start.apiPort = "9049";
  o.start.server = "127.0.0.1";
  o.start.debug = "false";
  std::vector<std::string> bindTexts;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--no-stdin") { o.readStdin = false; continue; }
    if (name == "--print-records") { o.printRecords = true; continue; }
    if (name == "--password") return {std::nullopt, "the password is never taken from the command line: use --password-file or QUENBY_PASSWORD"};
    if (i + 1 >= argc) return {std::nullopt, "missing value for " + name};
    const std::string value = argv[++i];
    if (name == "--bind") { bindTexts.push_back(value); continue; }
    std::string* field = stringOption(o, name);
    if (field == nullptr) return {std::nullopt, "unknown option " + name};
    *field = value;
  }
  for (const std::string& text : bindTexts) {
    auto binding = parseBinding(text, o.start.session);
    if (!binding) return {std::nullopt, "malformed --bind " + text};
    o.bindings.push_back(std::move(*binding));
  }
  if (o.tokenFile.empty()) o.tokenFile = defaultTokenFile();
  return {std::move(o), {}};
}

std::string readPassword(const RunnerOptions& options) {
  if (!options.passwordFile.empty()) {
    std::ifstream file(options.passwordFile);
    std::string line;
    std::getline(file, line);
    return trimWhiteSpace(line);
  }
  const char* fromEnvironment = std::getenv("QUENBY_PASSWORD");
  return fromEnvironment == nullptr ? std::string() : std::string(fromEnvironment);
}

std::string defaultTokenFile() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && *runtime != '\0') return std::string(runtime) + "/quenby-engine/token";
  return "/tmp/quenby-engine-" + std::to_string(getuid()) + "/token";
}

}  // namespace engine::runner
