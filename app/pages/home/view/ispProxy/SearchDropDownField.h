#pragma once
// The combined text-and-drop-down field of the filters: a one-line input whose text is the
// filter value itself (typed or chosen; unless the customer is typing it, a value longer than
// the field ends in an ellipsis), with an arrow at its right end. A tap into the field
// while its drop-down is closed opens it through the owner's show operation, which closes the
// rest of the pop-up family; a tap on the arrow only flips this drop-down's own flag. The
// arrow points up while the drop-down is open, and is blue while the pointer is over it.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

class DropDownValueEdit;

class SearchDropDownField : public QFrame {
 public:
  static constexpr int kHeight = 30;
  static constexpr QSize kArrowSize{12, 12};
  // A field is as wide as it is made; where its row lacks the room for the longer labels of
  // some languages, it narrows down to this rather than push its neighbours over each other.
  static constexpr int kNarrowest = 110;

  struct Binding {
    Observable<std::string>& text;
    Observable<bool>& open;
    Observable<bool>& arrowHover;
    // Each edit the user makes, with the new text; without it the text is read-only.
    std::function<void(const std::string&)> typed;
    // A tap into the field while the drop-down is closed.
    std::function<void()> opened;
  };

  SearchDropDownField(int width, const QString& hint, Binding binding, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {widest_, kHeight}; }
  QSize minimumSizeHint() const override { return {std::min(widest_, kNarrowest), kHeight}; }

  // Widens the field, never narrows it, to show each of texts whole: the fixed choices of its
  // drop-down as the language shown words them.
  void fitTexts(const QStringList& texts);

  QLineEdit* edit() const;
  QLabel* arrow() const { return arrow_; }
  // The arrow's picture now: "images/up_blue.png" and its siblings.
  const QString& arrowImage() const { return arrowImage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void showArrow();

  int widest_;
  Binding binding_;
  DropDownValueEdit* edit_;
  // While the field hands the customer's typing to its text, that text is not a value set from
  // outside.
  bool passingTyped_ = false;
  QLabel* arrow_;
  QString arrowImage_;
};

}  // namespace app
