#pragma once
// Decides how a request is answered: control routes first, then the scripts for its path,
// then the server's own routes. Records every request that is not a control request.
#include "ApiReply.h"
#include "ClientRoutes.h"
#include "ControlRoutes.h"
#include "ReplyScript.h"
#include "RequestPlanner.h"
#include "RequestRecorder.h"
#include "ResourceRoutes.h"
#include "SandboxData.h"
#include "SandboxRecord.h"
#include "StaticRoutes.h"

namespace sandbox {

class ApiDispatcher : public RequestPlanner {
 public:
  ApiDispatcher(SandboxData& data, RequestRecorder& recorder, ReplyScripts& scripts);

  PlannedAnswer plan(const SandboxRecord& request) override;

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
