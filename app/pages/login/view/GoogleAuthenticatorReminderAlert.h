#pragma once
// The safety reminder after a sign-in without a second step: it offers the account page that
// turns 2-step verification on, and a way never to be reminded again.
#include <QFrame>
#include <QPushButton>

#include <functional>

#include "pages/login/view/SignInContext.h"

namespace app {

class GoogleAuthenticatorReminderAlert : public QFrame {
 public:
  static constexpr int kWidth = 460;

  // neverRemind stores the preference; setUp opens the account's verification page, after the
  // alert has closed.
  GoogleAuthenticatorReminderAlert(const SignInContext& context, std::function<void()> neverRemind,
                                   std::function<void()> setUp, QWidget* parent = nullptr);

  QPushButton* dontRemindLink() const { return dontRemind_; }
  QPushButton* setUpButton() const { return setUp_; }
  QPushButton* closeButton() const { return close_; }

 private:
  void closeAlert();

  SignInContext context_;
  QPushButton* close_;
  QPushButton* dontRemind_;
  QPushButton* setUp_;
};

}  // namespace app
