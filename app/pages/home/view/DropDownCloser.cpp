/*
 * Closes open drop-down lists, the account menu and dimmed panels when the user turns elsewhere.
 * An application-wide event filter sorts what it sees: the window being left closes everything,
 * Tab closes what is open on the page, a press closes what lies outside it, and Escape closes the
 * topmost thing. A dialog that opens also closes the lists beneath it. Only an Escape that closed
 * something is consumed; other events go on to their widgets.
 */
#include "pages/home/view/DropDownCloser.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/DimmedPanelOverlay.h"
#include "pages/home/view/HomeRouteStack.h"
#include "pages/home/view/HomeTopBar.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"

namespace app {

namespace {

// isAncestorOf is false for the widget itself, hence the separate equality test.
bool holds(const QWidget* outer, const QWidget* inner) { return outer == inner || outer->isAncestorOf(inner); }

// The key itself: hiding a dialog also hands the focus on "by Tab".
bool isTabKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// Qt offers a key as ShortcutOverride before it sends the KeyPress, so one Escape can pass here
// twice.
bool isEscape(const QEvent* event) {
  const auto type = event->type();
  return (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) &&
         static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
}

// The user can no longer see the window's pop-ups where they stand, or has gone to another
// program's window: a list left open would be drawn there again on the way back.
bool leavesTheWindow(const QWidget* window, const QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
      return true;
    // This event also comes on maximising and restoring, which leave the pop-ups in view.
    case QEvent::WindowStateChange:
      return window->isMinimized();
    default:
      return false;
  }
}

}  // namespace

DropDownCloser::DropDownCloser(HomeRouteStack& routes, DialogHost& dialogs, HomePageController& home)
    : QObject(&routes), routes_(routes), dialogs_(&dialogs), home_(home) {
  // Installed on the application, since presses and keys go to whichever child widget is hit or
  // focused, not to the window.
  qApp->installEventFilter(this);
  connect(&dialogs, &DialogHost::opened, this, [this](QWidget* dialog) { closeBeneath(dialog); });
}

bool DropDownCloser::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  if (widget == routes_.window() && leavesTheWindow(widget, event)) {
    closeEverything();
    return false;
  }
  if (isTabKey(event)) {
    // Tab leaves the field: a list would no longer answer what is typed where the focus goes.
    if (isInWindow(widget) && !isInDialog(widget)) closeOnPage();
    return false;
  }
  const bool escape = isEscape(event);
  if (!escape && event->type() != QEvent::MouseButtonPress) return false;
  // Other top-level windows, such as separate menus, handle their own keys and presses.
  if (!isInWindow(widget)) return false;
  if (!escape) {
    closeOnPress(widget);
    return false;
  }
  // The KeyPress of an Escape already used at its ShortcutOverride is swallowed once, and the flag
  // is reset. Without this, one keystroke would close a list and then the dialog under it.
  if (event->type() == QEvent::KeyPress && std::exchange(escapeTaken_, false)) return true;
  // Taken before the dialog host's Escape, which would close the dialog under an open list.
  if (!closeOnEscape()) return false;
  // Set only in the override stage; if the KeyPress itself did the closing, no second event is due
  // and the next Escape must count.
  escapeTaken_ = event->type() == QEvent::ShortcutOverride;
  event->accept();
  return true;
}

bool DropDownCloser::isInWindow(const QWidget* widget) const { return widget->window() == routes_.window(); }

bool DropDownCloser::isInDialog(const QWidget* widget) const {
  if (!dialogs_) return false;
  const auto dialogs = dialogs_->dialogs();
  return std::any_of(dialogs.begin(), dialogs.end(), [widget](const QWidget* dialog) { return holds(dialog, widget); });
}

bool DropDownCloser::isOnAccountMenu(const QWidget* widget) const {
  const HomePage* page = routes_.homePage();
  if (!page) return false;
  const QWidget* card = page->layer(HomePage::Layer::personalCenter);
  return (card && holds(card, widget)) || holds(page->topBar()->accountLabel(), widget);
}

bool DropDownCloser::closeOnEscape() {
  // With a dialog open, Escape reaches only the lists in the top one. If none was open there the
  // result is false, and the key goes on to close the dialog.
  if (QWidget* dialog = dialogs_ ? dialogs_->top() : nullptr) return AnchoredDropDown::closeListsIn(dialog);
  return closeOnPage() || closeDimmedPanel();
}

bool DropDownCloser::closeOnPage() {
  // Both calls run before the results are joined; a direct || would skip the lists whenever the
  // menu had been open.
  const bool menuClosed = closeAccountMenu();
  const bool listClosed = AnchoredDropDown::closeListsIn(routes_.currentWidget());
  return menuClosed || listClosed;
}

bool DropDownCloser::closeAccountMenu() {
  // The result tells whether the menu was open, which decides if Escape counts as used.
  if (!home_.showPersonalCenter()) return false;
  home_.showPersonalCenter.set(false);
  return true;
}

bool DropDownCloser::closeDimmedPanel() {
  QWidget* page = routes_.currentWidget();
  if (!page) return false;
  const QObjectList& layers = page->children();
  // Children are kept in stacking order: the last shown one lies on top.
  for (auto at = layers.rbegin(); at != layers.rend(); ++at) {
    auto* panel = dynamic_cast<DimmedPanelOverlay*>(*at);
    // A panel without a title bar has no close icon and is passed over.
    if (!panel || !panel->isVisible() || !panel->closeIcon()) continue;
    // Clicking the icon takes the panel's own way of closing, so whatever is connected to it still
    // runs.
    panel->closeIcon()->click();
    return true;
  }
  return false;
}

void DropDownCloser::closeOnPress(QWidget* pressed) {
  QWidget* page = routes_.currentWidget();
  if (!page || isInDialog(pressed) || AnchoredDropDown::keepsLists(pressed)) return;
  const QList<AnchoredDropDown*> boxes = page->findChildren<AnchoredDropDown*>();
  for (const AnchoredDropDown* box : boxes) {
    // A press on any anchor ends the handling here, before the account menu or any list is
    // touched.
    if (holds(box->anchor(), pressed)) return;
  }
  if (!isOnAccountMenu(pressed)) closeAccountMenu();
  for (AnchoredDropDown* box : boxes) {
    // The list that was pressed stays open, so its choice can be made; the others close.
    if (!holds(box, pressed)) box->closeList();
  }
}

void DropDownCloser::closeBeneath(QWidget* dialog) {
  AnchoredDropDown::closeListsIn(&routes_);
  if (!dialogs_) return;
  // The new dialog may already be in the host's list, so it is skipped and keeps its own lists.
  for (QWidget* below : dialogs_->dialogs()) {
    if (below != dialog) AnchoredDropDown::closeListsIn(below);
  }
}

void DropDownCloser::closeEverything() {
  home_.closeAllPopupView();
  // Starts from the window, not the current page, so lists in other parts of it close too.
  AnchoredDropDown::closeListsIn(routes_.window());
}

}  // namespace app
