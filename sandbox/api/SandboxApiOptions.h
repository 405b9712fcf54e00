#pragma once
// How the sandbox's two API servers start.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "SandboxAccount.h"
#include "StaticStock.h"

namespace sandbox {

struct SandboxApiOptions {
  // Loopback only: the control routes must never be reachable from another machine.
  std::string host = "127.0.0.1";
  std::uint16_t resourcePort = 0;  // 0: the system picks
  std::uint16_t pcPort = 0;
  // An HTTPS listener for a server when set (0: the system picks). Needs tlsCertOut.
  std::optional<std::uint16_t> resourceTlsPort;
  std::optional<std::uint16_t> pcTlsPort;
  // A second plain HTTP listener for a server when set (0: the system picks): a client's second
  // host of that server, answered from the same state.
  std::optional<std::uint16_t> resourceSecondPort;
  std::optional<std::uint16_t> pcSecondPort;
  // Where the generated certificate's PEM is written, for clients to trust.
  std::filesystem::path tlsCertOut;
  // "host:port" of the upstream SOCKS5 exit that every line's forward names.
  std::string exitAddress = "127.0.0.1:1080";
  // When set, every recorded request is also appended here as one JSON line.
  std::filesystem::path recordsFile;
  // Empty: the brindle key of the environment (the development key by default).
  std::string cipherKey;
  SandboxAccountSettings accounts = SandboxAccountSettings::fromEnvironment();
  // The static IPs and packages, shared with an exit that checks who holds a static IP; null:
  // the API keeps a stock of its own.
  std::shared_ptr<StaticStock> staticStock;
};

struct SandboxApiPorts {
  std::uint16_t resource = 0;
  std::uint16_t pc = 0;
  std::optional<std::uint16_t> resourceTls;
  std::optional<std::uint16_t> pcTls;
  std::optional<std::uint16_t> resourceSecond;
  std::optional<std::uint16_t> pcSecond;
};

}  // namespace sandbox
