#pragma once
// A cap on concurrent client connections. Each relay costs two descriptors, so the cap keeps
// the process below its open-file limit instead of failing at random accepts.
#include <atomic>
#include <cstddef>
#include <optional>

namespace engine {

class ConnectionLimit {
 public:
  class Slot {
   public:
    explicit Slot(ConnectionLimit* owner) : owner_(owner) {}
    Slot(Slot&& other) noexcept : owner_(other.owner_) { other.owner_ = nullptr; }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
      if (owner_ != nullptr) owner_->release();
    }

   private:
    ConnectionLimit* owner_;
  };

  explicit ConnectionLimit(std::size_t limit) : limit_(limit) {}
  // nullopt when the cap is reached; the first refusal of each busy period is logged.
  std::optional<Slot> tryAcquire();
  std::size_t active() const { return active_.load(); }

 private:
  void release();
  std::size_t limit_;
  std::atomic<std::size_t> active_{0};
  std::atomic<bool> refusing_{false};
};

}  // namespace engine
