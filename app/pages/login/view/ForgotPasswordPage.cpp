/*
 * Builds the password-reset dialog and connects it to the controller from the sign-in context. The
 * constructor creates the fields over the controller's texts, lays them out through SignInForm and
 * then connects the buttons. Confirm starts the reset, whose callback closes the page and shows
 * the login page; the back link does both at once without a reset.
 */
#include "pages/login/view/ForgotPasswordPage.h"

#include <QHBoxLayout>
#include <QPointer>

#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/SignInForm.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

ForgotPasswordPage::ForgotPasswordPage(const SignInContext& context, QWidget* parent)
    : FullLayerPage(context, kBoxSize, parent) {
  auto& controller = context.controller;
  SignInForm form(box());
  email_ = boundField(controller.forgotEmailController, QStringLiteral("name@example.com"));
  code_ = boundField(controller.forgotCodeController, context.tr("Verification Code"));
  codeButton_ = linkButton(QString(), false);
  password_ = new NewPasswordRow(controller.forgotPasswordController, context.tr("Minimum 6 characters"), rules_);
  confirm_ = new PasswordField(controller.forgotConfirmController, context.tr("Enter again"), rules_.confirmObscured);
  confirmButton_ = primaryButton(context.tr("Confirm"));
  back_ = linkButton(context.tr("Back to Log in"), false);
  applyNoIdeographFilter(email_);
  applyCodeFilter(code_);
  applyPasswordFilter(confirm_->edit());

  form.addTitle(context.tr("Forgot your password?"), context.tr("We'll email you a link to reset your password."));
  form.addLabel(context.tr("Email"));
  form.addField(email_);
  form.addLabel(context.tr("Code"));
  form.addField(codeRow());
  form.addLabel(context.tr("Password"));
  form.addFieldWithMark(password_);
  form.addLabel(context.tr("Confirm password"));
  form.addField(confirm_);
  form.addButton(confirmButton_);
  form.addFooter({}, back_);
  connect(form.closeButton(), &QPushButton::clicked, this, [this] { closeDialog(); });

  // The panel is a child of the page and not of the box, since it stands beside the box and would
  // be clipped inside it. It must exist before the next line, whose callback uses panel_.
  panel_ = new PasswordRulePanel(rules_, context, this);
  watchWhileAlive<bool>(panel_, rules_.passwordFocused, [this](const bool& focused) { panel_->setVisible(focused); });

  connect(confirmButton_, &QPushButton::clicked, this, [this] {
    // The callback may run after the page is gone. QPointer is null by then, so closing is
    // skipped, and alerts is captured separately because it could not be reached through a deleted
    // page. The login page is shown in either case.
    context_.controller.forgotPassword([page = QPointer<ForgotPasswordPage>(this), alerts = &context_.alerts] {
      if (page) page->closeDialog();
      alerts->showLoginPage();
    });
  });
  connect(back_, &QPushButton::clicked, this, [this] { backToLogin(); });
}

// Needs code_ and codeButton_ to exist already, as it moves both into the new frame. The frame is
// returned without a parent and the constructor passes it to the form.
QWidget* ForgotPasswordPage::codeRow() {
  // The code field and its button share one box; the button only counts down while waiting.
  auto* row = new QFrame;
  row->setObjectName(QStringLiteral("codeBox"));
  row->setFixedHeight(44);
  row->setStyleSheet(QStringLiteral("QFrame#codeBox { %1 }").arg(fieldBoxStyle()));
  code_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 11pt; }"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 0, 12, 0);
  code_->setParent(row);
  codeButton_->setParent(row);
  // The stretch gives the field all the width the button leaves, so the field gives way when the
  // button's text grows.
  layout->addWidget(code_, 1);
  layout->addWidget(codeButton_);
  watchWhileAlive<QString>(codeButton_, context_.controller.forgotCodeText,
                           [this](const QString& text) { codeButton_->setText(text); });
  connect(codeButton_, &QPushButton::clicked, this, [this] {
    // Nothing here disables the button, so this check is what drops a click while
    // canSendForgotCode is false.
    if (context_.controller.canSendForgotCode) context_.controller.sendCode();
  });
  return row;
}

void ForgotPasswordPage::backToLogin() {
  closeDialog();
  context_.alerts.showLoginPage();
}

// The panel overlaps the box's right edge by one pixel. For a box 420 wide its left edge is 419 to
// the right of the box's origin, and its top is 245 below.
void ForgotPasswordPage::placeBesideBox() {
  panel_->move(boxOrigin() + QPoint(box()->width() - 1, kRulePanelTop));
}

}  // namespace app
