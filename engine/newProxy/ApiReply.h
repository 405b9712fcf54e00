#pragma once
// One answer of the local HTTP API, ready for the server to write.
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct ApiReply {
  unsigned status = 200;
  std::string contentType;
  std::string body;
  std::vector<std::pair<std::string, std::string>> fields = {};  // further header fields
};

}  // namespace engine
