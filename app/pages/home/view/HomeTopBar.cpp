/*
 * Lays out the top bar and keeps it in step with the controllers. A click on a tab only changes
 * the controller's homeType; the watch on that value then redraws the tabs, so a mode changed
 * elsewhere shows up the same way. The login model decides whether the second tab is visible and
 * whether the redeem-code dialog may open. The account label redraws itself from the login state
 * and the personal centre's state.
 */
#include "pages/home/view/HomeTopBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

constexpr int kUnderlineWidth = 76;

QString topBarTabStyle(bool selected) {
  return QStringLiteral("color: %1; font-size: 13pt; %2")
      .arg(QLatin1String(selected ? HomeStyle::kText : HomeStyle::kGrey),
           selected ? QStringLiteral("font-weight: 600;") : QString());
}

}  // namespace

HomeTypeTab::HomeTypeTab(const QString& text, QWidget* parent)
    : QWidget(parent), text_(new QLabel(text)), underline_(app::imageLabel(QStringLiteral("images/home_type_select_line.png"))) {
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 10, 0, 0);
  column->setSpacing(6);
  text_->setAlignment(Qt::AlignCenter);
  column->addWidget(text_, 0, Qt::AlignHCenter);
  column->addWidget(underline_, 0, Qt::AlignHCenter);
  column->addStretch();
  setMinimumWidth(kUnderlineWidth);
  // Gives the tab its style and the underline's reserved room before the first layout.
  setSelected(false);
}

void HomeTypeTab::setSelected(bool selected) {
  selected_ = selected;
  text_->setStyleSheet(topBarTabStyle(selected));
  // The underline keeps its room when hidden, so the text does not move.
  auto policy = underline_->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  underline_->setSizePolicy(policy);
  underline_->setVisible(selected);
}

void HomeTypeTab::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from being passed on to the bar behind the tab.
  event->accept();
  emit clicked();
}

HomeAccountLabel::HomeAccountLabel(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), text_(new QLabel), arrow_(new QLabel) {
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  row->addWidget(text_);
  row->addWidget(arrow_);
  // redraw() reads all three values, so each one needs its own watch; the user name, for example,
  // can change while isLogin stays true.
  watchWhileAlive<bool>(this, context.home.showPersonalCenter, [this](bool) { redraw(); });
  watchWhileAlive<bool>(this, context.login.isLogin, [this](bool) { redraw(); });
  watchWhileAlive<LoginModel>(this, context.login.loginModel, [this](const LoginModel&) { redraw(); });
}

void HomeAccountLabel::redraw() {
  const bool open = context_.home.showPersonalCenter();
  const auto& info = context_.login.loginModel().info;
  // Signed in but without user info, the label is empty and does not fall back to "Log In".
  text_->setText(context_.login.isLogin() ? QString::fromStdString(info ? info->username : std::string())
                                          : context_.tr("Log In"));
  text_->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;")
                           .arg(QLatin1String(open ? HomeStyle::kBlue : HomeStyle::kGrey)));
  const QPixmap arrow = AppImages::pixmap(open ? QStringLiteral("images/up_blue.png") : QStringLiteral("images/down_gray.png"));
  arrow_->setPixmap(arrow);
  // The label takes the size of the picture, so the row fits whichever arrow is shown.
  arrow_->setFixedSize(arrow.size());
}

void HomeAccountLabel::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  context_.home.showPersonalCenterView();
}

void HomeAccountLabel::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The personal centre opens in either case, so a press works even if the pointer never left the
  // label since it was last closed. The login dialog comes after it.
  context_.home.showPersonalCenterView();
  if (!context_.login.isLogin()) context_.alerts.showLoginPage();
}

HomeTopBar::HomeTopBar(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      account_(new HomeAccountLabel(context)),
      cdk_(new HoverIconButton(QStringLiteral("images/cdk_nor.png"), {24, 24}, context.home.isCdkHover)) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("homeTopBar"));
  setStyleSheet(QStringLiteral("QWidget#homeTopBar { background: white; }"));
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kTabsLeft, 0, kRightMargin, 0);
  row->setSpacing(kTabSpacing);
  const char* names[] = {"ISP Proxy", "Long-term Proxy", "Settings"};
  for (int type = 1; type <= 3; ++type) {
    auto* tab = new HomeTypeTab(context.tr(names[type - 1]));
    // Modes count from 1 and the array from 0, so "Settings", mode 3, is stored at index 2, where
    // tab(3) finds it.
    tabs_[static_cast<std::size_t>(type - 1)] = tab;
    row->addWidget(tab);
    // type is captured by value; a reference would refer to the loop variable after the loop had
    // ended.
    connect(tab, &HomeTypeTab::clicked, this, [this, type] { selectMode(type); });
  }
  row->addStretch();
  auto* right = new QHBoxLayout;
  right->setSpacing(kCdkGap);
  right->addWidget(account_);
  right->addWidget(cdk_);
  row->addLayout(right);

  connect(cdk_, &QPushButton::clicked, this, [this] {
    // The account is checked at the click, so a change of user needs no new connection. A child
    // account never reaches the dialog, even when there is no toaster to say why.
    if (isChildAccount()) {
      if (context_.toaster) context_.toaster->showToast(ToastKind::info, context_.tr("No exchange support"));
      return;
    }
    context_.alerts.showCdkViewAlert();
  });
  // showTabs() dereferences all three tabs, so the watches are set up only after the loop has
  // filled the array.
  watchWhileAlive<int>(this, context.home.homeType, [this](int) { showTabs(); });
  watchWhileAlive<LoginModel>(this, context.login.loginModel, [this](const LoginModel&) { showTabs(); });
}

void HomeTopBar::selectMode(int homeType) {
  // The mode is set before the balance is handled, and the tabs are redrawn by the watch on
  // homeType. Choosing mode 2 again repeats the balance call, as nothing here compares it with the
  // current mode.
  context_.home.homeType.set(homeType);
  if (homeType == 2) context_.home.handleTransferGlobalBalance();
}

// A login model without the field counts as a main account, as does any value other than 1.
bool HomeTopBar::isChildAccount() const { return context_.login.loginModel().is_child.value_or(0) == 1; }

void HomeTopBar::showTabs() {
  for (int type = 1; type <= 3; ++type) tab(type)->setSelected(context_.home.homeType() == type);
  // Visibility is worked out again on each call, so the tab comes back when a main account signs
  // in.
  tab(2)->setVisible(!isChildAccount());
}

}  // namespace app
