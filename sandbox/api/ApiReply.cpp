/*
 * Serialises a code, message and data into one JSON body. Failures keep HTTP status 200 too, so
 * the code tells the outcome unless the caller changes the status.
 */
#include "ApiReply.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include <utility>

namespace sandbox {

ApiReply envelope(int code, const std::string& msg, boost::json::value data) {
  boost::json::object body{{"code", code}, {"msg", msg}, {"data", std::move(data)}};
  return {200, "application/json; charset=utf-8", boost::json::serialize(body)};
}

ApiReply success(boost::json::value data) { return envelope(0, "success", std::move(data)); }

ApiReply failure(int code, const std::string& msg) { return envelope(code, msg); }

}  // namespace sandbox
