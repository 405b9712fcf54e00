#pragma once
// The engine's answer to a local API call: {code, data, msg}, as plain JSON or, for the
// binding routes, as brindle text of that JSON.
#include <optional>
#include <string>

namespace app {

struct EngineReply {
  int code = 0;
  std::string msg;

  static constexpr int kBound = 0;
  // The refusal of a binding whose line check the user stopped (the port kept its binding).
  static constexpr const char* kCheckStopped = "Binding cancelled: the check was stopped";

  // nullopt when the body is neither form or has no integer code.
  static std::optional<EngineReply> read(const std::string& body);
};

}  // namespace app
