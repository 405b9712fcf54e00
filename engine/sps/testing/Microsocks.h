#pragma once
// Debian's microsocks as a real upstream SOCKS5 server: started on a free loopback port with
// one exact user name and password, stopped when the object goes.
#include "testing/Loopback.h"

#include <boost/asio/ip/tcp.hpp>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::sps::testing {

class Microsocks {
 public:
  // An empty user runs it without authentication. outgoingAddress, when given, is the local
  // address its outgoing connections come from (so a target can tell proxied clients apart).
  Microsocks(const std::string& user, const std::string& password, const std::string& outgoingAddress = {}) {
    // A free port can be taken by a parallel test between the probe and microsocks' bind:
    // then microsocks exits at once and another port is tried.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = unusedLoopbackPort();
      pid_ = fork();
      if (pid_ == 0) runInChild(arguments(user, password, outgoingAddress));
      if (waitUntilListening()) return;
      stop();
    }
  }
  Microsocks(const Microsocks&) = delete;
  Microsocks& operator=(const Microsocks&) = delete;
  ~Microsocks() { stop(); }

  bool running() const { return pid_ > 0; }
  std::uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::vector<std::string> arguments(const std::string& user, const std::string& password,
                                     const std::string& outgoingAddress) const {
    std::vector<std::string> args = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_)};
    if (!user.empty()) args.insert(args.end(), {"-u", user, "-P", password});
    if (!outgoingAddress.empty()) args.insert(args.end(), {"-b", outgoingAddress});
    return args;
  }

  // The server must not outlive a crashed test, nor hold the test's output open.
  [[noreturn]] static void runInChild(std::vector<std::string> args) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv("/usr/bin/microsocks", argv.data());
    _exit(127);
  }

  // True once our child accepts on the port; false when it died first (its port was taken).
  bool waitUntilListening() const {
    boost::asio::io_context io;
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port_);
    for (int attempt = 0; attempt < 200 && pid_ > 0; ++attempt) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return false;
      boost::asio::ip::tcp::socket probe(io);
      boost::system::error_code ec;
      probe.connect(endpoint, ec);
      if (!ec) return waitpid(pid_, nullptr, WNOHANG) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  std::uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace engine::sps::testing
