#pragma once
// The one-second beat of the code countdowns. Production uses a Qt timer on the GUI thread;
// tests drive the beat by hand.
#include <functional>
#include <memory>

namespace app {

class CountdownClock {
 public:
  static constexpr int kTickMilliseconds = 1000;

  virtual ~CountdownClock() = default;
  // Calls tick every second until stop(); starting again replaces the earlier beat.
  virtual void start(std::function<void()> tick) = 0;
  virtual void stop() = 0;
};

using CountdownClockFactory = std::function<std::unique_ptr<CountdownClock>()>;

// A QTimer-backed clock.
std::unique_ptr<CountdownClock> makeTimerClock();

}  // namespace app
