/*
 * Builds the object of code, data and msg, turns it into sorted compact text and wraps that in a
 * reply, plain or encoded with a key; the HTTP status is 200 whatever the code.
 */
#include "newProxy/JsonReturn.h"

#include "BdCipher.h"
#include "newProxy/JsonText.h"

namespace engine {

std::string jsonReturnBody(int code, std::string_view msg, const std::optional<boost::json::object>& data) {
  boost::json::object body;
  body["code"] = code;
  // Without data the member is still there, as {}.
  body["data"] = data.value_or(boost::json::object{});
  body["msg"] = msg;
  return sortedCompactJson(body);
}

ApiReply JsonReturn(int code, std::string_view msg, const std::optional<boost::json::object>& data) {
  return ApiReply{200, kApiContentType, jsonReturnBody(code, msg, data)};
}

ApiReply JsonReturnBd(int code, std::string_view msg, const std::optional<boost::json::object>& data,
                      std::string_view cipherKey) {
  return ApiReply{200, kBrindleContentType, brindle::BdEncode(jsonReturnBody(code, msg, data), cipherKey)};
}

}  // namespace engine
