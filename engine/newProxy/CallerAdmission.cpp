/*
 * Counts open connections against a cap and hands out a ticket for each place taken; destroying
 * the ticket gives the place back. Admission checks the access rule first, then descriptors, the
 * shared cap and the cap per address, and undoes the shared place if the last one fails. Counters
 * are atomic and the address map has its own mutex, so places can be taken and released from
 * several threads. A busy period, which limits repeated log lines, ends when enough places are
 * free again. Tickets point back here, so this object must outlive them.
 */
#include "newProxy/CallerAdmission.h"

#include <sys/resource.h>

#include <algorithm>

#include "newProxy/Log.h"

namespace engine {

namespace {

long openFileLimit() {
  rlimit limit{};
  // Zero stands for unknown or unlimited, and turns the descriptor checks off, since the reserve's
  // start is then not positive.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<long>(limit.rlim_cur);
}

// Indexed by the value of Refusal, so the order must follow the enum.
constexpr std::array<const char*, kRefusalKinds> kRefusalNames = {
    "from callers not allowed", "over the cap", "over the cap per address", "while descriptors ran low"};
constexpr std::array<const char*, kUnloggedKinds> kUnloggedNames = {"requests not logged", "more told 503",
                                                                    "more closed to make room"};

}  // namespace

CallerAdmission::CallerAdmission(std::string name, const AccessRule& access, AdmissionLimits limits)
    : name_(std::move(name)), access_(access), limits_(limits), descriptorLimit_(openFileLimit()) {}

std::optional<CallerAdmission::Ticket> CallerAdmission::admit(const boost::asio::ip::address& peer, int descriptor,
                                                              const std::function<bool()>& makeRoom, Refusal* refused) {
  if (!access_.allows(peer)) return refuse(Refusal::NotAllowed, refused);
  const bool loopback = peer.is_loopback();
  // With a limit of 1024 and a reserve of 64, other machines are refused from descriptor 960 on.
  const long reserveStart = descriptorLimit_ - static_cast<long>(limits_.descriptorReserve);
  if (!loopback && limits_.descriptorReserve > 0 && reserveStart > 0 && descriptor >= reserveStart) {
    return refuse(Refusal::DescriptorsLow, refused);
  }
  if (!takeSlot(loopback)) {
    const bool madeRoom = loopback && makeRoom && makeRoom();
    // The freed place is not held for this caller: another thread may take it first, so the slot
    // is tried again and the caller can still be refused.
    if (!madeRoom || !takeSlot(loopback)) return refuse(Refusal::Full, refused);
  }
  if (loopback || limits_.perForeignAddress == 0) {
    admitted_.fetch_add(1);
    // Without an address in the ticket, release leaves the per-address map alone.
    return Ticket(this, std::nullopt);
  }
  if (!takeAddressSlot(peer)) {
    // Gives back the shared place taken above, which no ticket owns yet.
    release(std::nullopt);
    return refuse(Refusal::AddressFull, refused);
  }
  admitted_.fetch_add(1);
  return Ticket(this, peer);
}

std::optional<CallerAdmission::Ticket> CallerAdmission::admitPipe(int descriptor) {
  const long reserveStart = descriptorLimit_ - static_cast<long>(limits_.descriptorReserve);
  if (reserveStart > 0 && descriptor >= reserveStart) return std::nullopt;
  if (!takeSlot(false)) return std::nullopt;
  // Not added to admitted_, so pipes fill the cap but do not show up as accepted connections in
  // the summary.
  return Ticket(this, std::nullopt);
}

bool CallerAdmission::takeSlot(bool loopback) {
  // The reserve is at most half the cap: of 100 connections, a reserve of 20 leaves other callers
  // 80, and one of 70 is cut to 50.
  const std::size_t reserve = std::min(limits_.loopbackReserve, limits_.connections / 2);
  const std::size_t cap = loopback ? limits_.connections : limits_.connections - reserve;
  std::size_t current = active_.load();
  while (current < cap) {
    // A failed exchange reloads current, so the cap is checked again and never exceeded when
    // callers race.
    if (active_.compare_exchange_weak(current, current + 1)) {
      std::size_t peak = peak_.load();
      // Raises the peak only if it is still lower, so a slower thread cannot overwrite a higher
      // one.
      while (peak < current + 1 && !peak_.compare_exchange_weak(peak, current + 1)) {
      }
      return true;
    }
  }
  return false;
}

// The new period starts from the connections open now, not from zero, as they still count towards
// its peak.
std::size_t CallerAdmission::takePeak() { return std::max(peak_.exchange(active_.load()), active_.load()); }

bool CallerAdmission::takeAddressSlot(const boost::asio::ip::address& peer) {
  std::lock_guard lock(addressesMu_);
  std::size_t& count = perAddress_[peer];
  if (count >= limits_.perForeignAddress) return false;
  ++count;
  return true;
}

void CallerAdmission::release(const std::optional<boost::asio::ip::address>& foreign) {
  if (foreign) {
    std::lock_guard lock(addressesMu_);
    const auto it = perAddress_.find(*foreign);
    // Erased at zero, so the map holds only addresses with open connections and does not grow with
    // every caller seen.
    if (it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }
  // fetch_sub returns the count before the release, hence the - 1. With a cap of 100 the busy
  // period ends at 75.
  if (active_.fetch_sub(1) - 1 <= limits_.connections * 3 / 4) endBusyPeriod();
}

// Not at the first place freed: under a flood that is taken again at once, and every line the
// busy period tells once would be told again.
void CallerAdmission::endBusyPeriod() {
  full_.store(false);
  for (auto& told : told_) told.store(false);
}

// exchange lets exactly one of several racing threads see false and write the line.
bool CallerAdmission::firstOfBusyPeriod(Unlogged kind) { return !told_[static_cast<std::size_t>(kind)].exchange(true); }

void CallerAdmission::countUnlogged(Unlogged kind) { unlogged_[static_cast<std::size_t>(kind)].fetch_add(1); }

std::optional<CallerAdmission::Ticket> CallerAdmission::refuse(Refusal why, Refusal* refused) {
  if (refused != nullptr) *refused = why;
  refused_[static_cast<std::size_t>(why)].fetch_add(1);
  // Reaching the cap is told at once, once per busy period; everything else waits for the
  // summary, so a flood cannot fill the log.
  if (why == Refusal::Full && !full_.exchange(true)) {
    logLine(name_ + ": connection limit reached: " + std::to_string(limits_.connections) +
            " client connections open; new connections are closed until some end");
  }
  return std::nullopt;
}

CallerAdmission::Counts CallerAdmission::takeCounts() {
  Counts counts;
  // Each counter is read and zeroed in one step, so an event during the call lands in this summary
  // or the next, and none is lost.
  counts.admitted = admitted_.exchange(0);
  for (std::size_t i = 0; i < kRefusalKinds; ++i) counts.refused[i] = refused_[i].exchange(0);
  for (std::size_t i = 0; i < kUnloggedKinds; ++i) counts.unlogged[i] = unlogged_[i].exchange(0);
  return counts;
}

std::string admissionSummary(const std::string& listener, const CallerAdmission::Counts& counts,
                             std::chrono::seconds period) {
  std::size_t total = 0;
  std::string parts;
  for (std::size_t i = 0; i < kRefusalKinds; ++i) {
    if (counts.refused[i] == 0) continue;
    total += counts.refused[i];
    parts += (parts.empty() ? "" : ", ") + std::to_string(counts.refused[i]) + " " + kRefusalNames[i];
  }
  std::string unlogged;
  for (std::size_t i = 0; i < kUnloggedKinds; ++i) {
    if (counts.unlogged[i] == 0) continue;
    unlogged += (unlogged.empty() ? "; " : ", ") + std::to_string(counts.unlogged[i]) + " " + kUnloggedNames[i];
  }
  return listener + ": " + std::to_string(counts.admitted) + " connections accepted, " + std::to_string(total) +
         " refused in the last " + std::to_string(period.count()) + " s" + (parts.empty() ? "" : ": " + parts) +
         unlogged;
}

}  // namespace engine
