#pragma once
// Starts a coroutine of its own; a fault that escapes it is written to the log as one line
// and ends only that task.
#include <boost/asio/co_spawn.hpp>

#include <exception>
#include <string>

#include "newProxy/Log.h"

namespace engine {

template <typename Executor, typename Awaitable>
void spawnLogged(const Executor& executor, Awaitable&& task, const char* name) {
  boost::asio::co_spawn(executor, std::forward<Awaitable>(task), [name](std::exception_ptr fault) {
    if (!fault) return;
    try {
      std::rethrow_exception(fault);
    } catch (const std::exception& e) {
      logLine(std::string(name) + ": " + e.what());
    } catch (...) {
      logLine(std::string(name) + ": unknown fault");
    }
  });
}

}  // namespace engine
