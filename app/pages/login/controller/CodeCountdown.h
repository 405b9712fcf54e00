#pragma once
// The 60-second countdown of a code button: "60s", "59s" … "1s", then the resting label.
// A send during a running countdown starts it over on the same clock, so one label never has
// two timers writing into it.
#include <QString>

#include <functional>
#include <memory>

#include "common/Observable.h"
#include "pages/login/controller/CountdownClock.h"

namespace app {

class CodeCountdown {
 public:
  static constexpr int kSeconds = 60;

  // label is written on every tick; finished runs in the last tick, after the label has its
  // resting text.
  CodeCountdown(Observable<QString>& label, std::unique_ptr<CountdownClock> clock, std::function<QString()> restingText,
                std::function<void()> finished);

  void restart();
  bool running() const { return counter_ > 0; }

 private:
  void tick();

  Observable<QString>& label_;
  std::unique_ptr<CountdownClock> clock_;
  std::function<QString()> restingText_;
  std::function<void()> finished_;
  int counter_ = 0;
};

}  // namespace app
