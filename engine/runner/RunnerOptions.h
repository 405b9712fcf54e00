#pragma once
// Command-line values of the quenby-engine runner, checked before anything listens.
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
  std::string sessionFile;
  std::string tokenFile;
  std::vector<PortBinding> bindings;
  bool readStdin = true;
  bool printRecords = false;
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  std::optional<RunnerOptions> options;
  std::string error;  // names the flag and what it wants
};

// --bind PORT=FORWARD_HOST:FORWARD_PORT:SN:SERVER:AREA[:IP]; SN "static" makes a static binding.
std::optional<PortBinding> parseBinding(const std::string& text, const std::string& sessionId);
// Reads the flags, the password and the session id (each from its file, else the environment)
// and checks them all, so that a start with bad values fails before any listener opens.
ParsedOptions parseOptions(int argc, char** argv);
std::string usageText();
// "quenby-engine VERSION-BUILD", the version of the package it comes with.
std::string versionText();
// From --password-file, else the QUENBY_PASSWORD environment variable; empty when neither.
std::string readPassword(const RunnerOptions& options);
std::string defaultTokenFile();

}  // namespace engine::runner
