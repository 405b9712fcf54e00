/*
 * Builds the fixed-size login dialog and wires its buttons. Both text fields are bound to text
 * controllers held by the login controller, so a press of the login button hands over no text of
 * its own. The close button and the two links act through the dialog host and the alert view model
 * of the sign-in context. The texts are translated once, during construction, so the language has
 * to be chosen before the dialog is made.
 */
#include "pages/login/view/LoginPage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

LoginPage::LoginPage(const SignInContext& context, QWidget* parent)
    : QFrame(parent),
      context_(context),
      close_(iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16})),
      email_(boundField(context.controller.loginEmailController, context.tr("Enter e-mail"))),
      password_(new PasswordField(context.controller.loginPasswordController, context.tr("Enter password"),
                                  context.controller.loginPasswordObscured)),
      login_(primaryButton(context.tr("Log In"))),
      forgot_(linkButton(context.tr("Forgot"), true)),
      register_(linkButton(context.tr("Register"), true)) {
  setObjectName(QStringLiteral("loginPage"));
  setFixedSize(kSize);
  // The selector names this frame because labels and the password box are QFrames too; a bare
  // QFrame rule would give them the white background and round corners as well.
  setStyleSheet(QStringLiteral("QFrame#loginPage { background: white; border-radius: 12px; }"));
  applyNoIdeographFilter(email_);
  applyNoIdeographFilter(password_->edit());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(32, 12, 12, 28);
  layout->setSpacing(0);
  layout->addWidget(close_, 0, Qt::AlignRight);

  // The room the content leaves is shared out between its groups, so the bottom row sits at
  // the bottom margin instead of above an empty band.
  auto* body = new QVBoxLayout;
  // The extra 20 on the right joins the outer margin of 12 to match the 32 on the left, leaving
  // the body 400 - 32 - 32 = 336 wide, while the close button stays 12 from the edge.
  body->setContentsMargins(0, 0, 20, 0);
  body->setSpacing(14);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(imageLabel(QStringLiteral("images/home_logo.png")));
  heading->addWidget(textLabel(context.tr("Welcome!"), 18, SignInStyle::kText, true), 1);
  body->addLayout(heading);
  body->addSpacing(4);
  body->addStretch(1);
  body->addWidget(email_);
  body->addWidget(password_);
  body->addSpacing(4);
  body->addStretch(1);
  body->addWidget(login_);
  body->addStretch(1);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(forgot_);
  bottom->addStretch(1);
  bottom->addWidget(textLabel(context.tr("Don't have an account?"), 10, SignInStyle::kGrey));
  bottom->addWidget(register_);
  body->addLayout(bottom);
  layout->addLayout(body, 1);

  // The click handlers read the member context_, not the constructor's argument, whose reference
  // may be gone by the time a button is pressed.
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  // The controller checks nothing; a successful reply closes this dialog.
  connect(login_, &QPushButton::clicked, this, [this] { context_.controller.login([] {}); });
  // Closed first, so the next dialog of the sign-in family may open.
  connect(forgot_, &QPushButton::clicked, this, [this] {
    context_.host.close(this);
    context_.alerts.showForgotPasswordPage();
  });
  connect(register_, &QPushButton::clicked, this, [this] {
    context_.host.close(this);
    context_.alerts.showRegisterPage();
  });
}

}  // namespace app
