#include "pages/home/view/ispProxy/AnchoredDropDown.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVariant>

#include <algorithm>

#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr const char* kKeepsLists = "quenbyKeepsListsOnPress";
}  // namespace

AnchoredDropDown::AnchoredDropDown(QWidget* page, QWidget* anchor) : QFrame(page), page_(page), anchor_(anchor) {
  // The field's place in the page moves with each of its parents.
  for (QWidget* moving = anchor_; moving && moving != page_; moving = moving->parentWidget()) {
    moving->installEventFilter(this);
  }
  page_->installEventFilter(this);
  hide();
}

void AnchoredDropDown::followOpenFlag(Observable<bool>& open) {
  open_ = &open;
  watchWhileAlive<bool>(this, open, [this](bool on) { showOpen(on); });
}

void AnchoredDropDown::closeList() {
  if (isOpen()) open_->set(false);
}

bool AnchoredDropDown::closeListsIn(QWidget* scope) {
  if (!scope) return false;
  bool closed = false;
  for (AnchoredDropDown* box : scope->findChildren<AnchoredDropDown*>()) {
    closed = closed || box->isOpen();
    box->closeList();
  }
  return closed;
}

void AnchoredDropDown::keepListsOnPress(QWidget* control) { control->setProperty(kKeepsLists, true); }

bool AnchoredDropDown::keepsLists(const QWidget* pressed) {
  for (const QWidget* at = pressed; at; at = at->parentWidget()) {
    if (at->property(kKeepsLists).toBool()) return true;
  }
  return false;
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

// An open box follows the field also while the page is not on screen yet: a screen built with
// its list open (a dialog opened again) lays its field out only when it first shows.
bool AnchoredDropDown::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if ((type == QEvent::Move || type == QEvent::Resize) && !isHidden()) place();
  return QFrame::eventFilter(watched, event);
}

void AnchoredDropDown::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace app
