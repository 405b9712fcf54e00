#include "ApiConnections.h"

#include <boost/asio/post.hpp>

#include <utility>

namespace engine::api {

// What the connection's executor alone touches: the eviction is posted there, so it never
// closes a connection that has left.
struct ApiConnections::Closer {
  std::function<void()> close;  // emptied when the connection leaves
  bool evicted = false;
};

ApiConnections::Member::Member(ApiConnections& owner, std::uint64_t id, std::shared_ptr<Closer> closer)
    : owner_(owner), id_(id), closer_(std::move(closer)) {}

ApiConnections::Member::~Member() {
  closer_->close = nullptr;
  owner_.leave(id_);
}

void ApiConnections::Member::closeWith(std::function<void()> close) {
  closer_->close = std::move(close);
  if (closer_->evicted) closer_->close();
}

void ApiConnections::Member::arriving() { owner_.moveTo(id_, Step::arriving); }

void ApiConnections::Member::reading() { owner_.moveTo(id_, Step::reading); }

void ApiConnections::Member::waiting() { owner_.moveTo(id_, Step::waiting); }

void ApiConnections::Member::writing() { owner_.moveTo(id_, Step::writing); }

bool ApiConnections::Member::serve() { return owner_.serve(id_); }

bool ApiConnections::Member::trust() { return owner_.trust(id_); }

bool ApiConnections::Member::evicted() const { return closer_->evicted; }

ApiConnections::ApiConnections(std::size_t trustedPlaces) : trustedPlaces_(trustedPlaces) {}

std::unique_ptr<ApiConnections::Member> ApiConnections::join(boost::asio::any_io_executor executor,
                                                             std::optional<CallerAdmission::Ticket> ticket) {
  auto closer = std::make_shared<Closer>();
  std::lock_guard lock(mu_);
  const std::uint64_t id = nextId_++;
  entries_.emplace(id, Entry{std::move(executor), closer, std::move(ticket), std::chrono::steady_clock::now()});
  return std::make_unique<Member>(*this, id, std::move(closer));
}

ApiConnections::Entry* ApiConnections::firstToEvictLocked() {
  Entry* unfinished = nullptr;  // the longest waiting for its caller, to send or to take its reply
  Entry* queued = nullptr;      // the newest waiting for its turn
  Entry* arriving = nullptr;    // the longest waiting for this server to read it
  const auto longest = [](Entry*& chosen, Entry& entry) {
    if (chosen == nullptr || entry.since < chosen->since) chosen = &entry;
  };
  for (auto& [id, entry] : entries_) {
    if (entry.trusted || entry.evicted || entry.step == Step::serving) continue;
    if (entry.step == Step::waiting) {
      if (queued == nullptr || entry.since > queued->since) queued = &entry;
    } else if (entry.step == Step::arriving) {
      longest(arriving, entry);
    } else {
      longest(unfinished, entry);
    }
  }
  if (unfinished != nullptr) return unfinished;
  return queued != nullptr ? queued : arriving;
}

bool ApiConnections::makeRoom() {
  std::optional<CallerAdmission::Ticket> freed;
  boost::asio::any_io_executor executor;
  std::shared_ptr<Closer> closer;
  {
    std::lock_guard lock(mu_);
    Entry* chosen = firstToEvictLocked();
    if (chosen == nullptr) return false;
    chosen->evicted = true;
    freed = std::move(chosen->ticket);
    chosen->ticket.reset();
    executor = chosen->executor;
    closer = chosen->closer;
  }
  // The place is free from here on; the connection itself closes on its own thread.
  freed.reset();
  boost::asio::post(executor, [closer] {
    closer->evicted = true;
    if (closer->close) closer->close();
  });
  return true;
}

void ApiConnections::moveTo(std::uint64_t id, Step step) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(id);
  // The same step again (another read of one request) keeps the time it began.
  if (it == entries_.end() || it->second.step == step) return;
  it->second.since = std::chrono::steady_clock::now();
  it->second.step = step;
}

bool ApiConnections::serve(std::uint64_t id) {
  std::lock_guard lock(mu_);
  const auto it = entries_.find(id);
  if (it == entries_.end() || it->second.evicted) return false;
  it->second.step = Step::serving;
  return true;
}

bool ApiConnections::trust(std::uint64_t id) {
  std::optional<CallerAdmission::Ticket> freed;
  std::lock_guard lock(mu_);
  const auto it = entries_.find(id);
  if (it == entries_.end() || it->second.evicted) return false;
  Entry& entry = it->second;
  if (entry.trusted) return true;
  if (trusted_ >= trustedPlaces_) return false;
  entry.trusted = true;
  ++trusted_;
  // Declared before the lock: released after it, outside the register's lock.
  freed = std::move(entry.ticket);
  entry.ticket.reset();
  return true;
}

void ApiConnections::leave(std::uint64_t id) {
  std::optional<CallerAdmission::Ticket> freed;
  std::lock_guard lock(mu_);
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (it->second.trusted) --trusted_;
  freed = std::move(it->second.ticket);
  entries_.erase(it);
}

}  // namespace engine::api
