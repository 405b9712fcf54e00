#pragma once
// Who gets a connection on a listener, decided at accept before a byte is read: a caller the
// access rule does not allow, one over the listener's cap, one over the cap per address of a
// caller that is not loopback, and any caller but loopback while the process is short of
// descriptors, is closed at once. The last share of the cap and of the descriptors is kept for
// loopback, so this machine's own API calls and relays go on while other machines flood.
#include <boost/asio/ip/address.hpp>

#include <array>
#include <chrono>
#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "newProxy/AccessRule.h"

namespace engine {

struct AdmissionLimits {
  std::size_t connections = 0;         // the listener's cap on open connections
  std::size_t perForeignAddress = 0;   // 0: no cap per address
  std::size_t loopbackReserve = 0;     // of connections, only loopback callers may use
  std::size_t descriptorReserve = 0;   // of the process's descriptors, only loopback may use
};

enum class Refusal { NotAllowed, Full, AddressFull, DescriptorsLow };
inline constexpr std::size_t kRefusalKinds = 4;

// Lines a flood would repeat, left out of the log and counted for the summary instead: requests
// past the rate of access lines, and the callers told 503 and the connections closed to make
// room past the first of a busy period.
enum class Unlogged { Request, ToldUnavailable, MadeRoom };
inline constexpr std::size_t kUnloggedKinds = 3;

class CallerAdmission {
 public:
  class Ticket {
   public:
    Ticket(CallerAdmission* owner, std::optional<boost::asio::ip::address> foreign)
        : owner_(owner), foreign_(std::move(foreign)) {}
    Ticket(Ticket&& other) noexcept : owner_(other.owner_), foreign_(std::move(other.foreign_)) {
      other.owner_ = nullptr;
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        if (owner_ != nullptr) owner_->release(foreign_);
        owner_ = std::exchange(other.owner_, nullptr);
        foreign_ = std::move(other.foreign_);
      }
      return *this;
    }
    ~Ticket() {
      if (owner_ != nullptr) owner_->release(foreign_);
    }

   private:
    CallerAdmission* owner_;
    std::optional<boost::asio::ip::address> foreign_;  // counted per address
  };

  // name: what the log lines call the listener ("proxy ports", "local API").
  CallerAdmission(std::string name, const AccessRule& access, AdmissionLimits limits);

  // peer: IPv4 as such, not v4-mapped. descriptor: the accepted socket's number (new
  // descriptors take the lowest free number, so one at or above the limit less the reserve
  // means no more than the reserve is left).
  // makeRoom: asked once when a loopback caller finds the cap reached; true when it freed a
  // place, which the caller then takes.
  // refused: where to tell why a caller was refused (may be null).
  std::optional<Ticket> admit(const boost::asio::ip::address& peer, int descriptor,
                              const std::function<bool()>& makeRoom = {}, Refusal* refused = nullptr);
  // A relay's pipe (descriptor: the higher of its two): its two descriptors count as one
  // connection against the cap, never from the share kept for loopback callers, and it is
  // never made from the descriptor reserve. Refused quietly: the relay copies without it.
  std::optional<Ticket> admitPipe(int descriptor);
  std::size_t active() const { return active_.load(); }
  // The most connections open at once since the last call (at least those open now).
  std::size_t takePeak();

  // True for the first caller told 503 (ToldUnavailable) or the first connection closed to make
  // room (MadeRoom) of a busy period, which lasts until the open connections are down to three
  // quarters of the cap; the line of each later one is left out.
  bool firstOfBusyPeriod(Unlogged kind);
  void countUnlogged(Unlogged kind);

  struct Counts {
    std::size_t admitted = 0;
    std::array<std::size_t, kRefusalKinds> refused{};
    std::array<std::size_t, kUnloggedKinds> unlogged{};
  };
  // What was admitted, refused and left out of the log since the last call.
  Counts takeCounts();
  const std::string& name() const { return name_; }

 private:
  std::optional<Ticket> refuse(Refusal why, Refusal* refused = nullptr);
  bool takeSlot(bool loopback);
  bool takeAddressSlot(const boost::asio::ip::address& peer);
  void release(const std::optional<boost::asio::ip::address>& foreign);
  void endBusyPeriod();

  const std::string name_;
  const AccessRule& access_;
  const AdmissionLimits limits_;
  const long descriptorLimit_;
  std::atomic<std::size_t> active_{0};
  std::atomic<std::size_t> peak_{0};
  std::atomic<bool> full_{false};
  std::array<std::atomic<bool>, kUnloggedKinds> told_{};
  std::mutex addressesMu_;
  std::map<boost::asio::ip::address, std::size_t> perAddress_;
  std::atomic<std::size_t> admitted_{0};
  std::array<std::atomic<std::size_t>, kRefusalKinds> refused_{};
  std::array<std::atomic<std::size_t>, kUnloggedKinds> unlogged_{};
};

// "local API: 5 connections accepted, 3 refused in the last 60 s: 2 from callers not allowed,
// 1 over the cap; 900 requests not logged, 40 more told 503, 12 more closed to make room".
std::string admissionSummary(const std::string& listener, const CallerAdmission::Counts& counts,
                             std::chrono::seconds period);

}  // namespace engine
