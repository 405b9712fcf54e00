#pragma once
// "type/subtype; key=value; key2="quoted value"" as in Content-Type and Content-Disposition.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::api {

struct MediaType {
  std::string value;                         // lower case
  std::map<std::string, std::string> params;  // keys lower case, values unquoted
};

// nullopt when a parameter is malformed or repeated.
std::optional<MediaType> parseMediaType(std::string_view header);

}  // namespace engine::api
