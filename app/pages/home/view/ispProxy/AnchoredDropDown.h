#pragma once
// What every drop-down of the main window does as a box: it is a raised child of the screen
// (page) that holds its field (anchor), shown just below the field, as wide as it (or as its
// content needs, kept inside the screen), while its open flag is on, and it follows the field
// when the screen moves or resizes. It is not a
// pop-up window, so the home controller's exclusive pop-up family opens and closes it.
#include <QFrame>

#include "common/Observable.h"

namespace app {

class AnchoredDropDown : public QFrame {
  // Found by type (findChildren), which without its own meta-object would match any frame.
  Q_OBJECT

 public:
  // Between the field's lower edge and the box.
  static constexpr int kGap = 3;

  // Below the anchor wherever the anchor now stands in the page.
  void place();
  // The field the box belongs to.
  QWidget* anchor() const { return anchor_; }
  bool isOpen() const { return open_ && (*open_)(); }
  // Clears the open flag, as a choice in the list does.
  void closeList();
  // Closes every open box within scope (scope included): the page it stands on is left.
  // True when one was open.
  static bool closeListsIn(QWidget* scope);
  // A press on that control leaves every list as it stands (the filter bar's Clear), where
  // a press elsewhere closes them.
  static void keepListsOnPress(QWidget* control);
  static bool keepsLists(const QWidget* pressed);

 protected:
  AnchoredDropDown(QWidget* page, QWidget* anchor);
  // Called last by the constructor of each kind: from then on the box shows while open is on.
  void followOpenFlag(Observable<bool>& open);
  virtual int boxHeight() const = 0;
  // The width the content needs; the box is never narrower than its field.
  virtual int contentWidth() const { return 0; }
  // Just before the box shows.
  virtual void aboutToShow() {}

  bool eventFilter(QObject* watched, QEvent* event) override;
  // A press inside the box is the box's own; it must not reach the page, which closes pop-ups.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showOpen(bool open);

  QWidget* page_;
  QWidget* anchor_;
  Observable<bool>* open_ = nullptr;
};

}  // namespace app
