#pragma once
// A client connection with a reader in front of it. Bytes peeked to classify the protocol stay
// in the reader and are read again by the protocol code; bytes that arrive after a handshake
// stay there too and go to the relay.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "newProxy/IoPool.h"
#include "utils/SocketDeadline.h"

namespace engine {

inline constexpr std::size_t kReaderSize = 4096;
// What a body transfer reads at a time.
inline constexpr std::size_t kBulkReadSize = 64 * 1024;

class BufferedConn {
 public:
  // initial: bytes already read from the socket, held as if read through this reader.
  explicit BufferedConn(boost::asio::ip::tcp::socket socket, std::string_view initial = {});

  // One deadline over a whole handshake, however many reads and writes it takes: one timer, set
  // once; reads and writes without a duration of their own run under it until it is ended.
  void startDeadline(std::chrono::steady_clock::duration after);
  void endDeadline();
  bool hasDeadline() const { return deadline_.has_value(); }
  // Reads whatever the client sends next (at most what fits in limit bytes held), under the
  // deadline started above. Fails with end of file, a read error or timed_out.
  boost::asio::awaitable<boost::system::error_code> readMore(std::size_t limit = kReaderSize);
  // The same with a deadline of its own, for a wait that is no handshake (the idle time
  // between requests).
  boost::asio::awaitable<boost::system::error_code> readMoreWithin(std::chrono::steady_clock::duration deadline,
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
  // The bytes held, for a relay that reads the socket itself from now on: the reader's buffer
  // goes with them, so a relayed connection holds none.
  std::string takeBuffered();

  // Under the handshake's deadline while one runs, else under this one.
  boost::asio::awaitable<boost::system::error_code> write(std::string_view bytes,
                                                          std::chrono::steady_clock::duration deadline);
  // Writes the refusal text with the reason (its result does not matter), then closes.
  boost::asio::awaitable<void> RefuseConn(std::string_view reason, std::chrono::steady_clock::duration deadline);
  void CloseConn();

  boost::asio::ip::tcp::socket& socket() { return socket_; }

  // The client connection's place on its context, held until the client is done: once it has
  // ended its side, the listener may give that context the client's next connection.
  void holdPlace(IoPool::Occupancy place) { place_.emplace(std::move(place)); }
  void leavePlace() { place_.reset(); }

 private:
  // Makes room for the next read; no_buffer_space once limit bytes are held.
  boost::system::error_code makeRoom(std::size_t limit);
  boost::asio::awaitable<boost::system::error_code> readSome(const sps::SocketDeadline& deadline);

  boost::asio::ip::tcp::socket socket_;
  std::optional<sps::SocketDeadline> deadline_;
  std::optional<IoPool::Occupancy> place_;
  std::vector<char> data_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool readBefore_ = false;
};

}  // namespace engine
