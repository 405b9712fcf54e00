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
  // An empty user runs it without authentication.
  Microsocks(const std::string& user, const std::string& password) : port_(unusedLoopbackPort()) {
    std::vector<std::string> args = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_)};
    if (!user.empty()) args.insert(args.end(), {"-u", user, "-P", password});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) runInChild(argv.data());
    waitUntilListening();
  }
  Microsocks(const Microsocks&) = delete;
  Microsocks& operator=(const Microsocks&) = delete;
  ~Microsocks() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  bool running() const { return pid_ > 0; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  // The server must not outlive a crashed test, nor hold the test's output open.
  [[noreturn]] static void runInChild(char** argv) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    execv("/usr/bin/microsocks", argv);
    _exit(127);
  }

  void waitUntilListening() const {
    boost::asio::io_context io;
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(), port_);
    for (int attempt = 0; attempt < 200 && pid_ > 0; ++attempt) {
      boost::asio::ip::tcp::socket probe(io);
      boost::system::error_code ec;
      probe.connect(endpoint, ec);
      if (!ec) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::uint16_t port_;
  pid_t pid_ = -1;
};

}  // namespace engine::sps::testing
