#include "newProxy/SocketStateReserve.h"

#include <boost/asio/ip/tcp.hpp>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "newProxy/Log.h"

namespace engine {

namespace {

// A descriptor epoll refuses (a regular file's).
int openUnpollableFile() {
  const int file = ::memfd_create("socket-state-reserve", MFD_CLOEXEC);
  if (file < 0) {
    // Sockets then take their states one at a time, as they would without a reserve.
    logLine(std::string("socket state reserve: no file to make states with: ") + std::strerror(errno));
  }
  return file;
}

}  // namespace

SocketStateReserve::SocketStateReserve(boost::asio::io_context& context)
    : context_(context), file_(openUnpollableFile()) {
  makeBatch();
}

SocketStateReserve::~SocketStateReserve() {
  if (file_ >= 0) ::close(file_);
}

void SocketStateReserve::cover(std::size_t sockets) {
  if (file_ < 0 || sockets + kBatch / 2 <= made_.load()) return;
  std::unique_lock lock(making_, std::try_to_lock);
  if (lock.owns_lock() && sockets + kBatch / 2 > made_.load()) makeBatch();
}

// A socket given a regular file's descriptor takes a state from the reactor without a
// registration (epoll refuses regular files, and asio lets such a descriptor be, since reading
// it never waits); released, it hands the state back to the pool. The batch's holders all take
// theirs before any gives it back, so the pool makes the whole batch, one state after another.
void SocketStateReserve::makeBatch() {
  if (file_ < 0) return;
  std::vector<boost::asio::ip::tcp::socket> holders;
  holders.reserve(kBatch);
  for (std::size_t i = 0; i < kBatch; ++i) {
    boost::system::error_code ec;
    holders.emplace_back(context_).assign(boost::asio::ip::tcp::v4(), file_, ec);
    if (ec) {
      logLine("socket state reserve: batch cut short: " + ec.message());
      holders.pop_back();
      break;
    }
  }
  for (auto& holder : holders) {
    boost::system::error_code ignored;
    holder.release(ignored);
  }
  made_.fetch_add(holders.size());
}

}  // namespace engine
