#pragma once
// One plain request of an HTTP proxy port and its response, through an upstream connection of
// its own: the head rewritten for the site, the request body and the response carried exactly
// as framed, so the client connection can carry the next request afterwards.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "http/BodyFraming.h"
#include "newProxy/BufferedConn.h"
#include "newProxy/ProxyContext.h"
#include "utils/Socks5Client.h"

namespace engine {

enum class BodyEnd { Done, SourceFailed, DestinationFailed };

// Copies one body as framed from `from` to `to`; bytes after it stay held in `from`. A body
// framed to run until the close is done at the source's end of stream.
boost::asio::awaitable<BodyEnd> forwardBody(BufferedConn& from, boost::asio::ip::tcp::socket& to,
                                            sps::BodyFraming framing);

// Sends the request (its head already read and consumed from client) and answers the client
// with the site's response. True when the client connection may carry another request.
boost::asio::awaitable<bool> forwardExchange(BufferedConn& client, sps::Socks5Dial& dial,
                                             const sps::HTTPRequest& request, sps::BodyFraming requestFraming,
                                             ProxyContext& context);

}  // namespace engine
