/*
 * Reads the path and form out of a request and probes its socket for a reset without waiting or
 * consuming bytes.
 */
#include "ApiCall.h"

#include "FormParser.h"

#include <poll.h>

namespace engine::api {

std::string_view ApiCall::path() const {
  const std::string_view target = request.target();
  // With no question mark find gives npos, and substr then keeps the whole target.
  return target.substr(0, target.find('?'));
}

FormValues ApiCall::postForm() const {
  const auto contentType = request[boost::beast::http::field::content_type];
  return parseFormBody(std::string_view(contentType.data(), contentType.size()), request.body()).values;
}

bool ApiCall::callerGone() const {
  if (connection < 0) return false;
  // No events are requested because poll reports POLLHUP and POLLERR regardless.
  pollfd state{connection, 0, 0};
  return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR)) != 0;
}

ApiReply callerGoneReply() { return ApiReply{499, "text/plain", "Client Closed Request"}; }

}  // namespace engine::api
