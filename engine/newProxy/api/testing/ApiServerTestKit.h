#pragma once
// What the tests of the API server share: the run's token, requests, the 503 a caller that
// must go is told, a route that answers once released, and a look for a state that comes.
#include "ApiRouter.h"
#include "ApiServer.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace engine::api::testing {

inline constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// What a connection that must go before its call is served is told, before the close.
inline constexpr const char* kUnavailable =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nConnection: close\r\nContent-Type: text/plain\r\n"
    "Content-Length: 19\r\n\r\nService Unavailable";

inline std::string tokenLine(const std::string& token = kToken) { return std::string("X-Quenby-Token: ") + token + "\r\n"; }

inline std::string getRequest(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: h\r\n\r\n"; }

// The application's call of a gated route on the API port (kept alive).
inline std::string applicationPost(const std::string& path, std::uint16_t port) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + tokenLine() +
         "Content-Length: 0\r\n\r\n";
}

// The application's calls: those the gate lets through.
inline ApplicationCall applicationCallOf(const RouteGate& gate) {
  return [gate](const ApiCall& call) { return !gate(call).has_value(); };
}

// Looks every 10 ms until the condition holds, for at most 5 s; whether it held.
inline bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

// A route that answers once released, counting how many of its calls run at once.
struct HeldRoute {
  std::atomic<bool> released{false};
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};

  RouteHandler handler() {
    return [this](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      const int now = ++running;
      for (int most = mostAtOnce.load(); now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
      }
      boost::asio::steady_timer look(co_await boost::asio::this_coro::executor);
      while (!released.load()) {
        look.expires_after(std::chrono::milliseconds(20));
        co_await look.async_wait(boost::asio::use_awaitable);
      }
      --running;
      co_return ApiReply{200, "text/plain", "held"};
    };
  }
};

}  // namespace engine::api::testing
