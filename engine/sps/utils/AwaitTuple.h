#pragma once
// The completion token of awaited steps that answer (error, results...) instead of throwing:
// each protocol step turns its error into the protocol's own reply.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace engine {

inline constexpr auto kNoThrow = boost::asio::as_tuple(boost::asio::use_awaitable);

}  // namespace engine
