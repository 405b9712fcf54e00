#pragma once
// The two reply writers of the local API: {"code":..,"data":{..},"msg":".."}, plain or as one
// brindle text.
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "newProxy/ApiReply.h"

namespace engine {

inline constexpr const char* kApiContentType = "text/html; charset=utf-8";

std::string jsonReturnBody(int code, std::string_view msg, const std::optional<boost::json::object>& data);
ApiReply JsonReturn(int code, std::string_view msg, const std::optional<boost::json::object>& data = std::nullopt);
ApiReply JsonReturnBd(int code, std::string_view msg, const std::optional<boost::json::object>& data,
                      std::string_view cipherKey);

}  // namespace engine
