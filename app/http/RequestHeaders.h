#pragma once
// The common headers of every call, in sending order; a header without a value is left out.
// The account's and the device's headers are for the service alone: a call to any other
// origin carries only the public ones.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QuenbyVersion.h"

namespace app {

class Config;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct ClientIdentity {
  std::string buildNumber = QUENBY_BUILD_NUMBER;  // sent as "version"
  std::string versionName = QUENBY_VERSION_NAME;  // sent as "build"
};

// config may be null (no store opened): then only the fixed and locale headers are sent.
HeaderList commonHeaders(Config* config, const ClientIdentity& identity, bool serviceOrigin);

// The language code of the device's locale, retired codes replaced ("in" as "id").
std::string deviceLanguageCode();

bool isSessionHeader(const std::string& name);

}  // namespace app
