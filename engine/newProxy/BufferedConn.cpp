#include "newProxy/BufferedConn.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstring>

#include "utils/AwaitTuple.h"
#include "utils/Protocol.h"
#include "utils/ImmediateIo.h"

namespace engine {

BufferedConn::BufferedConn(boost::asio::ip::tcp::socket socket, std::string_view initial)
    : socket_(std::move(socket)), data_(std::max(kReaderSize, initial.size())) {
  // An empty view may carry a null pointer, which memcpy must not be given even for no bytes.
  if (!initial.empty()) std::memcpy(data_.data(), initial.data(), initial.size());
  end_ = initial.size();
}

boost::asio::awaitable<boost::system::error_code> BufferedConn::readBulk() {
  if (begin_ > 0) {
    std::memmove(data_.data(), data_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (data_.size() < kBulkReadSize) data_.resize(kBulkReadSize);
  if (end_ == data_.size()) co_return boost::asio::error::no_buffer_space;
  auto [ec, count] = co_await socket_.async_read_some(boost::asio::buffer(data_.data() + end_, data_.size() - end_),
                                                     kNoThrow);
  end_ += count;
  co_return ec;
}

void BufferedConn::trim() {
  if (begin_ != end_ || data_.size() <= kReaderSize) return;
  std::vector<char>(kReaderSize).swap(data_);
  begin_ = end_ = 0;
}

void BufferedConn::startDeadline(std::chrono::steady_clock::duration after) { deadline_.emplace(socket_, after); }

void BufferedConn::endDeadline() { deadline_.reset(); }

boost::system::error_code BufferedConn::makeRoom(std::size_t limit) {
  if (begin_ > 0 && end_ == data_.size()) {
    std::memmove(data_.data(), data_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == data_.size() && data_.size() < limit) data_.resize(std::min(limit, std::max(kReaderSize, data_.size() * 2)));
  if (end_ == data_.size()) return boost::asio::error::no_buffer_space;
  return {};
}

boost::asio::awaitable<boost::system::error_code> BufferedConn::readSome(const sps::SocketDeadline& deadline) {
  // It may have passed while nothing was waiting on the socket to be cancelled.
  if (deadline.expired()) co_return boost::asio::error::timed_out;
  // A client's first bytes are mostly there by the time it is served: taken without a queued
  // read. Later ones mostly come after an answer, so the read waits from the start.
  if (!readBefore_) {
    readBefore_ = true;
    const sps::ReadNow now = sps::receiveNow(socket_, data_.data() + end_, data_.size() - end_);
    end_ += now.got;
    if (now.got > 0 || now.error) co_return now.error;
  }
  auto [ec, count] = co_await socket_.async_read_some(boost::asio::buffer(data_.data() + end_, data_.size() - end_),
                                                     kNoThrow);
  end_ += count;
  if (ec == boost::asio::error::operation_aborted && deadline.expired()) co_return boost::asio::error::timed_out;
  co_return ec;
}

boost::asio::awaitable<boost::system::error_code> BufferedConn::readMore(std::size_t limit) {
  if (const auto full = makeRoom(limit)) co_return full;
  if (!deadline_) co_return boost::asio::error::timed_out;  // no handshake under way to read for
  co_return co_await readSome(*deadline_);
}

boost::asio::awaitable<boost::system::error_code> BufferedConn::readMoreWithin(
    std::chrono::steady_clock::duration deadline, std::size_t limit) {
  if (const auto full = makeRoom(limit)) co_return full;
  const sps::SocketDeadline own(socket_, deadline);
  co_return co_await readSome(own);
}

void BufferedConn::consume(std::size_t count) {
  begin_ += std::min(count, end_ - begin_);
  if (begin_ == end_) begin_ = end_ = 0;
}

std::string BufferedConn::takeBuffered() {
  std::string rest(buffered());
  std::vector<char>().swap(data_);
  begin_ = end_ = 0;
  return rest;
}

boost::asio::awaitable<boost::system::error_code> BufferedConn::write(std::string_view bytes,
                                                                      std::chrono::steady_clock::duration deadline) {
  // A handshake's answer mostly fits the socket at once: then there is nothing to wait for.
  const sps::SentNow now = sps::sendNow(socket_, bytes);
  if (now.error || now.sent == bytes.size()) co_return now.error;
  bytes.remove_prefix(now.sent);
  std::optional<sps::SocketDeadline> own;
  // A handshake whose deadline has passed still gets its refusal out, under a deadline of its own.
  if (!deadline_ || deadline_->expired()) own.emplace(socket_, deadline);
  const sps::SocketDeadline& guard = own ? *own : *deadline_;
  auto [ec, count] = co_await boost::asio::async_write(socket_, boost::asio::buffer(bytes.data(), bytes.size()),
                                                       kNoThrow);
  (void)count;
  if (ec == boost::asio::error::operation_aborted && guard.expired()) co_return boost::asio::error::timed_out;
  co_return ec;
}

boost::asio::awaitable<void> BufferedConn::RefuseConn(std::string_view reason,
                                                      std::chrono::steady_clock::duration deadline) {
  const std::string text = sps::refusalText(reason);
  // The client is going away either way; a failed write changes nothing.
  co_await write(text, deadline);
  CloseConn();
}

void BufferedConn::CloseConn() {
  boost::system::error_code ignored;
  socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

}  // namespace engine
