#pragma once
// An awaitable that completes after a duration: raced against a protocol exchange with the
// awaitable || operator, it bounds the whole exchange by one deadline.
#include <boost/asio/awaitable.hpp>

#include <chrono>

namespace engine::sps {

boost::asio::awaitable<void> expireAfter(std::chrono::steady_clock::duration deadline);

}  // namespace engine::sps
