/*
 * Declares the card with its measures and gives outside code, such as tests, access to its field
 * and buttons.
 */
#pragma once
// The redeem-code dialog: one field, sent as typed by "Exchange".
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeCdkView : public QFrame {
 public:
  static constexpr QSize kSize{392, 208};
  static constexpr int kFieldWidth = 310;
  static constexpr int kSideMargin = 41;

  explicit HomeCdkView(const HomeViewContext& context, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  QPushButton* exchangeButton() const { return exchange_; }
  QPushButton* closeButton() const { return close_; }

 private:
  // Held as a copy, because the click handlers use it long after the constructor has returned.
  HomeViewContext context_;
  QPushButton* close_;
  QLineEdit* field_;
  QPushButton* exchange_;
};

}  // namespace app
