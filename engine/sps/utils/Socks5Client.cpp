#include "utils/Socks5Client.h"

#include "struct/Socks5.h"
#include "utils/AwaitTuple.h"
#include "utils/SocketDeadline.h"
#include "utils/ImmediateIo.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <charconv>

namespace engine::sps {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
// Large enough for any reply: VER REP RSV ATYP, a 255-byte domain with its length, the port.
constexpr std::size_t kReplyLimit = 4 + 1 + 255 + 2;

Socks5Dial failure(std::string error) {
  Socks5Dial dial;
  dial.error = std::move(error);
  return dial;
}

std::string readFault(const boost::system::error_code& ec, std::string_view step) {
  if (ec == asio::error::eof) return "upstream closed the connection during " + std::string(step);
  return "upstream " + std::string(step) + " failed: " + ec.message();
}

// Sends one message whole: mostly the socket takes it at once.
asio::awaitable<boost::system::error_code> sendMessage(tcp::socket& socket, std::string_view message) {
  std::uint64_t sent = 0;
  co_return co_await sendAll(socket, message, sent);
}

// Reads the fixed two-byte answer of the greeting or the login.
asio::awaitable<std::string> readTwoBytes(tcp::socket& socket, std::string& answer, std::string_view step) {
  answer.resize(2);
  auto [readError, got] = co_await asio::async_read(socket, asio::buffer(answer), kNoThrow);
  if (readError) co_return readFault(readError, step);
  co_return std::string{};
}

// Sends one message and reads the fixed two-byte answer of the greeting or the login.
asio::awaitable<std::string> exchangeTwoBytes(tcp::socket& socket, std::string_view message, std::string& answer,
                                              std::string_view step) {
  const auto writeError = co_await sendMessage(socket, message);
  if (writeError) co_return readFault(writeError, step);
  co_return co_await readTwoBytes(socket, answer, step);
}

asio::awaitable<std::string> negotiateMethod(tcp::socket& socket, const std::string& user, const std::string& password) {
  // The dial did not ask how its connect ended: a failed connect fails this first send with the
  // connect's own error.
  const auto greetingError = co_await sendMessage(socket, socks5ClientGreeting(!user.empty()));
  if (greetingError) co_return "upstream dial failed: " + greetingError.message();
  std::string answer;
  const auto greetingFault = co_await readTwoBytes(socket, answer, "greeting");
  if (!greetingFault.empty()) co_return greetingFault;
  const auto choice = parseSocks5MethodChoice(answer);
  if (choice.status != ParseStatus::Complete) co_return "upstream greeting failed: not a SOCKS5 server";
  if (choice.method == socks5::kMethodNoAuth) co_return std::string{};
  if (choice.method != socks5::kMethodUserPass || user.empty()) {
    co_return "upstream login refused: no acceptable authentication method";
  }
  const auto request = socks5UserPassRequest(user, password);
  if (!request) co_return "upstream login failed: user name or password longer than 255 bytes";
  const auto loginFault = co_await exchangeTwoBytes(socket, *request, answer, "login");
  if (!loginFault.empty()) co_return loginFault;
  const auto status = parseSocks5LoginStatus(answer);
  if (status.status != ParseStatus::Complete) co_return "upstream login failed: malformed answer";
  if (!status.accepted) co_return "upstream login refused";
  co_return std::string{};
}

// Writes CONNECT and reads the reply by its lengths; bytes after it stay in leftover.
asio::awaitable<std::string> requestConnect(tcp::socket& socket, const HostPort& target, std::string& leftover) {
  const auto request = socks5ConnectRequest(target.host, target.port);
  if (!request) co_return "upstream connect failed: invalid target address";
  const auto writeError = co_await sendMessage(socket, *request);
  if (writeError) co_return readFault(writeError, "connect");
  std::string reply(kReplyLimit, '\0');
  std::size_t have = 0;
  for (;;) {
    auto [readError, got] = co_await socket.async_read_some(asio::buffer(reply.data() + have, reply.size() - have), kNoThrow);
    have += got;
    const auto parse = parseSocks5Reply(std::string_view(reply.data(), have));
    if (parse.status == ParseStatus::Invalid) co_return "upstream connect failed: malformed reply";
    if (parse.status == ParseStatus::Complete) {
      if (parse.code != socks5::Succeeded) co_return "upstream connect failed: " + socks5ReplyText(parse.code);
      leftover.assign(reply.data() + parse.consumed, have - parse.consumed);
      co_return std::string{};
    }
    if (readError) co_return readFault(readError, "connect");
    if (have == reply.size()) co_return "upstream connect failed: malformed reply";
  }
}

// Connects to an IP literal without asking the system how the connect ended (asio's check costs a
// poll and a getsockopt per dial): the socket turns writable either way, and the greeting's send
// fails with the connect's own error. A name is looked up and dialled by dialHostPort.
asio::awaitable<boost::system::error_code> connectUnchecked(tcp::socket& socket, const HostPort& server,
                                                            const SocketDeadline& deadline) {
  boost::system::error_code ec;
  const auto literal = asio::ip::make_address(server.host, ec);
  if (ec) co_return co_await dialHostPort(socket, server, &deadline);
  const tcp::endpoint endpoint(literal, server.port);
  socket.open(endpoint.protocol(), ec);
  if (!ec) socket.native_non_blocking(true, ec);
  if (ec) co_return ec;
  if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) co_return ec;
  // Interrupted, a connect that does not block goes on all the same.
  if (errno != EINPROGRESS && errno != EINTR) co_return boost::system::error_code(errno, boost::system::system_category());
  auto [waitError] = co_await socket.async_wait(tcp::socket::wait_write, kNoThrow);
  co_return waitError;
}

// Dial, login and CONNECT on socket, which the dial holds on success. A step the deadline ended
// fails with the error that ended it; the caller tells it apart by the deadline.
asio::awaitable<Socks5Dial> handshake(tcp::socket& socket, const SocketDeadline& deadline, HostPort server,
                                      HostPort target, std::string user, std::string password) {
  const auto dialError = co_await connectUnchecked(socket, server, deadline);
  if (dialError) co_return failure("upstream dial failed: " + dialError.message());
  boost::system::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  const auto loginFault = co_await negotiateMethod(socket, user, password);
  if (!loginFault.empty()) co_return failure(loginFault);
  Socks5Dial dial;
  const auto connectFault = co_await requestConnect(socket, target, dial.leftover);
  if (!connectFault.empty()) co_return failure(connectFault);
  dial.socket.emplace(std::move(socket));
  co_return dial;
}

// What is wrong with the server's address or the credentials, before anything is dialled.
std::string loginArgumentFault(const std::string& server, const std::optional<HostPort>& serverAddress,
                               const std::string& user, const std::string& password) {
  if (!serverAddress || serverAddress->host.empty()) return "upstream dial failed: invalid address " + server;
  if (user.size() > 255) return "upstream login failed: user name longer than 255 bytes";
  if (password.size() > 255) return "upstream login failed: password longer than 255 bytes";
  return {};
}

}  // namespace

boost::asio::awaitable<boost::system::error_code> dialHostPort(boost::asio::ip::tcp::socket& socket, const HostPort& server,
                                                               const SocketDeadline* deadline) {
  boost::system::error_code ec;
  const auto literal = asio::ip::make_address(server.host, ec);
  if (!ec) {
    auto [connectError] = co_await socket.async_connect({literal, server.port}, kNoThrow);
    co_return connectError;
  }
  tcp::resolver resolver(socket.get_executor());
  if (deadline) deadline->watch(&resolver);
  auto [resolveError, endpoints] = co_await resolver.async_resolve(server.host, std::to_string(server.port), kNoThrow);
  if (deadline) deadline->watch(nullptr);
  if (resolveError) co_return resolveError;
  if (deadline && deadline->expired()) co_return asio::error::operation_aborted;
  auto [connectError, endpoint] = co_await asio::async_connect(socket, endpoints, kNoThrow);
  co_return connectError;
}


std::optional<HostPort> splitHostPort(std::string_view address) {
  const auto colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto host = address.substr(0, colon);
  const auto portText = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    return std::nullopt;  // an IPv6 host without brackets is ambiguous
  }
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (ec != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535) return std::nullopt;
  return HostPort{std::string(host), static_cast<std::uint16_t>(port)};
}

asio::awaitable<Socks5Dial> socks5Connect(std::string server, std::string user, std::string password,
                                          std::string target, std::chrono::steady_clock::duration deadline) {
  const auto serverAddress = splitHostPort(server);
  if (!serverAddress || serverAddress->host.empty()) co_return failure("upstream dial failed: invalid address " + server);
  const auto targetAddress = splitHostPort(target);
  if (!targetAddress) co_return failure("upstream connect failed: invalid target address " + target);
  if (auto fault = loginArgumentFault(server, serverAddress, user, password); !fault.empty()) {
    co_return failure(std::move(fault));
  }
  tcp::socket socket(co_await asio::this_coro::executor);
  // Closed when the deadline passes: whichever step comes next fails too.
  const SocketDeadline guard(socket, deadline, SocketDeadline::OnExpiry::Close);
  auto dial = co_await handshake(socket, guard, *serverAddress, *targetAddress, std::move(user), std::move(password));
  if (guard.expired()) co_return failure("upstream timed out");
  co_return dial;
}

}  // namespace engine::sps
