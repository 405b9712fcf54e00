/*
 * Runs the loopback servers in this process, with plain and optional TLS listeners sharing one
 * dispatcher, one set of data, one recorder and one script table. start() checks the host, opens
 * the records file, prepares TLS if asked, binds the ports and only then starts the threads.
 * Accepted sockets become coroutines on the shared io_context. Destroying the object stops and
 * joins the threads before that shared state goes away.
 */
#include "SandboxApi.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <fstream>
#include <thread>

#include "ApiDispatcher.h"
#include "ApiSession.h"
#include "CipherSettings.h"
#include "LoopbackListener.h"
#include "RequestRecorder.h"
#include "StandInCertificates.h"

namespace sandbox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

constexpr int kThreads = 2;

// Held by unique_ptr, because its accept loop keeps a reference to it for as long as it runs.
struct Listener {
  ApiServer server;
  bool tls;
  tcp::acceptor acceptor;
};

}  // namespace

// Member order matters: data, recorder and scripts come before the dispatcher, which is
// constructed from them.
struct SandboxApi::Impl {
  explicit Impl(SandboxApiOptions& options)
      : data(options.accounts,
             options.cipherKey.empty() ? brindle::CipherSettings::fromEnvironment().key : options.cipherKey,
             options.exitAddress, options.staticStock),
        dispatcher(data, recorder, scripts),
        tls(asio::ssl::context::tls_server) {}

  // The threads must be joined before any member is destroyed, since they run sessions that use
  // those members.
  ~Impl() { stop(); }

  std::optional<std::string> setUpTls(const SandboxApiOptions& options);
  std::optional<std::string> listen(const asio::ip::address& address, std::uint16_t port, ApiServer server,
                                    bool withTls, std::optional<std::uint16_t>& boundPort);
  asio::awaitable<void> acceptLoop(Listener& listener);
  std::string urlOf(std::optional<std::uint16_t> port, bool tls) const {
    if (!port) return {};
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(*port);
  }
  void run();
  void stop();

  SandboxData data;
  RequestRecorder recorder;
  ReplyScripts scripts;
  ApiDispatcher dispatcher;
  asio::ssl::context tls;
  // After what sessions refer to: destroying the context destroys the sessions left in it.
  asio::io_context io{kThreads};
  std::vector<std::unique_ptr<Listener>> listeners;
  std::vector<std::thread> threads;
  SandboxApiPorts ports;
  std::string host;
};

// Makes a new self-signed certificate on each start and loads it with its key into the TLS
// context. Only the certificate is written out, for clients to trust; the key stays in memory.
std::optional<std::string> SandboxApi::Impl::setUpTls(const SandboxApiOptions& options) {
  if (options.tlsCertOut.empty()) return "an HTTPS listener needs a path for its certificate";
  std::string error;
  auto certificate = SelfSignedCertificate::generate(error);
  if (!certificate) return "cannot make a certificate: " + error;
  boost::system::error_code ec;
  tls.use_certificate(asio::buffer(certificate->certificatePem), asio::ssl::context::pem, ec);
  if (!ec) tls.use_private_key(asio::buffer(certificate->privateKeyPem), asio::ssl::context::pem, ec);
  if (ec) return "cannot load the certificate: " + ec.message();
  std::ofstream out(options.tlsCertOut, std::ios::binary | std::ios::trunc);
  out << certificate->certificatePem;
  // Closing first flushes the buffer, so a write that fails late still shows in the stream state
  // tested next.
  out.close();
  if (!out) return "cannot write " + options.tlsCertOut.string();
  return std::nullopt;
}

std::optional<std::string> SandboxApi::Impl::listen(const asio::ip::address& address, std::uint16_t port,
                                                    ApiServer server, bool withTls,
                                                    std::optional<std::uint16_t>& boundPort) {
  auto listener = std::make_unique<Listener>(Listener{server, withTls, tcp::acceptor(io)});
  if (auto error = openListener(listener->acceptor, tcp::endpoint(address, port), std::string(serverName(server)) + " server")) {
    return error;
  }
  // Read back from the socket because port 0 lets the system choose; the caller needs the real
  // number to build a URL.
  boundPort = listener->acceptor.local_endpoint().port();
  listeners.push_back(std::move(listener));
  return std::nullopt;
}

// Each connection gets its own coroutine, so accepting goes on while earlier sessions are still
// being served.
asio::awaitable<void> SandboxApi::Impl::acceptLoop(Listener& listener) {
  co_await acceptEach(listener.acceptor, [this, &listener](tcp::socket socket) {
    auto executor = socket.get_executor();
    if (listener.tls) {
      asio::co_spawn(executor, serveTls(std::move(socket), tls, listener.server, dispatcher), reportConnectionFailure);
    } else {
      asio::co_spawn(executor, servePlain(std::move(socket), listener.server, dispatcher), reportConnectionFailure);
    }
  });
}

void SandboxApi::Impl::run() {
  // The loops are spawned before the threads start: io.run() returns at once when the context has
  // no work.
  for (auto& listener : listeners) asio::co_spawn(io, acceptLoop(*listener), reportConnectionFailure);
  for (int i = 0; i < kThreads; ++i) threads.emplace_back([this] { io.run(); });
}

void SandboxApi::Impl::stop() {
  // No threads means start() failed before run(), or stop() has already been called; either way
  // there is nothing to join.
  if (threads.empty()) return;
  io.stop();
  for (auto& thread : threads) thread.join();
  threads.clear();
}

SandboxApi::StartResult SandboxApi::start(SandboxApiOptions options) {
  // make_address parses numeric addresses only and does not resolve names.
  if (options.host == "localhost") options.host = "127.0.0.1";
  boost::system::error_code ec;
  auto address = asio::ip::make_address(options.host, ec);
  if (ec || !address.is_loopback()) return {nullptr, "the sandbox listens on loopback addresses only"};
  auto impl = std::make_unique<Impl>(options);
  impl->host = address.is_v6() ? "[" + options.host + "]" : options.host;
  if (auto error = impl->recorder.openFile(options.recordsFile)) return {nullptr, *error};
  if (options.resourceTlsPort || options.pcTlsPort) {
    if (auto error = impl->setUpTls(options)) return {nullptr, *error};
  }
  std::optional<std::uint16_t> resource, pc;
  if (auto error = impl->listen(address, options.resourcePort, ApiServer::resource, false, resource)) {
    return {nullptr, *error};
  }
  if (auto error = impl->listen(address, options.pcPort, ApiServer::pc, false, pc)) return {nullptr, *error};
  impl->ports.resource = *resource;
  impl->ports.pc = *pc;
  // The optional listeners. Each row's bound refers to a field of impl->ports, so listen() stores
  // the port straight into it.
  const struct {
    std::optional<std::uint16_t> port;
    ApiServer server;
    bool tls;
    std::optional<std::uint16_t>& bound;
  } asked[] = {{options.resourceTlsPort, ApiServer::resource, true, impl->ports.resourceTls},
               {options.pcTlsPort, ApiServer::pc, true, impl->ports.pcTls},
               {options.resourceSecondPort, ApiServer::resource, false, impl->ports.resourceSecond},
               {options.pcSecondPort, ApiServer::pc, false, impl->ports.pcSecond}};
  for (const auto& listener : asked) {
    // Only an absent port is skipped, and its field stays empty; port 0 is present and gets a
    // number from the system.
    if (!listener.port) continue;
    if (auto error = impl->listen(address, *listener.port, listener.server, listener.tls, listener.bound)) {
      return {nullptr, *error};
    }
  }
  // Last, so that a failed step above returns with no thread running and the ports are complete
  // before the first request.
  impl->run();
  return {std::unique_ptr<SandboxApi>(new SandboxApi(std::move(impl))), {}};
}

SandboxApi::SandboxApi(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because deleting the Impl needs its full type, which only this source has.
SandboxApi::~SandboxApi() = default;

const SandboxApiPorts& SandboxApi::ports() const { return impl_->ports; }

// Empty when that server has no TLS listener and tls is asked for.
std::string SandboxApi::baseUrl(ApiServer server, bool tls) const {
  const SandboxApiPorts& p = impl_->ports;
  std::optional<std::uint16_t> port = server == ApiServer::resource ? (tls ? p.resourceTls : p.resource)
                                                                    : (tls ? p.pcTls : p.pc);
  return impl_->urlOf(port, tls);
}

// Plain HTTP only; empty when no second port was asked for.
std::string SandboxApi::secondBaseUrl(ApiServer server) const {
  const SandboxApiPorts& p = impl_->ports;
  return impl_->urlOf(server == ApiServer::resource ? p.resourceSecond : p.pcSecond, false);
}

// A copy, so later requests do not change what the caller holds.
std::vector<SandboxRecord> SandboxApi::records() const { return impl_->recorder.records(); }
void SandboxApi::clearRecords() { impl_->recorder.clear(); }
void SandboxApi::script(const std::string& path, ScriptedReply reply) { impl_->scripts.set(path, std::move(reply)); }
void SandboxApi::clearScripts() { impl_->scripts.clear(); }
// The live data the routes work on, not a copy; the reference is valid only while this object
// exists.
SandboxData& SandboxApi::data() { return impl_->data; }

}  // namespace sandbox
