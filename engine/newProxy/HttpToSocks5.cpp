#include "newProxy/HttpToSocks5.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <cerrno>

#include "newProxy/AcceptLoop.h"
#include "newProxy/HandleHttpProxy.h"
#include "newProxy/ListenAddresses.h"
#include "newProxy/Log.h"
#include "newProxy/PrintInfo.h"
#include "newProxy/SpawnLogged.h"

#include <future>

namespace engine {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Options every accepted client socket inherits from the listener (Linux copies them at accept,
// which spares each connection their calls): keep-alive finds a client gone without a word; no
// delay lets a small write (an answer's second part, a prompt) go out without waiting for the
// client's delayed acknowledgement.
void setClientSocketOptions(tcp::acceptor& acceptor, std::chrono::seconds keepAlive, boost::system::error_code& ec) {
  acceptor.set_option(tcp::no_delay(true), ec);
  if (!ec) acceptor.set_option(asio::socket_base::keep_alive(true), ec);
  const int seconds = static_cast<int>(keepAlive.count());
  if (!ec && ::setsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_KEEPIDLE, &seconds, sizeof seconds) != 0) {
    ec = boost::system::error_code(errno, boost::system::system_category());
  }
  if (!ec && ::setsockopt(acceptor.native_handle(), IPPROTO_TCP, TCP_KEEPINTVL, &seconds, sizeof seconds) != 0) {
    ec = boost::system::error_code(errno, boost::system::system_category());
  }
}

// Opens the port's listener on one of its addresses, with the client sockets' options.
tcp::acceptor openAcceptor(asio::io_context& context, const tcp::endpoint& endpoint, std::chrono::seconds keepAlive,
                           boost::system::error_code& ec) {
  tcp::acceptor acceptor(context);
  ec = openListener(acceptor, endpoint, [keepAlive](tcp::acceptor& open, boost::system::error_code& optionError) {
    setClientSocketOptions(open, keepAlive, optionError);
  });
  return acceptor;
}

// The accepted socket, moved to another context's thread.
tcp::socket movedTo(tcp::socket socket, asio::io_context& target, const tcp& protocol) {
  boost::system::error_code ec;
  const auto handle = socket.release(ec);
  if (ec) return tcp::socket(target);
  return tcp::socket(target, protocol, handle);
}

void admit(tcp::socket socket, const asio::ip::address& peer, int port, ProxyContext& context,
           asio::io_context& own, const tcp& protocol) {
  auto ticket = context.admission.admit(peer, socket.native_handle());
  if (!ticket) {
    closeRefused(socket);
    return;
  }
  PrintInfo(context.state, {"listen.Accept", peer.to_string(), std::to_string(port)});
  auto [target, occupancy] = context.pool.placeConnection(own);
  if (target != &own) socket = movedTo(std::move(socket), *target, protocol);
  if (!socket.is_open()) return;
  const auto executor = socket.get_executor();
  spawnLogged(executor, handleHTTPProxy(std::move(socket), port, context, std::move(*ticket), std::move(occupancy)),
              "handleHTTPProxy");
}

// The loop owns the acceptor; the registry only reaches it to close it. Each connection is
// accepted on the listener's own context and stays there unless that context is busy.
asio::awaitable<void> acceptLoop(std::shared_ptr<tcp::acceptor> acceptor, asio::io_context& own, int port,
                                 ProxyContext& context) {
  boost::system::error_code ec;
  const tcp protocol = acceptor->local_endpoint(ec).protocol();
  // The accept itself tells the caller's address.
  tcp::endpoint peer;
  const auto acceptOne = [&]() -> asio::awaitable<std::tuple<boost::system::error_code, tcp::socket>> {
    auto [error, socket] = co_await acceptor->async_accept(peer, asio::as_tuple(asio::use_awaitable));
    co_return std::tuple<boost::system::error_code, tcp::socket>(error, std::move(socket));
  };
  co_await acceptUntilClosed(*acceptor, acceptOne, [&](tcp::socket socket) {
    admit(std::move(socket), unmappedAddress(peer.address()), port, context, own, protocol);
  });
}

}  // namespace

// A port's acceptors (one per listen address) are used only on their context's thread, so
// closing them is posted there.
struct ProxyListeners::Listener {
  asio::io_context::executor_type executor;
  std::vector<std::weak_ptr<tcp::acceptor>> acceptors;
};

std::string ProxyListeners::ensureListening(int port) {
  std::string error;
  {
    std::lock_guard lock(mu_);
    if (claimed_.count(port) != 0) return {};
    error = HttpToSocks5(port);
  }
  if (!error.empty()) context_.state.removeSession(port);
  return error;
}

std::vector<int> ProxyListeners::closeOutside(int first, int last) {
  const auto ports = closeWhere([first, last](int port) { return port < first || port > last; });
  if (!ports.empty()) logLine("listeners closed: " + std::to_string(ports.size()) + " ports outside :" +
                              std::to_string(first) + "-" + std::to_string(last));
  return ports;
}

void ProxyListeners::close(const std::set<int>& ports) {
  closeWhere([&ports](int port) { return ports.count(port) != 0; });
}

std::vector<int> ProxyListeners::closeWhere(const std::function<bool(int)>& leaves) {
  std::vector<std::pair<int, std::shared_ptr<Listener>>> leaving;
  {
    std::lock_guard lock(mu_);
    for (auto it = claimed_.begin(); it != claimed_.end();) {
      if (!leaves(it->first)) {
        ++it;
        continue;
      }
      leaving.emplace_back(it->first, std::move(it->second));
      it = claimed_.erase(it);
    }
  }
  std::vector<std::future<void>> closed;
  std::vector<int> ports;
  for (const auto& [port, listener] : leaving) {
    auto done = std::make_shared<std::promise<void>>();
    closed.push_back(done->get_future());
    // A context that shuts down first drops the handler, which breaks the promise: the wait
    // below ends either way.
    asio::post(listener->executor, [acceptors = listener->acceptors, done] {
      for (const auto& acceptor : acceptors) {
        if (const auto open = acceptor.lock()) {
          boost::system::error_code ignored;
          open->close(ignored);
        }
      }
      done->set_value();
    });
    context_.state.listeningPorts.erase(port);
    ports.push_back(port);
  }
  for (const auto& each : closed) each.wait();
  return ports;
}

// A port listens on every one of its addresses or on none: the acceptors already opened close
// when one fails.
std::string ProxyListeners::HttpToSocks5(int port) {
  if (port < 1 || port > 65535) {
    const std::string error = boost::system::error_code(asio::error::invalid_argument).message();
    logLine("net.Listen: :" + std::to_string(port));
    logLine("listen err =  " + error);
    return error;
  }
  const auto portNumber = static_cast<std::uint16_t>(port);
  logLine("net.Listen: " + context_.listen.endpointsText(portNumber));
  auto& context = context_.pool.next();
  std::vector<std::shared_ptr<tcp::acceptor>> acceptors;
  for (const auto& address : context_.listen.addresses()) {
    const tcp::endpoint endpoint(address, portNumber);
    boost::system::error_code ec;
    auto acceptor = openAcceptor(context, endpoint, context_.settings.keepAlivePeriod, ec);
    if (ec) {
      logLine("listen err =  " + endpointText(endpoint) + ": " + ec.message());
      return ec.message();
    }
    acceptors.push_back(std::make_shared<tcp::acceptor>(std::move(acceptor)));
  }
  context_.state.listeningPorts.insert(port);
  auto listener = std::make_shared<Listener>(Listener{context.get_executor(), {}});
  for (auto& acceptor : acceptors) {
    listener->acceptors.push_back(acceptor);
    spawnLogged(context.get_executor(), acceptLoop(std::move(acceptor), context, port, context_), "HttpToSocks5");
  }
  claimed_[port] = std::move(listener);
  return {};
}

}  // namespace engine
