#pragma once
// Debian's microsocks as the upstream SOCKS5 server of a test: one exact user name and
// password, on a free loopback port, optionally sending its outgoing connections from another
// loopback address (so a target can tell proxied clients from direct ones). Stopped with the
// object.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::testing {

inline std::uint16_t freeLoopbackPort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::address_v4::loopback(), 0});
  return probe.local_endpoint().port();
}

class MicrosocksProcess {
 public:
  MicrosocksProcess(const std::string& user, const std::string& password, const std::string& outgoingAddress = {})
      : port_(freeLoopbackPort()) {
    std::vector<std::string> args = {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port_),
                                     "-u", user, "-P", password};
    if (!outgoingAddress.empty()) args.insert(args.end(), {"-b", outgoingAddress});
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, "/usr/bin/microsocks", nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    waitUntilListening();
  }
  MicrosocksProcess(const MicrosocksProcess&) = delete;
  MicrosocksProcess& operator=(const MicrosocksProcess&) = delete;
  ~MicrosocksProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  bool running() const { return pid_ > 0; }
  std::uint16_t port() const { return port_; }

 private:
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

}  // namespace engine::testing
