#include "PcRoutes.h"

namespace sandbox {

std::optional<ApiReply> handlePcRoute(const SandboxRecord& request) {
  if (request.path == "/v2/log/tiqu" || request.path == "/log/operate") return success();
  return std::nullopt;
}

}  // namespace sandbox
