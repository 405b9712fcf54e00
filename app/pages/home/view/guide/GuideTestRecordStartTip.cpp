/*
 * Shades its parent with a half-black rounded layer, keeps the card at a fixed distance from the
 * top and right edges, and accepts mouse presses and releases itself. The button changes state in
 * the home controller: it lowers the flag and stores that the guide was seen, and nothing here
 * hides the layer directly.
 */
#include "pages/home/view/guide/GuideTestRecordStartTip.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/home/controller/HomePageController.h"

namespace app {

GuideTestRecordStartTip::GuideTestRecordStartTip(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), card_(new GuideCard(context, kTextKey, "OK", this)) {
  connect(card_->button(), &QPushButton::clicked, this, [&home = context.home] {
    home.showTestStartGuide.set(false);
    home.saveTestFirstGuide();
  });
}

// Presses outside the button stop here, so the dialog under the layer waits for "OK".
void GuideTestRecordStartTip::mousePressEvent(QMouseEvent* event) { event->accept(); }
void GuideTestRecordStartTip::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void GuideTestRecordStartTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 128));
  painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

void GuideTestRecordStartTip::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In a layer 1000 wide, a card 400 wide lands at x = 1000 - 200 - 400 = 400.
  card_->move(width() - kCardFromRight - card_->width(), kCardTop);
}

}  // namespace app
