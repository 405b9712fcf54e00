#pragma once
// No drop-down of the main window stays open where the user has moved on: Escape closes the
// open lists of the layer on top (the dialog on top, else the page shown) before it does
// anything else; a press anywhere on the page shown closes its lists that the press does not
// land in, unless it lands on a drop-down's field, whose taps and arrow keep their own rules;
// a dialog opening closes every list beneath it. A dialog's lists follow the dialog's own
// rules for presses, and their flags outlive it: a dialog closed with a list open (by its
// close icon or its barrier) shows the list open again when it opens again.
#include <QObject>
#include <QPointer>

class QStackedWidget;

namespace app {

class DialogHost;

class DropDownCloser : public QObject {
 public:
  // routes: the window's pages, one shown at a time (the owner); dialogs: those over them.
  DropDownCloser(QStackedWidget* routes, DialogHost& dialogs);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool isInWindow(const QWidget* widget) const;
  bool isInDialog(const QWidget* widget) const;
  QWidget* topLayer() const;
  // False when no list of the layer on top was open.
  bool closeOnEscape();
  void closeOnPress(QWidget* pressed);
  void closeBeneath(QWidget* dialog);

  QStackedWidget* routes_;
  QPointer<DialogHost> dialogs_;
};

}  // namespace app
