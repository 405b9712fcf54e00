/*
 * Runs one imitation browser API as a small HTTP server on a loopback address with threads of its
 * own. Starting checks the options, builds the implementation, binds the listener and only then
 * launches the threads. The implementation is also the planner handed to each connection: it
 * records a request, then lets a script for the path or the browser's routes supply the answer.
 * Teardown goes the other way round: threads first, then Chromium, then the temporary directory.
 */
#include "BrowserStandIn.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <stdlib.h>

#include <thread>

#include "ApiSession.h"
#include "BrowserRoutes.h"
#include "HeadlessChromium.h"
#include "LoopbackListener.h"
#include "RequestPlanner.h"
#include "RequestRecorder.h"

namespace sandbox {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Used both as the concurrency hint of the io_context and as the number of threads that run it;
// the two should stay equal.
constexpr int kThreads = 2;

std::filesystem::path makeTemporaryRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quenby-browser-XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, which is why pattern is a writable string,
  // and creates the directory. An empty path tells the caller that it failed.
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

std::uint16_t ownPort(ApiServer browser) {
  return browser == ApiServer::bitBrowser ? BrowserStandIn::kBitBrowserPort : BrowserStandIn::kAdsPowerPort;
}

}  // namespace

struct BrowserStandIn::Impl : RequestPlanner {
  explicit Impl(const BrowserStandInOptions& options)
      : browser(options.browser),
        root(makeTemporaryRoot()),
        chromium(options.chromium.empty() ? nullptr : std::make_unique<HeadlessChromium>(options.chromium, root)),
        routes(options.browser,
               options.profileCount ? standInProfiles(options.browser, *options.profileCount)
                                    : standInProfiles(options.browser),
               options.apiKey, chromium.get()) {}

  ~Impl() override {
    // The order matters: once the threads are joined no request can use chromium, whose raw
    // pointer routes still holds, and the directory goes last because chromium was given it to
    // work with.
    stop();
    chromium.reset();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor. An empty
    // root means there is no directory to remove.
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }

  PlannedAnswer plan(const SandboxRecord& request) override {
    // Recorded before the answer is worked out, so a client that has its reply can already find
    // the request in the records.
    recorder.append(request);
    return scriptedAnswer(
        scripts.take(request.path), [&] { return routes.handle(request); },
        [this](const ScriptedReply& script) { return routes.scripted(script); });
  }

  std::optional<std::string> listen(const asio::ip::address& address, const BrowserStandInOptions& options) {
    const std::string what = std::string(serverName(browser)) + " stand-in";
    // Port 0 means that the caller named no port. The browser's usual port is tried first, and if
    // that fails the error is dropped and the system picks a free one.
    if (options.preferOwnPort && options.port == 0) {
      if (!openListener(acceptor, tcp::endpoint(address, ownPort(browser)), what)) return std::nullopt;
      // A fresh acceptor, so that nothing of the failed attempt carries over into the second one.
      acceptor = tcp::acceptor(io);
    }
    return openListener(acceptor, tcp::endpoint(address, options.port), what);
  }

  void run() {
    asio::co_spawn(
        io,
        acceptEach(acceptor,
                   [this](tcp::socket socket) {
                     // Taken before the socket is moved: function arguments have no fixed order of
                     // evaluation, so asking inside the call could reach a socket already moved
                     // from.
                     auto executor = socket.get_executor();
                     asio::co_spawn(executor, servePlain(std::move(socket), browser, *this), reportConnectionFailure);
                   }),
        reportConnectionFailure);
    // co_spawn has only queued the accept loop; it starts to run when these threads enter io.run.
    for (int i = 0; i < kThreads; ++i) threads.emplace_back([this] { io.run(); });
  }

  void stop() {
    // Makes a second call harmless and covers an Impl whose listen failed, which is destroyed
    // without run having been called.
    if (threads.empty()) return;
    io.stop();
    for (auto& thread : threads) thread.join();
    threads.clear();
  }

  // Members are built in the order of declaration: chromium needs root, and routes takes the
  // pointer from chromium. Moving these fields would hand over values not yet built.
  ApiServer browser;
  std::filesystem::path root;
  std::unique_ptr<HeadlessChromium> chromium;
  BrowserRoutes routes;
  RequestRecorder recorder;
  ReplyScripts scripts;
  asio::io_context io{kThreads};
  tcp::acceptor acceptor{io};
  std::vector<std::thread> threads;
  std::string host;
};

BrowserStandIn::StartResult BrowserStandIn::start(BrowserStandInOptions options) {
  if (options.browser != ApiServer::bitBrowser && options.browser != ApiServer::adsPower) {
    return {nullptr, "a browser stand-in is BitBrowser or AdsPower"};
  }
  // make_address reads numeric addresses only and would reject the name.
  if (options.host == "localhost") options.host = "127.0.0.1";
  boost::system::error_code ec;
  const auto address = asio::ip::make_address(options.host, ec);
  if (ec || !address.is_loopback()) return {nullptr, "the browser stand-ins listen on loopback addresses only"};
  auto impl = std::make_unique<Impl>(options);
  // An IPv6 address needs brackets inside a URL, so ::1 is kept as [::1] for baseUrl.
  impl->host = address.is_v6() ? "[" + options.host + "]" : options.host;
  if (auto error = impl->listen(address, options)) return {nullptr, *error};
  impl->run();
  return {std::unique_ptr<BrowserStandIn>(new BrowserStandIn(std::move(impl))), {}};
}

BrowserStandIn::BrowserStandIn(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
BrowserStandIn::~BrowserStandIn() = default;

// Asked of the acceptor and not of the options, because the port may have been picked by the
// system.
std::uint16_t BrowserStandIn::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string BrowserStandIn::baseUrl() const { return "http://" + impl_->host + ":" + std::to_string(port()); }

std::vector<SandboxRecord> BrowserStandIn::records() const { return impl_->recorder.records(); }

std::vector<SandboxRecord> BrowserStandIn::recordsOf(const std::string& path) const {
  std::vector<SandboxRecord> found;
  // records() returns a fresh copy, so moving entries out of it leaves the recorder untouched.
  for (auto& record : records()) {
    if (record.path == path) found.push_back(std::move(record));
  }
  return found;
}

void BrowserStandIn::clearRecords() { impl_->recorder.clear(); }
void BrowserStandIn::script(const std::string& path, ScriptedReply reply) { impl_->scripts.set(path, std::move(reply)); }
void BrowserStandIn::clearScripts() { impl_->scripts.clear(); }
std::vector<StandInProfile> BrowserStandIn::profiles() const { return impl_->routes.profiles(); }

std::optional<StandInProfile> BrowserStandIn::profile(const std::string& key) const {
  for (auto& profile : profiles()) {
    if (profile.key == key) return profile;
  }
  return std::nullopt;
}

BrowserStandIns startBrowserStandIns() {
  BrowserStandIns standIns;
  for (const ApiServer browser : {ApiServer::bitBrowser, ApiServer::adsPower}) {
    BrowserStandInOptions options;
    options.browser = browser;
    options.preferOwnPort = true;
    if (!findProgram("chromium").empty()) options.chromium = "chromium";
    auto started = BrowserStandIn::start(options);
    // The first failure ends the loop. If the second browser fails, the first is returned running
    // along with the error.
    if (!started.standIn) {
      standIns.error = started.error;
      return standIns;
    }
    (browser == ApiServer::bitBrowser ? standIns.bitBrowser : standIns.adsPower) = std::move(started.standIn);
  }
  return standIns;
}

std::optional<std::string> BrowserStandIn::loadPage(const std::string& key, const std::string& url) {
  // The pointer is null when the options named no Chromium.
  if (!impl_->chromium) return std::string("this stand-in starts no browsers");
  return impl_->chromium->loadPage(key, url);
}

}  // namespace sandbox
