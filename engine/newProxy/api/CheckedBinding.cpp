#include "CheckedBinding.h"

#include "BindingRoutes.h"

#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace engine::api {

namespace asio = boost::asio;

namespace {

// How often a check under way looks whether its port was freed or its check stopped meanwhile.
constexpr auto kEndLookPeriod = std::chrono::milliseconds(200);

// Completes once the port has been freed or its checks stopped since marks were taken.
asio::awaitable<void> untilEnded(const EngineState& state, int port, EngineState::CheckMarks marks) {
  asio::steady_timer look(co_await asio::this_coro::executor);
  while (state.checkMarksOf(port) == marks) {
    look.expires_after(kEndLookPeriod);
    co_await look.async_wait(asio::use_awaitable);
  }
}

}  // namespace

asio::awaitable<std::optional<ApiReply>> storeAfterCheck(const BindingContext& context, int port, Session session,
                                                         asio::awaitable<std::optional<ApiReply>> check) {
  using namespace asio::experimental::awaitable_operators;
  const auto marks = context.state.checkMarksOf(port);
  auto checked = co_await (std::move(check) || untilEnded(context.state, port, marks));
  if (checked.index() == 0) {
    if (auto& refusal = std::get<0>(checked)) co_return std::move(*refusal);
  }
  // A check that was ended stores nothing here either: its marks have moved on.
  const auto end = context.state.storeSessionUnlessEnded(port, std::move(session), marks);
  if (end == EngineState::CheckEnd::stored) co_return std::nullopt;
  const char* why = end == EngineState::CheckEnd::freed ? kFreedDuringCheck : kStoppedDuringCheck;
  co_return JsonReturnBd(-1, why, std::nullopt, context.cipherKey);
}

}  // namespace engine::api
