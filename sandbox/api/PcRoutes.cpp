#include "PcRoutes.h"

#include <algorithm>

namespace sandbox {
namespace {

// "/check/return": the failed IPs of a detection run go back to the balance, one credit each.
ApiReply returnIps(const SandboxRecord& request) {
  const std::string ips = request.formValue("ips");
  if (ips.empty()) return failure(1, "ips is required");
  const auto count = std::count(ips.begin(), ips.end(), ',') + 1;
  return success(boost::json::object{{"returned", count}});
}

}  // namespace

std::optional<ApiReply> handlePcRoute(const SandboxRecord& request) {
  if (request.path == "/v2/log/tiqu" || request.path == "/log/operate" || request.path == "/v2/log/unavailable") {
    return success();
  }
  if (request.path == "/check/return") return returnIps(request);
  return std::nullopt;
}

}  // namespace sandbox
