// Where accepted connections are served: on the listener's own context while it serves none.
#include "newProxy/IoPool.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(IoPool, TheListenersContextTakesTheNextConnectionOnceThePreviousLeftItsPlace) {
  IoPool pool(4);
  auto& own = pool.next();
  auto first = pool.placeConnection(own);
  EXPECT_EQ(first.first, &own);
  {
    auto second = pool.placeConnection(own);
    EXPECT_NE(second.first, &own) << "the first still holds its place";
  }
  std::optional<IoPool::Occupancy> firstPlace(std::move(first.second));
  firstPlace.reset();
  EXPECT_EQ(pool.placeConnection(own).first, &own);
}

}  // namespace
}  // namespace engine
