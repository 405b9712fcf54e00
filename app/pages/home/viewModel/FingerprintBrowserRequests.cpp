/*
 * Describes the calls to the local APIs of the two browsers and reads their replies. The builders
 * only return a LocalApiCall and send nothing. The browsers differ in methods, paths, key names
 * and success marks, so the functions branch on the browser and callers need not know the
 * differences. A raw reply goes through replyObject first; the resulting object is what
 * localApiSucceeded and localApiMessage read.
 */
#include "pages/home/viewModel/FingerprintBrowserRequests.h"

#include <boost/json/parse.hpp>

namespace app::fingerprint_calls {
namespace {

// Both list calls ask for a single page of this size, so profiles beyond it are not in the reply.
constexpr int kPageSize = 100;

LocalApiCall post(std::string path, std::optional<boost::json::object> body) {
  return {Method::POST, std::move(path), {}, std::move(body)};
}

LocalApiCall get(std::string path, std::vector<std::pair<std::string, std::string>> query = {}) {
  return {Method::GET, std::move(path), std::move(query), std::nullopt};
}

}  // namespace

LocalApiCall list(FingerprintBrowser browser) {
  // The first page is 0 for BitBrowser but 1 for AdsPower, and the numbers travel as JSON numbers
  // here but as query text there.
  if (browser == FingerprintBrowser::bitBrowser) return post("/browser/list", boost::json::object{{"page", 0}, {"pageSize", kPageSize}});
  return get("/api/v1/user/list", {{"page", "1"}, {"page_size", std::to_string(kPageSize)}});
}

LocalApiCall alive(FingerprintBrowser browser) {
  // nullopt stands for no body at all, which is not the same as an empty JSON object.
  if (browser == FingerprintBrowser::bitBrowser) return post("/health", std::nullopt);
  return get("/status");
}

// Both browsers take the port as a JSON string, not as a number.
LocalApiCall update(FingerprintBrowser browser, const std::string& key, const std::string& port) {
  if (browser == FingerprintBrowser::bitBrowser) {
    return post("/browser/update", boost::json::object{{"id", key},
                                                       {"proxyMethod", 2},
                                                       {"proxyType", "socks5"},
                                                       {"host", "127.0.0.1"},
                                                       {"port", port},
                                                       {"proxyUserName", ""},
                                                       {"proxyPassword", ""},
                                                       {"isIpv6", false},
                                                       {"browserFingerPrint", boost::json::object{}}});
  }
  // AdsPower takes the proxy as an object of its own beside user_id, where BitBrowser has the
  // proxy fields at the top level next to id.
  boost::json::object proxy{{"proxy_soft", "other"}, {"proxy_type", "socks5"}, {"proxy_host", "127.0.0.1"},
                            {"proxy_port", port}};
  return post("/api/v1/user/update", boost::json::object{{"user_id", key}, {"user_proxy_config", std::move(proxy)}});
}

LocalApiCall open(FingerprintBrowser browser, const std::string& key) {
  if (browser == FingerprintBrowser::bitBrowser) return post("/browser/open", boost::json::object{{"id", key}});
  // The key goes into the query string here, while BitBrowser gets it in the JSON body.
  return get("/api/v1/browser/start", {{"user_id", key}});
}

LocalApiCall close(FingerprintBrowser browser, const std::string& key) {
  if (browser == FingerprintBrowser::bitBrowser) return post("/browser/close", boost::json::object{{"id", key}});
  return get("/api/v1/browser/stop", {{"user_id", key}});
}

}  // namespace app::fingerprint_calls

namespace app {

// A missing mark or one of the wrong type counts as failure: the text "true" or "0" does not pass.
// The type checks also come first because as_bool and to_number throw on a value of another kind.
bool localApiSucceeded(FingerprintBrowser browser, const boost::json::object& reply) {
  if (browser == FingerprintBrowser::bitBrowser) {
    const auto* success = reply.if_contains("success");
    return success && success->is_bool() && success->as_bool();
  }
  const auto* code = reply.if_contains("code");
  return code && code->is_number() && code->to_number<double>() == 0;
}

// Gives an empty string when msg is absent or not a string, so callers need a text of their own
// for that case.
std::string localApiMessage(const boost::json::object& reply) {
  const auto* msg = reply.if_contains("msg");
  return msg && msg->is_string() ? std::string(msg->as_string()) : std::string();
}

// Accepts a reply that is already parsed or one that is still text. Anything whose top level is
// not an object, such as an array, gives nullopt.
std::optional<boost::json::object> replyObject(const ReplyData& data) {
  if (const auto* json = std::get_if<boost::json::value>(&data)) {
    if (json->is_object()) return json->as_object();
    return std::nullopt;
  }
  const auto* text = std::get_if<std::string>(&data);
  if (!text) return std::nullopt;
  // Some builds answer JSON without a JSON content type.
  boost::system::error_code error;
  // This overload reports bad JSON through error instead of throwing, so an empty or plain-text
  // reply ends as nullopt.
  auto parsed = boost::json::parse(*text, error);
  if (error || !parsed.is_object()) return std::nullopt;
  return std::move(parsed.as_object());
}

// Type 1 is BitBrowser and any other value counts as AdsPower.
FingerprintBrowser browserOf(const FingerprintBrowserModel& profile) {
  return profile.type == 1 ? FingerprintBrowser::bitBrowser : FingerprintBrowser::adsPower;
}

// The key must come from the field that belongs to the profile's browser, as the calls above send
// it as id or user_id. It is empty when that field is not set.
std::string profileKey(const FingerprintBrowserModel& profile) {
  const auto& key = browserOf(profile) == FingerprintBrowser::bitBrowser ? profile.id : profile.user_id;
  return key.value_or("");
}

const char* browserName(FingerprintBrowser browser) {
  return browser == FingerprintBrowser::bitBrowser ? "BitBrowser" : "AdsPower";
}

}  // namespace app
