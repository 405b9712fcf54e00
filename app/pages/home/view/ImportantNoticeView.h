#pragma once
// The card of an unread important notice in the window's top right corner: its title, a
// link to the message centre and a cross that marks it read.
#include <QFrame>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class ImportantNoticeView : public QFrame {
 public:
  static constexpr int kWidth = 300;
  static constexpr int kTop = 40;
  static constexpr int kRight = 80;
  static constexpr int kRadius = 10;

  explicit ImportantNoticeView(const HomeViewContext& context, QWidget* parent = nullptr);

  QPushButton* closeButton() const { return close_; }
  QPushButton* viewLink() const { return view_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  HomeViewContext context_;
  QPushButton* close_;
  QPushButton* view_;
};

}  // namespace app
