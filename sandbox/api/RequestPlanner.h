#pragma once
// How a stand-in server answers one request: the answer itself, a delay or a hold before it,
// or a connection closed without one. Each stand-in (the service, each browser's local API)
// plans its own answers; the HTTP session carries them out.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "ApiReply.h"
#include "ReplyScript.h"
#include "SandboxRecord.h"

namespace sandbox {

struct PlannedAnswer {
  enum class Kind { reply, truncatedReply, close };
  Kind kind = Kind::reply;
  std::chrono::milliseconds delay{0};
  ApiReply reply;
  std::shared_ptr<const std::atomic<bool>> heldUntil = {};  // after the delay, wait until it is set
};

class RequestPlanner {
 public:
  virtual ~RequestPlanner() = default;
  virtual PlannedAnswer plan(const SandboxRecord& request) = 0;
};

// The answer a script makes of a request: route() when the script only delays or breaks the
// real answer, replacement(script) when it replaces it; route() alone without a script.
PlannedAnswer scriptedAnswer(const std::optional<ScriptedReply>& script, const std::function<ApiReply()>& route,
                             const std::function<ApiReply(const ScriptedReply&)>& replacement);

}  // namespace sandbox
