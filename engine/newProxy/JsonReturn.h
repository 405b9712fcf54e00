#pragma once
// The two reply writers of the local API: {"code":..,"data":{..},"msg":".."}, plain or as one
// brindle text.
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "newProxy/ApiReply.h"

namespace engine {

// A JSON answer, and one that is a brindle text (of JSON, but no JSON itself).
inline constexpr const char* kApiContentType = "application/json; charset=utf-8";
inline constexpr const char* kBrindleContentType = "text/plain; charset=utf-8";

std::string jsonReturnBody(int code, std::string_view msg, const std::optional<boost::json::object>& data);
ApiReply JsonReturn(int code, std::string_view msg, const std::optional<boost::json::object>& data = std::nullopt);
ApiReply JsonReturnBd(int code, std::string_view msg, const std::optional<boost::json::object>& data,
                      std::string_view cipherKey);

}  // namespace engine
