#pragma once
// The PC API server's routes that the engine calls: its two usage logs. The service keeps
// nothing of them beyond the request record.
#include <optional>

#include "ApiReply.h"
#include "SandboxRecord.h"

namespace sandbox {

std::optional<ApiReply> handlePcRoute(const SandboxRecord& request);

}  // namespace sandbox
