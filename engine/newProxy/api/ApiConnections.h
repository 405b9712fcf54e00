#pragma once
// The local API's open connections, so that a caller on this machine is served however many
// others sit idle. A connection that waits for a request (none complete yet, or idle between
// requests) may be closed to make room: at the cap, a new loopback caller takes the place of
// the one that has waited longest. A connection that has carried one of the application's
// calls (one with the run's token) stops counting against the cap and is never closed to make
// room, so no other local process can crowd the application out.
#include <boost/asio/any_io_executor.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "newProxy/CallerAdmission.h"

namespace engine::api {

class ApiConnections {
  struct Closer;

 public:
  // A connection's place in the register, held by its coroutine and used on its executor.
  class Member {
   public:
    Member(ApiConnections& owner, std::uint64_t id, std::shared_ptr<Closer> closer);
    ~Member();
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    // From now on the connection waits for a request and may be closed to make room.
    void waiting();
    // A request is complete: it is served to its end.
    void serving();
    // The connection carried an application call; false when the application already holds
    // every place kept for it (the connection then stays as it was).
    bool trust();
    // Chosen to make room: the connection ends after what it is serving now.
    bool evicted() const;

   private:
    ApiConnections& owner_;
    std::uint64_t id_;
    std::shared_ptr<Closer> closer_;
  };

  // trustedPlaces: connections of the application held outside the cap.
  explicit ApiConnections(std::size_t trustedPlaces);

  // executor: the connection's own; close: closes it (run there); ticket: its admission,
  // given back when it leaves, becomes trusted or is chosen to make room.
  std::unique_ptr<Member> join(boost::asio::any_io_executor executor, std::function<void()> close,
                               std::optional<CallerAdmission::Ticket> ticket);
  // Frees the place of the connection that has waited longest for a request, not one of the
  // application's, and closes it; false when none waits.
  bool evictLongestWaiting();

 private:
  struct Entry {
    boost::asio::any_io_executor executor;
    std::shared_ptr<Closer> closer;
    std::optional<CallerAdmission::Ticket> ticket;
    std::optional<std::chrono::steady_clock::time_point> waitingSince;  // empty while serving
    bool trusted = false;
    bool evicted = false;
  };

  void setWaiting(std::uint64_t id, bool waiting);
  bool trust(std::uint64_t id);
  void leave(std::uint64_t id);

  const std::size_t trustedPlaces_;
  std::mutex mu_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t nextId_ = 0;
  std::size_t trusted_ = 0;
};

}  // namespace engine::api
