#pragma once
// A periodic reload on the GUI thread whose period comes from the service's configuration.
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace app {

class RefreshTimer {
 public:
  explicit RefreshTimer(std::function<void()> tick) { QObject::connect(&timer_, &QTimer::timeout, std::move(tick)); }

  // A period of 0 or below would fire without pause: it is ignored and the period already
  // running (if any) is kept. Periods are capped at one day.
  void start(std::int64_t seconds) {
    if (seconds <= 0) return;
    timer_.start(static_cast<int>(std::min<std::int64_t>(seconds, kMaxSeconds) * 1000));
  }
  bool isActive() const { return timer_.isActive(); }
  int intervalMs() const { return timer_.interval(); }

  static constexpr std::int64_t kMaxSeconds = 24 * 3600;

 private:
  QTimer timer_;
};

}  // namespace app
