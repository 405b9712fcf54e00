#pragma once
// The local API's open connections, so that a caller on this machine is served however many
// others hold the API. At the cap, a new loopback caller takes the place of a connection that
// has not sent a whole request (or whose caller does not take its reply), the one that has
// waited longest; only when there is none, of a connection whose request waits for its turn,
// the newest: a flood brings new connections all the time, so a script that has waited for its
// turn since before them keeps its place. A connection whose caller's bytes have come and wait
// for this server to read them goes last: the server is behind, not the caller, and a caller
// that sent its whole request with the connection would otherwise lose it in that moment. A
// connection whose call is being served (a binding or a draw under way) keeps its place until
// the answer is in hand, so no work is cut short. A connection that has carried one of the
// application's calls (one with the run's token) stops counting against the cap and is never
// closed to make room, so no other local process can crowd the application out.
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

    // How to end what the connection waits for, once its coroutine runs (at once when it was
    // chosen to make room before); the coroutine then tells its caller and closes.
    void closeWith(std::function<void()> close);
    // The connection has moved on to its next step: it has waited there since now (since it
    // began, when it stays). Before each read of a request: arriving when what is read next
    // has come already, else reading.
    void arriving();
    void reading();
    void waiting();
    void writing();
    // Its call is served from now until the next step, and it cannot be chosen to make room
    // meanwhile; false when it was chosen before.
    bool serve();
    // The connection carried an application call; false when the application already holds
    // every place kept for it (the connection then stays as it was).
    bool trust();
    // Chosen to make room: the connection has been closed.
    bool evicted() const;

   private:
    ApiConnections& owner_;
    std::uint64_t id_;
    std::shared_ptr<Closer> closer_;
  };

  // trustedPlaces: connections of the application held outside the cap.
  explicit ApiConnections(std::size_t trustedPlaces);

  // At accept, before the connection's coroutine runs, so that a connection its executor has
  // not started yet can make room too. executor: the connection's own, where its closing runs;
  // ticket: its admission, given back when it leaves, becomes trusted or is chosen to make room.
  std::unique_ptr<Member> join(boost::asio::any_io_executor executor, std::optional<CallerAdmission::Ticket> ticket);
  // Frees the place of one connection, in the order above, and closes it; false when every
  // connection is the application's or being served.
  bool makeRoom();

 private:
  enum class Step {
    arriving,  // accepted, or its caller's bytes wait to be read
    reading,   // it waits for its caller to send (more of) a request
    writing,   // its reply waits for the caller to take it
    waiting,   // its whole request waits for its turn
    serving,   // its call is being served
  };
  struct Entry {
    boost::asio::any_io_executor executor;
    std::shared_ptr<Closer> closer;
    std::optional<CallerAdmission::Ticket> ticket;
    std::chrono::steady_clock::time_point since;
    Step step = Step::arriving;
    bool trusted = false;
    bool evicted = false;
  };

  // The connection to close first at the cap; null when none may be.
  Entry* firstToEvictLocked();
  void moveTo(std::uint64_t id, Step step);
  bool serve(std::uint64_t id);
  bool trust(std::uint64_t id);
  void leave(std::uint64_t id);

  const std::size_t trustedPlaces_;
  std::mutex mu_;
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t nextId_ = 0;
  std::size_t trusted_ = 0;
};

}  // namespace engine::api
