#pragma once
// The text of a drop-down field: the filter value, typed or chosen. While the field is being
// edited it scrolls as any text field does; otherwise a value longer than the line (a region
// or an ISP name of the service) reads from its start and ends in an ellipsis, the whole value
// in its tool tip.
#include <QLineEdit>

namespace app {

class DropDownValueEdit : public QLineEdit {
 public:
  explicit DropDownValueEdit(QWidget* parent = nullptr);

  // True while the value shows cut with an ellipsis.
  bool elides() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showWholeValueInTip();
};

}  // namespace app
