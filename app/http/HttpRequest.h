#pragma once
// Every HTTP call of the application: a new client per call with the common headers, 20-second
// limits, every HTTP status taken as a reply, at most 5 redirects, TLS always verified. A
// transport failure becomes a NetError for the failure callback.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "http/FormEncoding.h"
#include "http/RequestHeaders.h"

namespace app {

class Config;

enum class Method { POST, GET };

// A reply's body: nothing (empty), JSON (a JSON content type that parsed) or text.
using ReplyData = std::variant<std::monostate, boost::json::value, std::string>;

// Every member has its default, so a call names only what it changes
// (RequestOptions{.owner = this}).
struct RequestOptions {
  std::string contentType = "application/x-www-form-urlencoded";  // or "application/json"
  std::vector<std::pair<std::string, std::string>> queryParameters{};
  // The call ends with this object: when it goes first, the call is aborted and calls back
  // nothing. Null: the application object.
  QObject* owner = nullptr;
  // The body when set (keys in their order), instead of the data map; sent as contentType.
  std::optional<boost::json::object> jsonBody{};
  // This call's connect, send and receive limit; the shared one when absent.
  std::optional<int> timeoutMs{};
  // Sent after the common headers, and only to the origin the call was made to.
  HeaderList extraHeaders{};
};

// What every call shares, set once at start-up (tests replace it).
struct HttpClientSettings {
  Config* config = nullptr;  // the source of the account and device headers
  ClientIdentity identity;
  int timeoutMs = 20000;  // connect, send and receive limit each
  // How long a binding waits for the local engine's answer: longer than the engine's slowest
  // line check (an accurate one: 15 s direct request, 10 s upstream login, 15 s request
  // through the line), so a check that is slow but succeeds is never taken for a failure.
  int engineBindingTimeoutMs = 45000;
  int maxRedirects = 5;
  // The trusted certificates; verification is never turned off.
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
};

class HttpRequest {
 public:
  using Fail = std::function<void(int code, const std::string& message)>;
  using Success = std::function<void(const ReplyData& data)>;
  // The call's result: the reply data, or nullopt after a transport failure.
  using Done = std::function<void(const std::optional<ReplyData>& data)>;

  static HttpClientSettings& settings();

  // Returns at once; the callbacks run later on this thread, success or fail and then done.
  static void request(Method method, const std::string& path, const std::optional<FormData>& data,
                      const std::string& baseUrl, Fail fail, Success success, RequestOptions options = {},
                      Done done = {});
};

}  // namespace app
