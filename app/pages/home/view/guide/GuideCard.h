#pragma once
// The white card of the first-run guides, with 10-point corners: the title "Tip" over the
// guide's text, and its one button on the right.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class GuideCard : public QFrame {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kRadius = 10;

  GuideCard(const HomeViewContext& context, const char* textKey, const char* buttonKey, QWidget* parent);

  QLabel* text() const { return text_; }
  QPushButton* button() const { return button_; }

 private:
  QLabel* text_;
  QPushButton* button_;
};

}  // namespace app
