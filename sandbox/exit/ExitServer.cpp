/*
 * Owns the exit's listeners and threads and hands each accepted connection to a session. start
 * checks the options, builds the Impl, opens both ports, queues the two accept loops on the first
 * context and only then starts the threads. Sessions are spread over the contexts and share the
 * accounts, log and script held in Impl. The destructor stops the contexts and joins the threads
 * before any of that state goes away.
 */
#include "ExitServer.h"

#include "ExitSession.h"
#include "ProbeStandIn.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <fstream>
#include <functional>
#include <thread>

namespace sandbox {

namespace asio = boost::asio;
using asio::ip::tcp;

// Member order matters: what the sessions use is declared before contexts and so destroyed after
// them, since destroying a context frees the coroutines still suspended on it. The acceptors come
// after contexts because they must go first.
struct ExitServer::Impl {
  using WorkGuard = asio::executor_work_guard<asio::io_context::executor_type>;

  ExitAccounts accounts;
  LoginLog log;
  const std::vector<std::string> probeHosts;
  ExitScript script;
  const bool fast;
  // Set before the threads start and only read from then on; empty for a fast exit or one without
  // probe hosts.
  std::optional<ProbeTls> probeTls;
  // One io_context per thread: each relay stays on one thread, connections are dealt round-robin.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  // Keeps run() from returning on a context that has no connection yet.
  std::vector<WorkGuard> guards;
  std::optional<tcp::acceptor> acceptor;
  // The probe hosts as reached without a line.
  std::optional<tcp::acceptor> directAcceptor;
  std::vector<std::thread> threads;
  // Needs no lock: both accept loops run on the first context, which has one thread.
  std::size_t nextContext = 0;

  explicit Impl(const ExitOptions& options)
      : accounts(options.accounts, options.staticIpHolder, options.directConnections), log(options.recordFile), probeHosts(options.probeHosts),
        fast(options.fast) {
    // At least one context even for threads = 0, as start uses the first and takeNextContext
    // divides by their number.
    for (unsigned i = 0; i < std::max(1u, options.threads); ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      guards.push_back(asio::make_work_guard(*contexts.back()));
    }
  }

  asio::io_context& takeNextContext() {
    auto& context = *contexts[nextContext];
    nextContext = (nextContext + 1) % contexts.size();
    return context;
  }

  using Serve = std::function<asio::awaitable<void>(tcp::socket)>;

  asio::awaitable<void> acceptLoop(tcp::acceptor& listener, Serve serve) {
    for (;;) {
      auto& context = takeNextContext();
      // The new socket is bound to the chosen context, not the listener's, so its whole session
      // runs on that context's thread.
      auto [ec, client] = co_await listener.async_accept(context, asio::as_tuple(asio::use_awaitable));
      if (ec == asio::error::operation_aborted) co_return;
      if (ec) {
        // Out of descriptors and the like: pause rather than spin, then accept again.
        asio::steady_timer pause(listener.get_executor(), std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::as_tuple(asio::use_awaitable));
        continue;
      }
      client.set_option(tcp::no_delay(true), ec);
      // detached drops the session's outcome, so an exception in one session does not reach the
      // accept loop.
      asio::co_spawn(context, serve(std::move(client)), asio::detached);
    }
  }

  asio::awaitable<void> serveLine(tcp::socket client) {
    co_await serveExitClient(std::move(client), accounts, log, probeHosts, probeServer(), script, fast);
  }

  asio::awaitable<void> serveDirect(tcp::socket client) {
    co_await serveAsProbeHost(std::move(client), {}, {}, std::nullopt, probeServer());
  }

  std::shared_ptr<asio::ssl::context> probeServer() const { return probeTls ? probeTls->server : nullptr; }

  void stop() {
    // Releasing the guards alone would wait for open connections; stop() makes run() return at
    // once and leaves their coroutines suspended. The join means the server must not be destroyed
    // on one of its own threads.
    guards.clear();
    for (auto& context : contexts) context->stop();
    for (auto& thread : threads) thread.join();
    threads.clear();
  }
};

namespace {

std::string checkOptions(const ExitOptions& options, asio::ip::address& host) {
  boost::system::error_code ec;
  // Takes numeric addresses only, so "localhost" is refused here.
  host = asio::ip::make_address(options.host, ec);
  if (ec || !host.is_loopback()) return "exit listen host must be a loopback address: " + options.host;
  if (options.accounts.empty()) return "exit needs at least one account";
  for (const auto& account : options.accounts) {
    if (account.name.empty() || account.password.empty()) return "exit account needs a name and a password";
  }
  // Opening in append mode tests for write access, creates a missing file and keeps earlier
  // records.
  if (!options.recordFile.empty() && !std::ofstream(options.recordFile, std::ios::app)) {
    return "cannot write the login record file " + options.recordFile.string();
  }
  return {};
}

// A loopback listener on endpoint; the error text when it cannot listen.
std::string listenOn(tcp::acceptor& acceptor, const tcp::endpoint& endpoint) {
  boost::system::error_code ec;
  acceptor.open(endpoint.protocol(), ec);
  // Must come before bind to have an effect; it lets a restarted exit take its port again while
  // old connections linger in TIME_WAIT.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) return {};
  return "exit cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) + ": " +
         ec.message();
}

}  // namespace

ExitServer::StartResult ExitServer::start(ExitOptions options) {
  asio::ip::address host;
  if (auto error = checkOptions(options, host); !error.empty()) return {nullptr, error};
  auto impl = std::make_unique<Impl>(options);
  if (!options.probeHosts.empty() && !options.fast) {
    std::string error;
    impl->probeTls = makeProbeTls(options.probeHosts, error);
    if (!impl->probeTls) return {nullptr, "exit: " + error};
  }
  impl->acceptor.emplace(*impl->contexts.front());
  if (auto error = listenOn(*impl->acceptor, tcp::endpoint(host, options.port)); !error.empty()) return {nullptr, error};
  impl->directAcceptor.emplace(*impl->contexts.front());
  if (auto error = listenOn(*impl->directAcceptor, tcp::endpoint(host, 0)); !error.empty()) return {nullptr, error};
  // The lambdas hold a plain reference to the Impl. It stays valid because moving the unique_ptr
  // into the ExitServer does not move the object.
  Impl& server = *impl;
  asio::co_spawn(*impl->contexts.front(),
                 impl->acceptLoop(*impl->acceptor, [&server](tcp::socket client) { return server.serveLine(std::move(client)); }),
                 asio::detached);
  asio::co_spawn(*impl->contexts.front(),
                 impl->acceptLoop(*impl->directAcceptor,
                                  [&server](tcp::socket client) { return server.serveDirect(std::move(client)); }),
                 asio::detached);
  // Both ports already listen, so a client that connects before the loops run waits in the
  // backlog. The reference to the vector's element holds because contexts no longer changes.
  for (auto& context : impl->contexts) impl->threads.emplace_back([&context] { context->run(); });
  return {std::unique_ptr<ExitServer>(new ExitServer(std::move(impl))), {}};
}

ExitServer::ExitServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ExitServer::~ExitServer() { impl_->stop(); }

// Asks the socket, since the option may have been 0.
std::uint16_t ExitServer::port() const { return impl_->acceptor->local_endpoint().port(); }

std::string ExitServer::address() const {
  return impl_->acceptor->local_endpoint().address().to_string() + ":" + std::to_string(port());
}

std::string ExitServer::directAddress() const {
  const auto endpoint = impl_->directAcceptor->local_endpoint();
  return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

std::string ExitServer::probeAuthorityPem() const { return impl_->probeTls ? impl_->probeTls->authorityPem : ""; }

LoginLog& ExitServer::log() { return impl_->log; }

void ExitServer::delayLogins(std::chrono::milliseconds delay) { impl_->script.delayLogins(delay); }

void ExitServer::refuseIps(std::vector<std::string> ips) { impl_->script.refuseIps(std::move(ips)); }

}  // namespace sandbox
