#pragma once
// The six-cell code input: each typed digit fills the next cell, backspace empties the last
// filled one, a paste fills from the digits it holds, and filling the sixth cell reports the
// whole code. Only digits are taken.
#include <QWidget>

#include "pages/login/controller/TextFieldController.h"

namespace app {

class CodeInput : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCells = 6;
  static constexpr int kCellSize = 50;
  static constexpr int kGap = 12;

  // code must outlive the input (the dialog owns both).
  explicit CodeInput(TextFieldController& code, QWidget* parent = nullptr);

  QSize sizeHint() const override;

 signals:
  void completed(const QString& code);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void append(const QString& typed);
  void removeLast();
  QRect cellRect(int index) const;

  TextFieldController& code_;
};

}  // namespace app
