#pragma once
// What a route answers, before it goes on the wire, and the service's reply envelope.
#include <string>

#include <boost/json/value.hpp>

namespace sandbox {

struct ApiReply {
  unsigned status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
};

// {"code":..,"msg":..,"data":..}: code 0 is success.
ApiReply envelope(int code, const std::string& msg, boost::json::value data = nullptr);
ApiReply success(boost::json::value data = nullptr);
ApiReply failure(int code, const std::string& msg);

// The service's answer to a session or user name it does not know.
inline constexpr const char* kNoSuchUser = "User does not exist";

}  // namespace sandbox
