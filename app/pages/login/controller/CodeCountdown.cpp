/*
 * Turns the beats of a clock into a button label, falling from 60 to the resting text, which is
 * asked for only when it is due.
 */
#include "pages/login/controller/CodeCountdown.h"

namespace app {
namespace {

QString secondsLabel(int seconds) { return QString::number(seconds) + QStringLiteral("s"); }

}  // namespace

CodeCountdown::CodeCountdown(Observable<QString>& label, std::unique_ptr<CountdownClock> clock,
                             std::function<QString()> restingText, std::function<void()> finished)
    : label_(label), clock_(std::move(clock)), restingText_(std::move(restingText)), finished_(std::move(finished)) {}

void CodeCountdown::restart() {
  counter_ = kSeconds;
  label_.set(secondsLabel(counter_));
  clock_->start([this] { tick(); });
}

void CodeCountdown::tick() {
  counter_ -= 1;
  // Ticks 1 to 59 write "59s" to "1s"; the 60th falls through and ends the countdown.
  if (counter_ >= 1) return label_.set(secondsLabel(counter_));
  clock_->stop();
  counter_ = 0;
  label_.set(restingText_());
  if (finished_) finished_();
}

}  // namespace app
