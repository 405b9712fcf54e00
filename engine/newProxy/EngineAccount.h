#pragma once
#include <string>

namespace engine {

// The account and connection values of the engine, one record under accountMu.
struct EngineAccount {
  std::string username;
  std::string password;
  std::string session;
  std::string flavourCode;
  std::string server;
  std::string resDomain;
  std::string loginDomain;
  std::string debug = "false";
};

}  // namespace engine
