#include "pages/home/view/ispProxy/AnchoredDropDown.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

#include "pages/login/view/SignInWidgets.h"

namespace app {

AnchoredDropDown::AnchoredDropDown(QWidget* page, QWidget* anchor) : QFrame(page), page_(page), anchor_(anchor) {
  anchor_->installEventFilter(this);
  page_->installEventFilter(this);
  hide();
}

void AnchoredDropDown::followOpenFlag(Observable<bool>& open) {
  watchWhileAlive<bool>(this, open, [this](bool on) { showOpen(on); });
}

void AnchoredDropDown::place() {
  const QPoint below = anchor_->mapTo(page_, QPoint(0, anchor_->height() + kGap));
  const int width = std::min(std::max(anchor_->width(), contentWidth()), page_->width());
  const int left = std::clamp(below.x(), 0, page_->width() - width);
  setGeometry(left, below.y(), width, boxHeight());
}

void AnchoredDropDown::showOpen(bool open) {
  if (!open) {
    hide();
    return;
  }
  place();
  aboutToShow();
  raise();
  show();
}

bool AnchoredDropDown::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if ((watched == anchor_ || watched == page_) && (type == QEvent::Move || type == QEvent::Resize) && isVisible()) {
    place();
  }
  return QFrame::eventFilter(watched, event);
}

void AnchoredDropDown::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace app
