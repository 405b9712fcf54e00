#pragma once
// No pop-up of the main window stays open where the user has moved on or cannot see it:
// Escape closes the open lists of the layer on top (the dialog on top, else the page shown
// with its account menu) before it does anything else, and with none open on the page it
// closes the page's dimmed panel on top (the port-forward list, the static details) as its
// close icon does; a press anywhere on the page shown closes its lists and the account menu
// where the press does not land in them, unless it lands on a drop-down's field or the account
// label, whose taps keep their own rules, or on a control that keeps the lists (Clear); Tab on
// the page closes them too; a dialog opening closes every list beneath it; the window losing
// the focus (to another program's window), minimised or hidden closes every list and the whole
// pop-up family. A dialog's lists follow the dialog's own rules for presses, and their flags
// outlive it: a dialog closed with a list open (by its close icon or its barrier) shows the
// list open again when it opens again.
#include <QObject>
#include <QPointer>

namespace app {

class DialogHost;
class HomePageController;
class HomeRouteStack;

class DropDownCloser : public QObject {
 public:
  // routes: the window's pages, one shown at a time (the owner); dialogs: those over them;
  // home: the pop-up family's flags.
  DropDownCloser(HomeRouteStack& routes, DialogHost& dialogs, HomePageController& home);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isInWindow(const QWidget* widget) const;
  bool isInDialog(const QWidget* widget) const;
  bool isOnAccountMenu(const QWidget* widget) const;
  // False when nothing closed.
  bool closeOnEscape();
  // The open lists of the page shown and its account menu.
  bool closeOnPage();
  bool closeAccountMenu();
  bool closeDimmedPanel();
  void closeOnPress(QWidget* pressed);
  void closeBeneath(QWidget* dialog);
  void closeEverything();

  HomeRouteStack& routes_;
  QPointer<DialogHost> dialogs_;
  HomePageController& home_;
  // The Escape that the shortcut check let us take: its key press is ours too.
  bool escapeTaken_ = false;
};

}  // namespace app
