/*
 * Makes the three buttons as children of the bar and wires them to the controllers. The caller
 * still has to put the returned layout into the bar. Two of the handlers go through one shared
 * sign-in test and stop there when it fails, while the refresh handler calls the given function
 * directly.
 */
#include "pages/home/view/HomeProxyListActions.h"

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeProxyListActions HomeProxyListActions::build(const HomeViewContext& context, QWidget* bar, bool filledPortForwardList,
                                                 std::function<void()> refresh) {
  HomeProxyListActions actions{};
  if (filledPortForwardList) {
    actions.portForwardList = primaryButton(context.tr("Port Forward List"), bar);
    actions.portForwardList->setFixedHeight(kButtonSize.height());
  } else {
    actions.portForwardList = secondaryButton(context.tr("Port Forward List"), kButtonSize);
  }
  actions.fingerprint = secondaryButton(context.tr("Set up fingerprint browser"), kButtonSize);
  // The minimum and maximum set here replace a fixed width, so the button starts at 200 and can
  // grow with its text; the padding keeps the text off the border.
  actions.fingerprint->setMinimumWidth(kFingerprintMinWidth);
  actions.fingerprint->setMaximumWidth(QWIDGETSIZE_MAX);
  actions.fingerprint->setStyleSheet(actions.fingerprint->styleSheet() + QStringLiteral("QPushButton { padding: 0 14px; }"));
  actions.refresh = secondaryButton(context.tr("Refresh"), kButtonSize);
  for (QPushButton* button : {actions.portForwardList, actions.fingerprint, actions.refresh}) {
    // A layout that is not yet installed gives its widgets no parent, so the bar is made their
    // owner here.
    button->setParent(bar);
    // Appended after the existing rules, because at equal specificity the later rule wins. It
    // comes before fitToText so that the text already has its final size.
    button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { font-size: 10pt; }"));
  }
  fitToText(actions.portForwardList, kButtonSize.width());
  fitToText(actions.refresh, kButtonSize.width());
  actions.buttons = new QHBoxLayout;
  actions.buttons->setSpacing(kButtonGap);
  for (QPushButton* button : {actions.portForwardList, actions.fingerprint, actions.refresh}) actions.buttons->addWidget(button);

  HomePageController& home = context.home;
  LoginPageController& login = context.login;
  AlertViewModel& alerts = context.alerts;
  // Signed out: the login dialog instead.
  auto signedIn = [&login, &alerts] {
    if (login.isLogin()) return true;
    alerts.showLoginPage();
    return false;
  };
  QObject::connect(actions.portForwardList, &QPushButton::clicked, bar, [signedIn, &home] {
    if (!signedIn()) return;
    home.showPortForwardList.set(true);
    home.closeAllPopupView();
  });
  QObject::connect(actions.fingerprint, &QPushButton::clicked, bar, [signedIn, &home] {
    if (!signedIn()) return;
    home.fingerprintBrowserViewModel.showFingerprintBrowserList();
    home.closeAllPopupView();
  });
  // Called without a test, so refresh must not be empty: calling an empty std::function throws.
  QObject::connect(actions.refresh, &QPushButton::clicked, bar, [refresh = std::move(refresh)] { refresh(); });
  return actions;
}

}  // namespace app
