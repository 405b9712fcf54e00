/*
 * Dims the window around one control and stands a card with an arrow over the dimmed part. A Tip
 * supplies what differs between guides: the texts, a function that finds the control, a fallback
 * hole, the card's side and what the button does. The hole is worked out anew at each paint, while
 * card and arrow are placed on resize and on show. The two guides form a chain through flags of
 * the home controller: the first raises the second, and the second stores the end.
 */
#include "pages/home/view/guide/WindowGuide.h"

#include <QMouseEvent>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "resources/AppImages.h"

namespace app {

namespace {

// The proxy-list panel's control while that panel is on screen.
std::function<QWidget*()> proxyListControl(QWidget* guide, QPushButton* (HomeRightProxyListView::*control)() const) {
  // The guide pointer is merely stored while the guide is being constructed; the search runs when
  // the returned function is called. Searching again at each call means no pointer to a replaced
  // panel is kept.
  return [guide, control]() -> QWidget* {
    // The panel has no meta-object of its own, so it is found by its C++ type.
    HomeRightProxyListView* panel = nullptr;
    for (QWidget* child : guide->window()->findChildren<QWidget*>()) {
      if ((panel = dynamic_cast<HomeRightProxyListView*>(child))) break;
    }
    if (!panel || !panel->isVisible()) return nullptr;
    QWidget* widget = (panel->*control)();
    return widget && widget->isVisible() ? widget : nullptr;
  };
}

}  // namespace

// The card reads its keys from tip_ and button_ comes from card_, so these members must stay
// declared in this order.
WindowGuide::WindowGuide(const HomeViewContext& context, Tip tip, QWidget* parent)
    : QWidget(parent),
      tip_(std::move(tip)),
      card_(new GuideCard(context, tip_.textKey, tip_.buttonKey, this)),
      button_(card_->button()),
      arrow_(new QLabel(this)) {
  arrow_->setPixmap(AppImages::pixmap(QStringLiteral("images/guide_arrows.png")));
  arrow_->setFixedSize(kArrowSize);
  connect(button_, &QPushButton::clicked, this, [this] { tip_.pressed(); });
}

QRectF WindowGuide::hole() const {
  if (QWidget* target = tip_.target ? tip_.target() : nullptr) {
    // Going through screen coordinates works whatever parents the two widgets have. A control of
    // 156 by 36 at (452, 757) gives the hole (448, 753, 164, 44).
    const QPoint topLeft = mapFromGlobal(target->mapToGlobal(QPoint(0, 0)));
    // A few points of margin around the control, as the fixed hole has.
    return QRectF(QRect(topLeft, target->size())).adjusted(-4, -4, 4, 4);
  }
  return tip_.fallbackHole;
}

void WindowGuide::placeCard() {
  // A fromRight of zero or more wins and fromLeft is ignored: with 520, a card 400 wide in a
  // window 1250 wide stands at 330. With -1 the card stands at fromLeft.
  const int x = tip_.fromRight >= 0 ? width() - tip_.fromRight - card_->width() : tip_.fromLeft;
  const int y = height() - kFromBottom - card_->height();
  card_->move(x, y);
  // The arrow points down from the card towards the hole.
  const int pointAt = static_cast<int>(hole().center().x()) - kArrowSize.width() / 2;
  // The arrow stays 16 points inside the card's ends even when the hole lies beyond them. The
  // bounds are in order for a card at least 52 wide.
  const int arrowX = std::clamp(pointAt, x + 16, x + card_->width() - 16 - kArrowSize.width());
  arrow_->move(arrowX, y + card_->height());
}

void WindowGuide::mousePressEvent(QMouseEvent* event) { event->accept(); }

void WindowGuide::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  HolePainter{hole()}.paint(painter, size());
}

void WindowGuide::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCard();
}

void WindowGuide::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  placeCard();
}

GuidePortForwardTip::GuidePortForwardTip(const HomeViewContext& context, QWidget* parent)
    : WindowGuide(context,
                  {"View the IP details you extracted through the port through the port forwarding list", "Next",
                   proxyListControl(this, &HomeRightProxyListView::portForwardListButton), kFallbackHole, 0, 520,
                   [&home = context.home] {
                     // Lowered before the second flag is raised, so the two guides are not both on
                     // at once. Nothing is stored at this step.
                     home.showPortForwardGuide.set(false);
                     home.showTestRecordGuide.set(true);
                   }},
                  parent) {}

GuideTestRecordTip::GuideTestRecordTip(const HomeViewContext& context, QWidget* parent)
    : WindowGuide(context,
                  {"During the test, you can click on the test record to view the extraction progress", "OK",
                   proxyListControl(this, &HomeRightProxyListView::testRecordsLink), kFallbackHole, 64, -1,
                   [&home = context.home] {
                     home.showTestRecordGuide.set(false);
                     home.saveFirstGuide();
                   }},
                  parent) {}

}  // namespace app
