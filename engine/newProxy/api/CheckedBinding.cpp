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

// How often a check under way looks whether its port was freed meanwhile.
constexpr auto kFreedLookPeriod = std::chrono::milliseconds(200);

// Completes once the port has been freed since frees was counted.
asio::awaitable<void> untilFreed(const EngineState& state, int port, std::uint64_t frees) {
  asio::steady_timer look(co_await asio::this_coro::executor);
  while (state.freesOf(port) == frees) {
    look.expires_after(kFreedLookPeriod);
    co_await look.async_wait(asio::use_awaitable);
  }
}

}  // namespace

asio::awaitable<std::optional<ApiReply>> storeAfterCheck(const BindingContext& context, int port, Session session,
                                                         asio::awaitable<std::optional<ApiReply>> check) {
  using namespace asio::experimental::awaitable_operators;
  const std::uint64_t frees = context.state.freesOf(port);
  auto checked = co_await (std::move(check) || untilFreed(context.state, port, frees));
  const auto freed = [&] { return JsonReturnBd(-1, kFreedDuringCheck, std::nullopt, context.cipherKey); };
  if (checked.index() == 1) co_return freed();
  if (auto& refusal = std::get<0>(checked)) co_return std::move(*refusal);
  if (!context.state.storeSessionUnlessFreed(port, std::move(session), frees)) co_return freed();
  co_return std::nullopt;
}

}  // namespace engine::api
