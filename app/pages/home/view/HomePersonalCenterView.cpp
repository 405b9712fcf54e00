/*
 * Builds the account card and keeps its texts in step with the login state. The constructor makes
 * the header, measures the two links to settle the width, then makes the rows and only at the end
 * registers the watches, because their callback showAccount writes to the labels, the dot and the
 * login row. A click travels from a row's release handler into the function the row was given,
 * which closingFirst has wrapped around the real action. Addresses and the login state are read at
 * the click, so a card built before a sign-in still uses the current values.
 */
#include "pages/home/view/HomePersonalCenterView.h"

#include <algorithm>

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

// These widths feed the sums in fitWidth and showAccount, while the layout takes the real size
// from the images. A picture of another width needs its number changed here too, or the name is
// cut at the wrong place.
constexpr int kInset = 14;
constexpr int kAvatarWidth = 36;
constexpr int kAvatarGap = 8;
constexpr int kGiftWidth = 16;
constexpr int kGiftGap = 6;
constexpr double kLinkPoints = 10;
constexpr const char* kLightRed = "#FF8A80";

QString freeIpsStyle(const char* color, double pointSize) {
  return QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1;"
                        " font-size: %2pt; text-decoration: underline; text-align: left; }")
      .arg(QLatin1String(color))
      .arg(pointSize);
}

// The signed-in user's name; "--" signed out or without an account record.
QString shownUser(const LoginPageController& login) {
  // The account record is optional and its name may be empty, so both are tested before the name
  // is read.
  const auto& info = login.loginModel().info;
  if (!login.isLogin() || !info || info->username.empty()) return QStringLiteral("--");
  return QString::fromStdString(info->username);
}

}  // namespace

// ---- PersonalCenterRow ----

PersonalCenterRow::PersonalCenterRow(const QString& text, const QString& icon, std::function<void()> onClick)
    : text_(new QLabel(text)), onClick_(std::move(onClick)) {
  setFixedHeight(36);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInset, 0, kInset, 0);
  row->setSpacing(6);
  if (!icon.isEmpty()) row->addWidget(imageLabel(icon));
  row->addWidget(text_);
  row->addStretch();
  redraw();
}

// Returns the dot so that the caller can show and hide it. The cast holds because the constructor
// installs a QHBoxLayout and nothing here replaces it.
QWidget* PersonalCenterRow::addDot() {
  auto* dot = new QWidget;
  dot->setFixedSize(6, 6);
  dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(QLatin1String(HomeStyle::kRed)));
  auto* row = static_cast<QHBoxLayout*>(layout());
  // Placed relative to the text, since an icon shifts the positions: without one the text is at 0
  // and the dot goes to 1, with one they are 1 and 2. The stretch stays behind both.
  row->insertWidget(row->indexOf(text_) + 1, dot, 0, Qt::AlignVCenter);
  return dot;
}

void PersonalCenterRow::redraw() {
  setStyleSheet(hovered_ ? QStringLiteral("PersonalCenterRow { background: %1; }").arg(QLatin1String(HomeStyle::kBand))
                         : QStringLiteral("PersonalCenterRow { background: transparent; }"));
  text_->setStyleSheet(QStringLiteral("color: %1; font-size: 10pt; background: transparent;")
                           .arg(QLatin1String(hovered_ ? HomeStyle::kBlue : HomeStyle::kText)));
}

void PersonalCenterRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  hovered_ = true;
  redraw();
}

void PersonalCenterRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  redraw();
}

// QWidget ignores a press by default, which would pass it to the parent. Accepting it keeps the
// press with this row, so the release arrives here as well.
void PersonalCenterRow::mousePressEvent(QMouseEvent* event) { event->accept(); }

void PersonalCenterRow::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only inside the row, so dragging off before letting go cancels the click.
  // An empty onClick_ makes the row do nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
}

// ---- HomePersonalCenterView ----

HomePersonalCenterView::HomePersonalCenterView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
  setObjectName(QStringLiteral("personalCenter"));
  setFixedWidth(kWidth);
  // The object name limits the rule to the card itself; a plain QFrame rule would also reach the
  // divider and the labels, as QLabel is a QFrame.
  setStyleSheet(QStringLiteral("QFrame#personalCenter { background: white; border-radius: 8px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(20);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 45));
  setGraphicsEffect(shadow);

  // The context's members are references, so the row actions below, which capture these names by
  // reference, reach the controllers themselves and do not depend on the context argument after
  // the constructor returns.
  auto& home = context.home;
  auto& alerts = context.alerts;
  const auto& tr = context.tr;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 12, 0, 8);
  layout->setSpacing(0);
  layout->addWidget(buildHeader());

  freeIps_ = new QPushButton(tr("Get Free IPs"));
  freeIps_->setFlat(true);
  freeIps_->setCursor(Qt::PointingHandCursor);
  freeIps_->setFocusPolicy(Qt::NoFocus);
  auto* freeRow = new QHBoxLayout;
  freeRow->setContentsMargins(kInset, 8, kInset, 10);
  freeRow->setSpacing(kGiftGap);
  freeRow->addWidget(imageLabel(QStringLiteral("images/personalCenter/gift.png")));
  freeRow->addWidget(freeIps_, 1);
  layout->addLayout(freeRow);
  // Needs both links, so it follows buildHeader, which makes recharge_, and the creation of
  // freeIps_. It must also precede showAccount, which shortens the name to the width set here.
  fitWidth();
  auto* line = new QFrame;
  line->setFixedHeight(1);
  line->setStyleSheet(QStringLiteral("background: %1; margin: 0 10px;").arg(QLatin1String(HomeStyle::kBorder)));
  layout->addWidget(line);
  layout->addSpacing(4);

  notify_ = new PersonalCenterRow(tr("Notify"), {}, closingFirst([&alerts] { alerts.showMessageCenterViewAlert(); }));
  dot_ = notify_->addDot();
  feedback_ = new PersonalCenterRow(tr("Feedback"), {}, closingFirst([&alerts] { alerts.showFeedbackViewAlert(); }));
  helpCenter_ = new PersonalCenterRow(tr("Help Center"), {},
                                      closingFirst([&home] { home.jumpBrowser(home.configModel().s5_help_url); }));
  language_ = new PersonalCenterRow(tr("Language"), QStringLiteral("images/personalCenter/globe.png"),
                                    closingFirst([&alerts] { alerts.showLanguageSelectViewAlert(); }));
  // The update check has no other way in.
  update_ = new PersonalCenterRow(tr("Update"), {}, closingFirst([&home] { home.checkUpdateRequest(); }));
  auto& login = context.login;
  // The row starts without text because showAccount writes "Log In" or "Log Out". The state is
  // noted before the login page is asked for, so the decision to log out rests on what held at the
  // click.
  login_ = new PersonalCenterRow({}, {}, closingFirst([&alerts, &login] {
    const bool signedIn = login.isLogin();
    alerts.showLoginPage();
    if (signedIn) login.logout();
  }));
  for (auto* row : {notify_, feedback_, helpCenter_, language_, update_, login_}) layout->addWidget(row);

  connect(freeIps_, &QPushButton::clicked, this, [this] {
    const auto& model = context_.login.loginModel();
    context_.home.jumpBrowser(model.inviter_url);
  });
  connect(recharge_, &QPushButton::clicked, this, closingFirst([this] {
    context_.home.jumpBrowser(context_.login.loginModel().pay_desk_url);
  }));
  watchWhileAlive<bool>(this, login.isLogin, [this](bool) { showAccount(); });
  watchWhileAlive<LoginModel>(this, login.loginModel, [this](const LoginModel&) { showAccount(); });
  watchWhileAlive<bool>(this, home.hasUnreadNotice, [this](bool) { showAccount(); });
  adjustSize();
}

QWidget* HomePersonalCenterView::buildHeader() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(kInset, 0, kInset, 0);
  row->setSpacing(kAvatarGap);
  row->addWidget(imageLabel(QStringLiteral("images/personalCenter/avatar.png")), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  id_ = textLabel({}, 10, HomeStyle::kText, true);
  id_->setMinimumWidth(0);
  // Ignored keeps a long name from asking the layout for more room; showAccount shortens the text
  // to what the card offers instead.
  id_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  recharge_ = linkButton(context_.tr("Recharge"), false, HomeStyle::kBlue);
  column->addWidget(id_);
  column->addWidget(recharge_, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  return header;
}

void HomePersonalCenterView::showAccount() {
  const QString full = context_.tr("ID: ") + shownUser(context_.login);
  // What the header leaves for the name: on a card of 150 it is 150 - 28 - 36 - 8 = 78 pixels.
  const int room = width() - 2 * kInset - kAvatarWidth - kAvatarGap;
  // Applies the style sheet's font first, as the metrics on the next line would otherwise measure
  // the default one. The tool tip keeps the full name when it is cut.
  id_->ensurePolished();
  id_->setText(id_->fontMetrics().elidedText(full, Qt::ElideRight, room));
  id_->setToolTip(full);
  login_->text()->setText(context_.tr(context_.login.isLogin() ? "Log Out" : "Log In"));
  // The lists of an account that signed out are not the visitor's to read.
  dot_->setVisible(context_.login.isLogin() && context_.home.hasUnreadNotice());
}

std::function<void()> HomePersonalCenterView::closingFirst(std::function<void()> action) {
  // Only the controller is captured, so the closing step does not go through the view. The flag is
  // cleared before the action, and an empty action just closes the card.
  HomePageController* home = &context_.home;
  return [home, action = std::move(action)] {
    home->showPersonalCenter.set(false);
    if (action) action();
  };
}

// The card keeps its width unless a link of the chosen language needs more; the type stays.
void HomePersonalCenterView::fitWidth() {
  freeIps_->setStyleSheet(freeIpsStyle(HomeStyle::kRed, kLinkPoints));
  freeIps_->ensurePolished();
  recharge_->ensurePolished();
  // Each sum is the link's width plus everything beside it. The fixed part is 28 + 16 + 6 = 50
  // here and 28 + 36 + 8 = 72 for "Recharge", so the card grows past 150 once the first link needs
  // over 100 pixels or the second over 78.
  const int freeIps = 2 * kInset + kGiftWidth + kGiftGap + freeIps_->sizeHint().width();
  const int recharge = 2 * kInset + kAvatarWidth + kAvatarGap + recharge_->sizeHint().width();
  setFixedWidth(std::max({kWidth, freeIps, recharge}));
  // Hovering changes the colour but not the point size, so the width measured above stays right.
  // Every call of fitWidth adds another tracker, which is why it belongs in the constructor alone.
  new HoverTracker(freeIps_, [this](bool over) {
    freeIps_->setStyleSheet(freeIpsStyle(over ? kLightRed : HomeStyle::kRed, kLinkPoints));
  });
}

void HomePersonalCenterView::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace app
