/*
 * Runs one Chromium process group per profile key, learns its DevTools port by polling a file in
 * the profile directory, and sends page loads to that port over HTTP. start enters a browser in
 * running_ only once the port is known; running and loadPage look it up there, and stop or the
 * destructor ends the group. mutex_ guards running_ and is held through a whole start or stop, so
 * other calls wait meanwhile. Failures come back as text, success as an empty optional.
 */
#include "HeadlessChromium.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace sandbox {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using namespace std::chrono_literals;

// A start is given 30 seconds to show its port, and an end 3 seconds between SIGTERM and SIGKILL.
// Both waits look again every 50 ms.
constexpr auto kStartLimit = 30s;
constexpr auto kStopGrace = 3s;
constexpr auto kPollStep = 50ms;

// The flags a headless browser needs here: no sandbox (tests may run as root), nothing sent
// anywhere on its own, and loopback targets sent through the proxy like any other.
std::vector<std::string> chromiumArguments(const std::string& program, const std::filesystem::path& directory,
                                           const std::string& proxyServer) {
  // With debugging port 0 Chromium picks a free port and writes it to DevToolsActivePort in the
  // user data directory, where readDevToolsPort finds it. That lets several profiles run side by
  // side.
  std::vector<std::string> args{program,
                                "--headless",
                                "--no-sandbox",
                                "--disable-gpu",
                                "--disable-dev-shm-usage",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-extensions",
                                "--disable-default-apps",
                                "--disable-client-side-phishing-detection",
                                "--disable-sync",
                                "--no-first-run",
                                "--no-default-browser-check",
                                "--user-data-dir=" + directory.string(),
                                "--remote-debugging-address=127.0.0.1",
                                "--remote-debugging-port=0"};
  if (!proxyServer.empty()) {
    args.push_back("--proxy-server=" + proxyServer);
    // Chromium bypasses a proxy for loopback addresses by default; this entry takes that built-in
    // rule away.
    args.push_back("--proxy-bypass-list=<-loopback>");
  }
  args.push_back("about:blank");
  return args;
}

// Only async-signal-safe calls between fork and exec: the arguments are built before.
pid_t spawn(const std::vector<std::string>& args, const std::string& logPath) {
  std::vector<char*> argv;
  // The pointers lead into args, which must outlive the exec. execv does not write through them,
  // so the cast does no harm.
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // The child leads its own group, so endGroup can signal the browser with its helpers and leave
  // this process alone. Linux sends the parent-death signal when the forking thread ends, so start
  // belongs on a thread that outlives the browser. A failed exec ends the child with 127, which
  // start sees as an early exit.
  const pid_t pid = ::fork();
  if (pid != 0) {
    // Parent and child both set the group, so it exists whichever of them runs first and a kill of
    // -pid finds it.
    if (pid > 0) ::setpgid(pid, pid);
    return pid;
  }
  ::setpgid(0, 0);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int nothing = ::open("/dev/null", O_RDONLY);
  if (log >= 0) {
    ::dup2(log, 1);
    ::dup2(log, 2);
  }
  if (nothing >= 0) ::dup2(nothing, 0);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

// A file that is missing or still empty gives nullopt, and start looks again. The range check
// comes before the cast, which would turn 70000 into 4464.
std::optional<std::uint16_t> readDevToolsPort(const std::filesystem::path& directory) {
  std::ifstream file(directory / "DevToolsActivePort");
  unsigned port = 0;
  if (!(file >> port) || port == 0 || port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

// Keeps the last 600 bytes, where the reason for an early end is likeliest: a log of 1000 bytes is
// quoted from byte 400.
std::string tailOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const std::string all = text.str();
  return all.size() > 600 ? all.substr(all.size() - 600) : all;
}

// Also reaps the process, so it is true only once per pid; a later call gets -1 from waitpid and
// returns false. Callers must keep the answer.
bool exited(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

void endGroup(pid_t pid) {
  ::kill(-pid, SIGTERM);
  const auto limit = std::chrono::steady_clock::now() + kStopGrace;
  bool gone = exited(pid);
  while (!gone && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(kPollStep);
    gone = exited(pid);
  }
  // Helpers of the browser may outlive its main process: the whole group goes.
  ::kill(-pid, SIGKILL);
  // After SIGKILL the wait is short and leaves no zombie. It is skipped when the loop has already
  // reaped the process.
  if (!gone) ::waitpid(pid, nullptr, 0);
}

// One HTTP exchange with the DevTools endpoint on loopback; the status, 0 on failure.
unsigned devToolsRequest(std::uint16_t port, http::verb verb, const std::string& target) {
  // A context of its own makes the call blocking: run() returns when the coroutine has ended. An
  // exception goes to the empty handler, and status stays 0.
  asio::io_context io;
  unsigned status = 0;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        beast::tcp_stream stream(io);
        // Set once, so the 10 seconds cover connecting, writing and reading together.
        stream.expires_after(10s);
        co_await stream.async_connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), port),
                                      asio::use_awaitable);
        http::request<http::empty_body> request{verb, target, 11};
        request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
        co_await http::async_write(stream, request, asio::use_awaitable);
        beast::flat_buffer buffer;
        http::response<http::string_body> response;
        co_await http::async_read(stream, buffer, response, asio::use_awaitable);
        status = response.result_int();
      },
      [](std::exception_ptr) {});
  io.run();
  return status;
}

}  // namespace

std::string findProgram(const std::string& name) {
  if (name.empty()) return {};
  // A name with a slash is a path and is not searched for on PATH, as in a shell.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream directories(path ? path : "/usr/bin:/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::string candidate = directory + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// The program is looked up once, here. If none is found program_ stays empty and start reports it.
HeadlessChromium::HeadlessChromium(std::string program, std::filesystem::path root)
    : program_(findProgram(program)), root_(std::move(root)) {}

HeadlessChromium::~HeadlessChromium() {
  std::lock_guard lock(mutex_);
  for (const auto& [key, running] : running_) endGroup(running.pid);
  running_.clear();
}

std::optional<std::string> HeadlessChromium::start(const std::string& key, const std::string& proxyServer,
                                                   Running& out) {
  std::lock_guard lock(mutex_);
  // A running browser keeps the proxy it was started with; a different proxyServer takes effect
  // only after stop.
  if (const auto found = running_.find(key); found != running_.end()) {
    out = found->second;
    return std::nullopt;
  }
  if (program_.empty()) return "no chromium to start";
  const auto directory = root_ / ("profile-" + key);
  std::error_code ignored;
  // An old directory could still hold the DevToolsActivePort of an earlier run, which would be
  // read as the new browser's port.
  std::filesystem::remove_all(directory, ignored);
  std::filesystem::create_directories(directory, ignored);
  const auto log = directory / "chromium.log";
  const pid_t pid = spawn(chromiumArguments(program_, directory, proxyServer), log.string());
  if (pid < 0) return "cannot start chromium";
  const auto limit = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < limit) {
    if (const auto port = readDevToolsPort(directory)) {
      out = Running{pid, *port};
      running_[key] = out;
      return std::nullopt;
    }
    // exited has reaped the process and nothing was entered in running_, so there is no more to
    // undo.
    if (exited(pid)) return "chromium ended at start: " + tailOf(log);
    std::this_thread::sleep_for(kPollStep);
  }
  // The pid is known only here, so the group must be ended before returning.
  endGroup(pid);
  return "chromium did not open its DevTools port in time";
}

void HeadlessChromium::stop(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto found = running_.find(key);
  if (found == running_.end()) return;
  endGroup(found->second.pid);
  running_.erase(found);
  // The directory goes last, since the browser writes to it until its group has ended.
  std::error_code ignored;
  std::filesystem::remove_all(root_ / ("profile-" + key), ignored);
}

std::optional<std::string> HeadlessChromium::loadPage(const std::string& key, const std::string& url) {
  // running returns a copy and releases the lock, so a slow exchange does not hold up other
  // profiles.
  const auto browser = running(key);
  if (!browser) return "the profile's browser is not running";
  // Chromium takes the rest of the target as the address of the new tab.
  const unsigned status = devToolsRequest(browser->devToolsPort, http::verb::put, "/json/new?" + url);
  // A status of 0 means that no HTTP answer came at all.
  if (status != 200) return "DevTools answered " + std::to_string(status);
  return std::nullopt;
}

std::optional<HeadlessChromium::Running> HeadlessChromium::running(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto found = running_.find(key);
  if (found == running_.end()) return std::nullopt;
  return found->second;
}

}  // namespace sandbox
