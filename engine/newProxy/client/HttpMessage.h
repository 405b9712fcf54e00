#pragma once
// Plain records of one HTTP exchange made by the engine's client.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::client {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;                  // absolute http:// or https:// address
  std::vector<HttpHeader> headers;  // dropped when a redirect leaves the origin
  std::string body;
  std::string contentType;  // empty: the request carries no body
};

struct HttpResponse {
  unsigned status = 0;
  std::string reason;
  std::vector<HttpHeader> headers;
  std::string body;
  std::string url;  // the address that gave this reply, after redirects

  // Code and reason phrase, e.g. "404 Not Found".
  std::string statusText() const;
  bool isSuccess() const { return status >= 200 && status <= 299; }
  std::optional<std::string> header(std::string_view name) const;
};

// Either a reply (whatever its status) or the text of why none came.
struct HttpResult {
  std::optional<HttpResponse> response;
  std::string error;

  bool hasResponse() const { return response.has_value(); }
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded: every byte but the unreserved ones percent-encoded,
// blanks as "+".
std::string encodeForm(const FormFields& fields);

}  // namespace engine::client
