/*
 * Shows either a busy indicator or a timed toast over the parent widget. The show and dismiss
 * calls and the toast timer only change loading_, toast_ and text_, then call refresh, which
 * derives from them whether the layer is visible, spinning and focused. Painting reads the same
 * fields, so they must be set before refresh runs. Showing one kind clears the other, so loading_
 * and toast_ are never both set.
 */
#include "common/OverlayLayer.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

const QColor kMask(0, 0, 0, 128);
const QColor kSlateBlue(0x6A, 0x5A, 0xCD);
constexpr int kCornerRadius = 10;
constexpr int kPadding = 20;
constexpr int kTextWidth = 260;

QColor toastColor(ToastKind kind) {
  switch (kind) {
    case ToastKind::error: return QColor(0xE5, 0x48, 0x4D);
    case ToastKind::success: return QColor(0x30, 0xA4, 0x6C);
    case ToastKind::info: return QColor(0x3E, 0x7B, 0xFA);
    case ToastKind::plain: break;
  }
  return kSlateBlue;
}

}  // namespace

OverlayLayer::OverlayLayer(QWidget* parent) : QWidget(parent) {
  toastTimer_.setSingleShot(true);
  connect(&toastTimer_, &QTimer::timeout, this, [this] {
    toast_.reset();
    refresh();
  });
  spinTimer_.setInterval(80);
  connect(&spinTimer_, &QTimer::timeout, this, [this] {
    // A step of 30 degrees every 80 ms makes a full turn in 12 steps, just under a second; the
    // remainder keeps the angle in 0 to 330.
    spinAngle_ = (spinAngle_ + 30) % 360;
    update();
  });
  setFocusPolicy(Qt::StrongFocus);
  // The parent is dereferenced here, so it must not be null.
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  hide();
}

void OverlayLayer::showLoading(const QString& status) {
  loading_ = true;
  toast_.reset();
  toastTimer_.stop();
  text_ = status;
  refresh();
}

void OverlayLayer::dismissLoading() {
  loading_ = false;
  refresh();
}

void OverlayLayer::showToast(ToastKind kind, const QString& text, int milliseconds) {
  loading_ = false;
  toast_ = kind;
  text_ = text;
  // Starting a running timer restarts it, so a second toast gets its full time instead of the rest
  // of the first one's.
  toastTimer_.start(milliseconds);
  refresh();
}

void OverlayLayer::refresh() {
  const bool up = loading_ || toast_.has_value();
  if (loading_) {
    spinTimer_.start();
  } else {
    spinTimer_.stop();
  }
  if (up) {
    // Recorded only on the way from hidden to visible: on a second call while up, the focus is
    // already on this layer and the earlier widget would be lost.
    if (!isVisible()) focusBefore_ = QApplication::focusWidget();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    setFocus();
    update();
  } else if (isVisible()) {
    hide();
    returnFocus();
  }
}

// Hiding the mask would hand the focus on to whichever field of the window comes first, maybe
// one under an open dialog: it goes back to where it was, or to the window when that is gone.
void OverlayLayer::returnFocus() {
  QWidget* before = focusBefore_;
  focusBefore_ = nullptr;
  if (before && before != this && before->isVisible() && before->isEnabled()) {
    before->setFocus(Qt::OtherFocusReason);
  } else {
    parentWidget()->setFocus(Qt::OtherFocusReason);
  }
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  // The filter only observes: the resize still reaches the parent.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

// An ignored mouse or key event would be passed on to the parent widget; accepting it ends it
// here.
void OverlayLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OverlayLayer::keyPressEvent(QKeyEvent* event) { event->accept(); }

// The icon's height and the text's height, each zero when absent, are stacked inside the padding.
// Without text a busy panel is 85 by 85 (45 + 2 * 20); with one 16-pixel line it is 300 by 113 (45
// + 16 + 12 + 40).
QRect OverlayLayer::panelRect() const {
  const int textHeight = text_.isEmpty()
                             ? 0
                             : fontMetrics().boundingRect(QRect(0, 0, kTextWidth, 1000), Qt::TextWordWrap, text_).height() + 12;
  const int width = text_.isEmpty() ? kIconSize + 2 * kPadding : kTextWidth + 2 * kPadding;
  const int iconHeight = showsIcon() ? kIconSize : 0;
  const int height = iconHeight + textHeight + 2 * kPadding;
  QRect panel(0, 0, width, height);
  panel.moveCenter(rect().center());
  return panel;
}

void OverlayLayer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), kMask);

  const QRect panel = panelRect();
  // Three faint layers, widest first, overlap into a shadow that darkens towards the panel. The
  // shift of 2 moves it down: a spread of 6 reaches 4 pixels above the panel and 8 below.
  for (int spread = 6; spread > 0; spread -= 2) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 18));
    painter.drawRoundedRect(panel.adjusted(-spread, -spread + 2, spread, spread + 2), kCornerRadius + spread,
                            kCornerRadius + spread);
  }
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(panel, kCornerRadius, kCornerRadius);

  const QRect icon(panel.center().x() - kIconSize / 2, panel.top() + kPadding, kIconSize, showsIcon() ? kIconSize : 0);
  if (loading_) {
    paintIndicator(painter, icon);
  } else if (showsIcon()) {
    paintToastIcon(painter, icon, *toast_);
  }
  if (!text_.isEmpty()) {
    painter.setPen(kSlateBlue);
    const int textTop = showsIcon() ? icon.bottom() + 12 : panel.top() + kPadding;
    const QRect textRect(panel.left() + kPadding, textTop, kTextWidth, panel.bottom() - textTop);
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text_);
  }
}

void OverlayLayer::paintIndicator(QPainter& painter, const QRect& icon) const {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0xE6, 0xE8, 0xF0), 5, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(icon.adjusted(4, 4, -4, -4));
  painter.setPen(QPen(kSlateBlue, 5, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start makes
  // the 100-degree arc turn clockwise.
  painter.drawArc(icon.adjusted(4, 4, -4, -4), -spinAngle_ * 16, 100 * 16);
}

void OverlayLayer::paintToastIcon(QPainter& painter, const QRect& icon, ToastKind kind) const {
  painter.setPen(Qt::NoPen);
  painter.setBrush(toastColor(kind));
  painter.drawEllipse(icon);
  painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QPointF c = QRectF(icon).center();
  // A quarter of the icon is 11.25, so the strokes stay well inside the circle's radius of 22.5.
  const double r = kIconSize / 4.0;
  switch (kind) {
    case ToastKind::error:
      painter.drawLine(QPointF(c.x() - r, c.y() - r), QPointF(c.x() + r, c.y() + r));
      painter.drawLine(QPointF(c.x() + r, c.y() - r), QPointF(c.x() - r, c.y() + r));
      break;
    case ToastKind::success: {
      QPainterPath tick;
      tick.moveTo(c.x() - r, c.y());
      tick.lineTo(c.x() - r / 3, c.y() + r * 0.7);
      tick.lineTo(c.x() + r, c.y() - r * 0.6);
      painter.drawPath(tick);
      break;
    }
    case ToastKind::info:
      painter.drawLine(QPointF(c.x(), c.y() - r * 0.1), QPointF(c.x(), c.y() + r));
      // The round cap of the pen turns this point into the dot of the "i", 4 pixels wide.
      painter.drawPoint(QPointF(c.x(), c.y() - r * 0.7));
      break;
    case ToastKind::plain:
      break;
  }
}

}  // namespace app
