// The reserve of reactor states: batches made ahead of the sockets, and sockets that take their
// states from it work as any other.
#include "newProxy/SocketStateReserve.h"

#include <gtest/gtest.h>

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <filesystem>

#include "testing/Loopback.h"

namespace engine {
namespace {

// Counts the entries of /proc/self/fd. Iterating opens a descriptor of its own, which is counted
// too, so only the difference between two counts means anything.
std::size_t openDescriptorCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// The cases run in order on one reserve, so each starts from what the earlier ones made. With
// batches of 512, cover(256) needs 768 or fewer made and so adds nothing at 512, as 256 + 256 is
// not above it; cover(257) reaches 513 and brings the total to 1024. The last case shows that a
// small count takes nothing back.
TEST(SocketStateReserve, ABatchIsMadeOnceLessThanHalfABatchWouldBeLeft) {
  constexpr std::size_t batch = SocketStateReserve::kBatch;
  struct Case {
    std::size_t sockets, made;
  } cases[] = {
      {0, batch},         {batch / 2, batch},         {batch / 2 + 1, 2 * batch},
      {batch, 2 * batch}, {3 * batch / 2, 2 * batch}, {3 * batch / 2 + 1, 3 * batch},
      {10, 3 * batch},
  };
  boost::asio::io_context io;
  SocketStateReserve reserve(io);
  EXPECT_EQ(reserve.made(), batch) << "the first batch, made at once";
  for (const auto& c : cases) {
    reserve.cover(c.sockets);
    EXPECT_EQ(reserve.made(), c.made) << c.sockets << " sockets";
  }
}

TEST(SocketStateReserve, MakingABatchLeavesNoDescriptorOpen) {
  boost::asio::io_context io;
  SocketStateReserve reserve(io);  // the first batch opens the reactor's own descriptors too
  const std::size_t before = openDescriptorCount();
  // 512 sockets plus half a batch is 768, above the 512 made, so this call does make a batch.
  reserve.cover(SocketStateReserve::kBatch);
  EXPECT_EQ(reserve.made(), 2 * SocketStateReserve::kBatch);
  // The holders release the one shared file instead of closing it, so the count stays as it was.
  EXPECT_EQ(openDescriptorCount(), before);
}

TEST(SocketStateReserve, SocketsOpenedAfterAReserveCarryBytesBothWays) {
  boost::asio::io_context io;
  SocketStateReserve reserve(io);
  // Declared after io so that the sockets are destroyed before their context. The handlers below
  // refer to its elements, so it must not grow once they are started.
  std::vector<std::pair<boost::asio::ip::tcp::socket, boost::asio::ip::tcp::socket>> pairs;
  for (int i = 0; i < 8; ++i) pairs.push_back(sps::testing::connectedPair(io));
  // 16 sockets plus 256 is within the first 512, so no second batch is made here.
  reserve.cover(2 * pairs.size());
  std::size_t echoed = 0;
  for (auto& [client, server] : pairs) {
    // The handlers run after this loop pass has ended; their copies of the pointer keep the bytes
    // alive until then.
    auto buffer = std::make_shared<std::array<char, 4>>();
    boost::asio::async_read(server, boost::asio::buffer(*buffer), [&, buffer](const auto& ec, std::size_t) {
      ASSERT_FALSE(ec) << ec.message();
      boost::asio::async_write(server, boost::asio::buffer(*buffer), [buffer](const auto&, std::size_t) {});
    });
    auto answer = std::make_shared<std::array<char, 4>>();
    boost::asio::async_write(client, boost::asio::buffer("ping", 4), [](const auto&, std::size_t) {});
    boost::asio::async_read(client, boost::asio::buffer(*answer), [&, answer](const auto& ec, std::size_t) {
      EXPECT_FALSE(ec) << ec.message();
      EXPECT_EQ(std::string(answer->data(), 4), "ping");
      ++echoed;
    });
  }
  // Handlers run only in here, and it returns once no operation is pending, so echoed is final
  // afterwards.
  io.run();
  EXPECT_EQ(echoed, pairs.size());
}

}  // namespace
}  // namespace engine
