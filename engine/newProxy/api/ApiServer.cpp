/*
 * Opens the listening sockets and hands each accepted connection to a coroutine of its own. A
 * socket passes the admission first, if there is one: it is closed, told 503, or goes on with a
 * ticket. Then it moves from the acceptor's executor to one from executors_ and joins the open
 * connections before serveApiConnection starts. The coroutines hold the Shared block by
 * shared_ptr, so it lives as long as the last of them.
 */
#include "ApiServer.h"

#include "ApiServerShared.h"

#include "newProxy/AcceptLoop.h"
#include "newProxy/ListenAddresses.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/tcp_stream.hpp>

namespace engine::api {

namespace asio = boost::asio;
namespace beast = boost::beast;
using asio::ip::tcp;

namespace {

auto logFaultTo(LineSink log, const char* task) {
  // Completion handler for co_spawn: a null fault means a normal end. Rethrowing is the way to
  // read an exception_ptr, and catching everything keeps the fault out of the thread that runs the
  // context. task is kept as a pointer, so pass a literal.
  return [log = std::move(log), task](std::exception_ptr fault) {
    if (!fault) return;
    try {
      std::rethrow_exception(fault);
    } catch (const std::exception& e) {
      log(std::string(task) + ": " + e.what());
    } catch (...) {
      log(std::string(task) + ": unknown fault");
    }
  };
}

// A caller refused at the cap, told so on the acceptor's context, where its socket is.
asio::awaitable<void> tellUnavailable(tcp::socket socket, std::shared_ptr<const ApiServer::Shared> shared) {
  beast::tcp_stream stream(std::move(socket));
  co_await shared->unavailableClose->tell(stream);
}

void serveAccepted(tcp::socket accepted, const ExecutorSource& executors,
                   const std::shared_ptr<const ApiServer::Shared>& shared, CallerAdmission* admission) {
  std::optional<CallerAdmission::Ticket> ticket;
  if (admission != nullptr) {
    const auto peer = peerAddress(accepted);
    const auto makeRoom = [&shared] { return shared->connections->makeRoom(); };
    // Stays NotAllowed when the peer's address cannot be read; such a socket gets no 503 and is
    // closed below.
    Refusal refused = Refusal::NotAllowed;
    if (peer) ticket = admission->admit(*peer, accepted.native_handle(), makeRoom, &refused);
    if (!ticket && peer && refused == Refusal::Full) {
      // A caller the API would serve at another moment is told to come back.
      shared->access->refusedOverTheCap(accessLine(503, {}, peer->to_string(), "-", "-"));
      // Taken before the call because accepted is moved in the same argument list, whose order of
      // evaluation is not fixed.
      const auto executor = accepted.get_executor();
      asio::co_spawn(executor, tellUnavailable(std::move(accepted), shared), logFaultTo(shared->log, "api refusal"));
      return;
    }
    if (!ticket) {
      closeRefused(accepted);
      return;
    }
  }
  // Accepted on the acceptor's own context: a pending accept then never holds a socket of
  // another context, which may be torn down first at shutdown. The connection moves on here.
  boost::system::error_code ec;
  // The protocol is read while the socket still owns its handle: the new socket cannot be built
  // from a bare handle without it.
  const auto protocol = accepted.local_endpoint(ec).protocol();
  if (ec) return;
  const auto handle = accepted.release(ec);
  if (ec) return;
  tcp::socket socket(executors(), protocol, handle);
  const auto executor = socket.get_executor();
  // Joined before the coroutine is spawned, so the connection has its place even before it first
  // runs. Without an admission the ticket is empty.
  auto member = shared->connections->join(executor, std::move(ticket));
  asio::co_spawn(executor, serveApiConnection(std::move(socket), shared, std::move(member)),
                 logFaultTo(shared->log, "api connection"));
}

asio::awaitable<void> acceptLoop(tcp::acceptor acceptor, ExecutorSource executors,
                                 std::shared_ptr<const ApiServer::Shared> shared, CallerAdmission* admission) {
  co_await acceptUntilClosed(
      acceptor, [&]() { return acceptor.async_accept(asio::as_tuple(asio::use_awaitable)); },
      [&](tcp::socket socket) { serveAccepted(std::move(socket), executors, shared, admission); });
}

}  // namespace

ApiServer::ApiServer(ExecutorSource executors, std::shared_ptr<const ApiRouter> router, LineSink log,
                     ApiServerLimits limits, CallerAdmission* admission, ApplicationCall applicationCall)
    : shared_(std::make_shared<const Shared>(
          Shared{std::move(router), log, limits, std::move(applicationCall),
                 std::make_shared<ApiConnections>(limits.applicationConnections),
                 std::make_shared<CallTurns>(limits.untrustedAtOnce, limits.untrustedQueued),
                 std::make_shared<AccessLog>(log, limits.untrustedLinesPerSecond, admission),
                 std::make_shared<UnavailableClose>(limits.unavailableLinger)})),
      executors_(std::move(executors)),
      admission_(admission) {}

std::size_t ApiServer::callsWaiting() const { return shared_->untrustedTurns->waiting(); }

std::string ApiServer::listen(std::uint16_t port) { return listen({asio::ip::address_v4::loopback()}, port); }

std::string ApiServer::listen(const std::vector<asio::ip::address>& addresses, std::uint16_t port) {
  const auto executor = executors_();
  std::vector<tcp::acceptor> acceptors;
  for (const auto& address : addresses) {
    tcp::acceptor acceptor(executor);
    const tcp::endpoint endpoint(address, port);
    // An early return destroys the acceptors opened so far, which closes them, and leaves port_ as
    // it was.
    if (const auto ec = openListener(acceptor, endpoint)) return endpointText(endpoint) + ": " + ec.message();
    // With port 0 the first address gets a free port, say 50123, and the later ones are then bound
    // to 50123 as well.
    port = acceptor.local_endpoint().port();
    acceptors.push_back(std::move(acceptor));
  }
  port_ = port;
  // Accepting starts once all the addresses are open, so a failed listen has served nobody.
  for (auto& acceptor : acceptors) {
    asio::co_spawn(executor, acceptLoop(std::move(acceptor), executors_, shared_, admission_),
                   logFaultTo(shared_->log, "api listener"));
  }
  return {};
}

}  // namespace engine::api
