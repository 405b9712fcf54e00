#pragma once
// The option-list documents at the download addresses that the client configuration names:
// "/download/areaList.json", "/download/ispList.json" and "/download/postalList.json" serve the
// generated lists as JSON. Each has variants for tests under "/download/<variant>/<name>":
// "text" (the same list as plain text), "shape" (JSON of the other shape) and "half" (one
// good entry and one broken one).
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "ApiReply.h"
#include "SandboxRecord.h"

namespace sandbox {

class LocationDownloads {
 public:
  // The configuration's "area_json", "isp_json" and "postal_json" on the server the request
  // reached (scheme and Host as the client used them).
  static boost::json::object addresses(const SandboxRecord& request);
  // nullopt when the path is no download.
  static std::optional<ApiReply> handle(const SandboxRecord& request);
};

}  // namespace sandbox
