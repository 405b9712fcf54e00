#pragma once
#include <string>

namespace engine {

// 32 hex digits from OpenSSL's generator; a new one for every start.
std::string newApiToken();

}  // namespace engine
