#pragma once
// Command-line values of the quenby-engine runner.
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"

namespace engine::runner {

struct PortBinding {
  int port = 0;
  Session session;
};

struct RunnerOptions {
  StartParams start;
  std::string passwordFile;
  std::string tokenFile;
  std::vector<PortBinding> bindings;
  bool readStdin = true;
  bool printRecords = false;
};

struct ParsedOptions {
  std::optional<RunnerOptions> options;
  std::string error;
};

// --bind PORT=FORWARD_HOST:FORWARD_PORT:SN:SERVER:AREA[:IP]; SN "static" makes a static binding.
std::optional<PortBinding> parseBinding(const std::string& text, const std::string& sessionId);
ParsedOptions parseOptions(int argc, char** argv);
// From --password-file, else the QUENBY_PASSWORD environment variable; empty when neither.
std::string readPassword(const RunnerOptions& options);
std::string defaultTokenFile();

}  // namespace engine::runner
