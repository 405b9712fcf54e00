#pragma once
// The requests of the two anti-detect browsers' local APIs, and how each browser says a
// request went well. BitBrowser reads JSON bodies and answers {"success": ...}; AdsPower takes
// its arguments in the query and answers {"code": ...}.
#include <boost/json/object.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "http/HttpRequest.h"
#include "pages/home/model/FingerprintBrowserModel.h"

namespace app {

// The values of FingerprintBrowserModel::type.
enum class FingerprintBrowser { bitBrowser = 1, adsPower = 2 };

struct LocalApiCall {
  Method method = Method::POST;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  std::optional<boost::json::object> body;  // sent as "application/json"
};

namespace fingerprint_calls {

LocalApiCall list(FingerprintBrowser browser);
LocalApiCall alive(FingerprintBrowser browser);
// key: BitBrowser's "id" or AdsPower's "user_id"; port: the local port's decimal text.
LocalApiCall update(FingerprintBrowser browser, const std::string& key, const std::string& port);
LocalApiCall open(FingerprintBrowser browser, const std::string& key);
LocalApiCall close(FingerprintBrowser browser, const std::string& key);

}  // namespace fingerprint_calls

// A reply that says the request was done: BitBrowser's "success" true, AdsPower's "code" 0.
bool localApiSucceeded(FingerprintBrowser browser, const boost::json::object& reply);
// The reply's own "msg" text, empty when it has none.
std::string localApiMessage(const boost::json::object& reply);
// The reply as a JSON object: a JSON body, or a text body that parses as one.
std::optional<boost::json::object> replyObject(const ReplyData& data);

// The profile's key for its browser ("id" or "user_id"), empty when absent.
std::string profileKey(const FingerprintBrowserModel& profile);
// Type 1 is BitBrowser; every other type is treated as AdsPower, as the menus show it.
FingerprintBrowser browserOf(const FingerprintBrowserModel& profile);
const char* browserName(FingerprintBrowser browser);

}  // namespace app
