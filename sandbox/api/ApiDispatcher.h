#pragma once
// Decides how a request is answered: control routes first, then the scripts for its path,
// then the server's own routes. Records every request that is not a control request.
#include <chrono>

#include "ApiReply.h"
#include "ClientRoutes.h"
#include "ControlRoutes.h"
#include "ReplyScript.h"
#include "RequestRecorder.h"
#include "ResourceRoutes.h"
#include "SandboxData.h"
#include "SandboxRecord.h"
#include "StaticRoutes.h"

namespace sandbox {

struct PlannedAnswer {
  enum class Kind { reply, truncatedReply, close };
  Kind kind = Kind::reply;
  std::chrono::milliseconds delay{0};
  ApiReply reply;
};

class ApiDispatcher {
 public:
  ApiDispatcher(SandboxData& data, RequestRecorder& recorder, ReplyScripts& scripts);

  PlannedAnswer plan(const SandboxRecord& request);

 private:
  ApiReply routeReply(const SandboxRecord& request) const;

  RequestRecorder& recorder_;
  ReplyScripts& scripts_;
  ResourceRoutes resourceRoutes_;
  ControlRoutes controlRoutes_;
  ClientRoutes clientRoutes_;
  StaticRoutes staticRoutes_;
};

}  // namespace sandbox
