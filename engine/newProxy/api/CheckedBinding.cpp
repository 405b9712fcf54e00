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

// A check's stay among those under way, where a stop naming it finds it, however it ends.
class CheckUnderWay {
 public:
  CheckUnderWay(EngineState& state, int port, std::string id)
      : state_(state), port_(port), id_(std::move(id)), marks_(state.beginCheck(port_, id_)) {}
  ~CheckUnderWay() { state_.endCheck(port_, id_); }
  CheckUnderWay(const CheckUnderWay&) = delete;
  CheckUnderWay& operator=(const CheckUnderWay&) = delete;

  bool ended() const { return state_.checkMarksOf(port_, id_) != marks_; }
  EngineState::CheckEnd store(Session session) {
    return state_.storeSessionUnlessEnded(port_, std::move(session), marks_, id_);
  }

 private:
  EngineState& state_;
  const int port_;
  const std::string id_;
  const EngineState::CheckMarks marks_;
};

// Completes once the port has been freed or the check stopped since it started.
asio::awaitable<void> untilEnded(const CheckUnderWay& check) {
  asio::steady_timer look(co_await asio::this_coro::executor);
  while (!check.ended()) {
    look.expires_after(kEndLookPeriod);
    co_await look.async_wait(asio::use_awaitable);
  }
}

}  // namespace

asio::awaitable<std::optional<ApiReply>> storeAfterCheck(const BindingContext& context, int port,
                                                         const std::string& checkId, Session session,
                                                         asio::awaitable<std::optional<ApiReply>> check) {
  using namespace asio::experimental::awaitable_operators;
  CheckUnderWay underWay(context.state, port, checkId);
  auto checked = co_await (std::move(check) || untilEnded(underWay));
  if (checked.index() == 0) {
    if (auto& refusal = std::get<0>(checked)) co_return std::move(*refusal);
  }
  // A check that was ended stores nothing here either: its marks have moved on.
  const auto end = underWay.store(std::move(session));
  if (end == EngineState::CheckEnd::stored) co_return std::nullopt;
  const char* why = end == EngineState::CheckEnd::freed ? kFreedDuringCheck : kStoppedDuringCheck;
  co_return JsonReturnBd(-1, why, std::nullopt, context.cipherKey);
}

}  // namespace engine::api
