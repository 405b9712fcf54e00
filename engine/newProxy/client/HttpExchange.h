#pragma once
// One hop of a client request: dial, optional TLS handshake, write, read the reply.
#include "Dialer.h"
#include "HttpClient.h"
#include "HttpMessage.h"

#include <boost/asio/awaitable.hpp>

namespace boost::asio::ssl {
class context;
}

namespace engine::client {

boost::asio::awaitable<HttpResult> exchangeOnce(const HttpRequest& request, const Dialer& dialer,
                                                boost::asio::ssl::context& tls, const HttpClientOptions& options,
                                                Deadline deadline);

}  // namespace engine::client
