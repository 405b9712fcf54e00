/*
 * Drives the countdowns with a repeating Qt timer that holds one tick connection at a time.
 */
#include "pages/login/controller/CountdownClock.h"

#include <QObject>
#include <QTimer>

namespace app {
namespace {

class TimerClock : public CountdownClock {
 public:
  TimerClock() { timer_.setInterval(kTickMilliseconds); }

  void start(std::function<void()> tick) override {
    timer_.stop();
    // Without this the earlier tick would stay connected, and both would run on every timeout.
    QObject::disconnect(connection_);
    connection_ = QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
    timer_.start();
  }
  void stop() override { timer_.stop(); }

 private:
  QTimer timer_;
  QMetaObject::Connection connection_;
};

}  // namespace

std::unique_ptr<CountdownClock> makeTimerClock() { return std::make_unique<TimerClock>(); }

}  // namespace app
