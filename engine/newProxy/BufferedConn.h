#pragma once
// A client connection with a reader in front of it. Bytes peeked to classify the protocol stay
// in the reader and are read again by the protocol code; bytes that arrive after a handshake
// stay there too and go to the relay.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

inline constexpr std::size_t kReaderSize = 4096;
// What a body transfer reads at a time.
inline constexpr std::size_t kBulkReadSize = 64 * 1024;

// What is left until a deadline set once for a whole step; zero once it passed.
inline std::chrono::steady_clock::duration timeLeft(std::chrono::steady_clock::time_point until) {
  return std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
}

class BufferedConn {
 public:
  // initial: bytes already read from the socket, held as if read through this reader.
  explicit BufferedConn(boost::asio::ip::tcp::socket socket, std::string_view initial = {});

  // Reads whatever the client sends next (at most what fits in limit bytes held), under the
  // deadline. Fails with end of file, a read error or operation_aborted on timeout.
  boost::asio::awaitable<boost::system::error_code> readMore(std::chrono::steady_clock::duration deadline,
                                                             std::size_t limit = kReaderSize);
  // Reads whatever comes next, up to kBulkReadSize held, with no deadline (a body in transit).
  boost::asio::awaitable<boost::system::error_code> readBulk();
  // Gives back the bulk buffer once nothing is held, so an idle connection keeps only the small
  // reader.
  void trim();
  // Bytes held and not yet consumed.
  std::string_view buffered() const { return {data_.data() + begin_, end_ - begin_}; }
  std::size_t Buffered() const { return end_ - begin_; }
  void consume(std::size_t count);
  std::string takeBuffered();

  boost::asio::awaitable<boost::system::error_code> write(std::string_view bytes,
                                                          std::chrono::steady_clock::duration deadline);
  // Writes the refusal text with the reason (its result does not matter), then closes.
  boost::asio::awaitable<void> RefuseConn(std::string_view reason, std::chrono::steady_clock::duration deadline);
  void CloseConn();

  boost::asio::ip::tcp::socket& socket() { return socket_; }

 private:
  boost::asio::ip::tcp::socket socket_;
  std::vector<char> data_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace engine
