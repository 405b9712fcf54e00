#pragma once
// One answer of the local HTTP API, ready for the server to write.
#include <string>

namespace engine {

struct ApiReply {
  unsigned status = 200;
  std::string contentType;
  std::string body;
};

}  // namespace engine
