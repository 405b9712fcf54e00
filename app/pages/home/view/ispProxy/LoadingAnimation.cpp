/*
 * Paints a ring of ten dots whose dark head moves on one place at each timer tick. The timer only
 * advances step_ and asks for a repaint; paintEvent derives every dot from step_.
 */
#include "pages/home/view/ispProxy/LoadingAnimation.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace app {

namespace {
constexpr int kDots = 10;
constexpr int kFrameMs = 90;
}  // namespace

LoadingAnimation::LoadingAnimation(QWidget* parent) : QWidget(parent) {
  setFixedSize(kSize, kSize);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_.setInterval(kFrameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    // Ten steps of 90 ms make a full turn in 900 ms.
    step_ = (step_ + 1) % kDots;
    update();
  });
}

void LoadingAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QPointF centre(width() / 2.0, height() / 2.0);
  const double radius = kSize * 0.28;
  for (int i = 0; i < kDots; ++i) {
    // The dot at the current step is the darkest; the ones behind it fade out.
    const int age = (step_ - i + kDots) % kDots;
    QColor colour(0x2F, 0x6B, 0xFF);
    // With step_ at 2, dot 9 has age 3. Opacity runs from 1.0 at age 0 to 0.235 at age 9, and the
    // dot's radius from 6.0 to 3.3.
    colour.setAlphaF(1.0 - 0.085 * age);
    painter.setBrush(colour);
    const double angle = 2 * std::numbers::pi * i / kDots;
    const QPointF dot = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    painter.drawEllipse(dot, 6.0 - 0.3 * age, 6.0 - 0.3 * age);
  }
}

// Ticks only while shown; step_ is kept, so the ring goes on from where it stopped.
void LoadingAnimation::showEvent(QShowEvent*) { timer_.start(); }
void LoadingAnimation::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace app
