#pragma once
// The text of a drop-down field: the filter value, typed or chosen. While the customer types
// into it, it scrolls as any text field does; a value chosen or set (and a read-only field's,
// always) that is longer than the line (a region or an ISP name of the service, a type in a
// long language) reads from its start and ends in an ellipsis, the whole value in its tool
// tip, whether or not the field still has the focus of the tap that opened its list.
#include <QLineEdit>

namespace app {

class DropDownValueEdit : public QLineEdit {
 public:
  explicit DropDownValueEdit(QWidget* parent = nullptr);

  // True while the value shows cut with an ellipsis.
  bool elides() const;
  // A value from outside the field (a choice, Clear): it is no longer the customer's typing.
  void showValue(const QString& value);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showWholeValueInTip();
};

}  // namespace app
