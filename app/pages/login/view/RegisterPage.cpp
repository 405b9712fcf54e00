/*
 * Lays out the registration form inside the box of the full-layer page and connects it to the
 * login controller. Typing in the new-password row updates the rules held by the base class, and
 * the row and the rule panel both display them. Signing up goes to the controller whatever the
 * rules say, and the dialog closes when the controller calls back.
 */
#include "pages/login/view/RegisterPage.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/SignInForm.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

RegisterPage::RegisterPage(const SignInContext& context, QWidget* parent) : FullLayerPage(context, kBoxSize, parent) {
  auto& controller = context.controller;
  SignInForm form(box());
  email_ = boundField(controller.registerEmailController, QStringLiteral("name@example.com"));
  password_ = new NewPasswordRow(controller.registerPasswordController, context.tr("Minimum 6 characters"), rules_);
  confirm_ = new PasswordField(controller.registerConfirmController, context.tr("Enter again"), rules_.confirmObscured);
  invite_ = boundField(controller.registerInviteController, context.tr("Enter the invitation code"));
  signUp_ = primaryButton(context.tr("Sign up"));
  login_ = linkButton(context.tr("Log In"), false);
  applyNoIdeographFilter(email_);
  // The confirmation gets the same filter that NewPasswordRow puts on its own edit, so both boxes
  // accept the same characters and can be made to match.
  applyPasswordFilter(confirm_->edit());
  applyNoIdeographFilter(invite_);

  form.addTitle(context.tr("Sign up"));
  form.addLabel(context.tr("Email"), true);
  form.addField(email_);
  form.addLabel(context.tr("Password"), true);
  form.addFieldWithMark(password_);
  form.addLabel(context.tr("Confirm password"), true);
  form.addField(confirm_);
  form.addLabel(context.tr("Invitation code "), false, context.tr("(Optional)"));
  form.addField(invite_);
  form.addButton(signUp_);
  form.addFooter(context.tr("Already have an account? "), login_);
  connect(form.closeButton(), &QPushButton::clicked, this, [this] { closeDialog(); });

  // A child of the page and not of the box, because it lies beside the box and a child widget is
  // clipped to its parent.
  panel_ = new PasswordRulePanel(rules_, context, this);
  watchWhileAlive<bool>(panel_, rules_.passwordFocused, [this](const bool& focused) { panel_->setVisible(focused); });

  // The rules colour the panel and the border only; the service decides.
  connect(signUp_, &QPushButton::clicked, this, [this] {
    // The callback may run after the user has closed the dialog. QPointer turns null when the page
    // is destroyed, so a late reply then does nothing.
    context_.controller.registerAccount([page = QPointer<RegisterPage>(this)] {
      if (page) page->closeDialog();
    });
  });
  connect(login_, &QPushButton::clicked, this, [this] {
    // Closed before the login opens, in the same order as the links of the login dialog.
    closeDialog();
    context_.alerts.showLoginPage();
  });
}

// The panel overlaps the box's right edge by one pixel so that no gap shows: for a box 420 wide it
// starts 419 to the right of the box's origin and 138 below it.
void RegisterPage::placeBesideBox() { panel_->move(boxOrigin() + QPoint(box()->width() - 1, kRulePanelTop)); }

}  // namespace app
