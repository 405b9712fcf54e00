#pragma once
// The account card that drops down from the top bar: who is signed in, "Recharge", "Get Free
// IPs" (the card stays open), the message centre with the unread dot, feedback, the help
// centre, the language dialog, the update check and signing in or out. Every row but "Get
// Free IPs" closes the card first.
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

// One row of the card: an optional icon and the text; blue on a light band under the pointer.
class PersonalCenterRow : public QWidget {
 public:
  PersonalCenterRow(const QString& text, const QString& icon, std::function<void()> onClick);

  QLabel* text() const { return text_; }
  // The red dot after the text (the "Notify" row's).
  QWidget* addDot();
  bool isHovered() const { return hovered_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void redraw();

  QLabel* text_;
  std::function<void()> onClick_;
  bool hovered_ = false;
};

class HomePersonalCenterView : public QFrame {
 public:
  // The card's width unless a longer text of the chosen language needs more.
  static constexpr int kWidth = 150;

  explicit HomePersonalCenterView(const HomeViewContext& context, QWidget* parent = nullptr);

  QLabel* idLabel() const { return id_; }
  QPushButton* rechargeLink() const { return recharge_; }
  QPushButton* freeIpsLink() const { return freeIps_; }
  PersonalCenterRow* notifyRow() const { return notify_; }
  bool showsUnreadDot() const { return !dot_->isHidden(); }
  PersonalCenterRow* feedbackRow() const { return feedback_; }
  PersonalCenterRow* helpCenterRow() const { return helpCenter_; }
  PersonalCenterRow* languageRow() const { return language_; }
  PersonalCenterRow* updateRow() const { return update_; }
  PersonalCenterRow* loginRow() const { return login_; }

 protected:
  // A press on the card's own background must not reach the window, which would close it.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* buildHeader();
  void showAccount();
  // Turns the card off, then runs the row's action.
  std::function<void()> closingFirst(std::function<void()> action);
  void fitWidth();

  HomeViewContext context_;
  QLabel* id_;
  QPushButton* recharge_;
  QPushButton* freeIps_;
  PersonalCenterRow* notify_;
  QWidget* dot_;
  PersonalCenterRow* feedback_;
  PersonalCenterRow* helpCenter_;
  PersonalCenterRow* language_;
  PersonalCenterRow* update_;
  PersonalCenterRow* login_;
};

}  // namespace app
