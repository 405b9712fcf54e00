#include "pages/home/view/DropDownCloser.h"

#include <algorithm>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QStackedWidget>

#include "common/DialogHost.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"

namespace app {

namespace {

bool holds(const QWidget* outer, const QWidget* inner) { return outer == inner || outer->isAncestorOf(inner); }

bool isEscape(const QEvent* event) {
  const auto type = event->type();
  return (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
         static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

}  // namespace

DropDownCloser::DropDownCloser(QStackedWidget* routes, DialogHost& dialogs)
    : QObject(routes), routes_(routes), dialogs_(&dialogs) {
  qApp->installEventFilter(this);
  connect(&dialogs, &DialogHost::opened, this, [this](QWidget* dialog) { closeBeneath(dialog); });
}

bool DropDownCloser::eventFilter(QObject* watched, QEvent* event) {
  const bool escape = isEscape(event);
  if (!escape && event->type() != QEvent::MouseButtonPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || !isInWindow(widget)) return false;
  if (!escape) {
    closeOnPress(widget);
    return false;
  }
  // Taken before the dialog host's Escape, which would close the dialog under an open list.
  if (!closeOnEscape()) return false;
  event->accept();
  return true;
}

bool DropDownCloser::isInWindow(const QWidget* widget) const { return widget->window() == routes_->window(); }

bool DropDownCloser::isInDialog(const QWidget* widget) const {
  if (!dialogs_) return false;
  const auto dialogs = dialogs_->dialogs();
  return std::any_of(dialogs.begin(), dialogs.end(), [widget](const QWidget* dialog) { return holds(dialog, widget); });
}

QWidget* DropDownCloser::topLayer() const {
  QWidget* dialog = dialogs_ ? dialogs_->top() : nullptr;
  return dialog ? dialog : routes_->currentWidget();
}

bool DropDownCloser::closeOnEscape() {
  QWidget* layer = topLayer();
  if (!layer) return false;
  bool closed = false;
  for (AnchoredDropDown* box : layer->findChildren<AnchoredDropDown*>()) {
    closed = closed || box->isOpen();
    box->closeList();
  }
  return closed;
}

void DropDownCloser::closeOnPress(QWidget* pressed) {
  QWidget* page = routes_->currentWidget();
  if (!page || isInDialog(pressed)) return;
  const QList<AnchoredDropDown*> boxes = page->findChildren<AnchoredDropDown*>();
  for (const AnchoredDropDown* box : boxes) {
    if (holds(box->anchor(), pressed)) return;
  }
  for (AnchoredDropDown* box : boxes) {
    if (!holds(box, pressed)) box->closeList();
  }
}

void DropDownCloser::closeBeneath(QWidget* dialog) {
  AnchoredDropDown::closeListsIn(routes_);
  if (!dialogs_) return;
  for (QWidget* below : dialogs_->dialogs()) {
    if (below != dialog) AnchoredDropDown::closeListsIn(below);
  }
}

}  // namespace app
