#pragma once
// JSON text as the application and the service expect it from the engine: compact, object
// members sorted by key, and "<", ">", "&", U+2028 and U+2029 escaped so a reply can never be
// read as markup. Invalid UTF-8 becomes U+FFFD.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>

namespace engine {

void appendJsonString(std::string& out, std::string_view text);
std::string sortedCompactJson(const boost::json::value& value);

}  // namespace engine
