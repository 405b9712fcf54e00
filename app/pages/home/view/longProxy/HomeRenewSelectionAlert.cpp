/*
 * Builds the renewal dialog from a header, a two-page stack and a button row, and keeps it in step
 * with the static view model. The constructor creates every widget first and then registers two
 * watches: new package data runs showPackages, which picks the page and rebuilds the cards, and a
 * new renewIndex runs showChoice, which updates the selection, the expiry and the main button. The
 * dialog keeps no chosen position of its own. A card's tap only writes renewIndex, and the visible
 * change comes back through the watch. The main button leaves the choice between renewing and
 * recharging to the view model.
 */
#include "pages/home/view/longProxy/HomeRenewSelectionAlert.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/StaticRenewalDate.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

constexpr int kRenewalSideMargin = 24;
constexpr QSize kCloseSize{16, 16};
constexpr int kEmptyTextWidth = 400;
// Room under the cards for the scroll bar. The bar is 6 pixels high, so a strip of 94 + 8 = 102
// still leaves 96 for the 94-pixel cards when it shows.
constexpr int kStripBarHeight = 8;

// A text of the service, shown as it is even when it reads like markup.
QLabel* serviceText(const std::string& text, int pointSize, const char* color, bool bold, QWidget* parent) {
  auto* label = textLabel(QString::fromStdString(text), pointSize, color, bold, parent);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The zero-width line buttons remove the arrows at both ends, and the minimum handle width keeps
// the handle easy to grab however long the strip gets.
QString horizontalBarStyle() {
  return QStringLiteral("QScrollBar:horizontal { height: 6px; background: transparent; margin: 0 2px; }"
                        "QScrollBar::handle:horizontal { background: #C9CDD4; border-radius: 3px; min-width: 24px; }"
                        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
                        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }");
}

}  // namespace

// ---- a package card ----

RenewPackageCard::RenewPackageCard(const StaticIpInfoListModel& package, const HomeViewContext& context,
                                   std::function<void()> tap, QWidget* parent)
    : QWidget(parent), tap_(std::move(tap)) {
  setFixedSize(kSize);
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 12, 8, 12);
  column->setSpacing(4);
  name_ = serviceText(package.pak_name, 14, HomeStyle::kBlue, true, this);
  name_->setAlignment(Qt::AlignCenter);
  column->addWidget(name_);
  auto* divider = new QWidget(this);
  divider->setFixedSize(72, 1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  column->addWidget(divider, 0, Qt::AlignHCenter);
  auto* remaining = textLabel(context.tr("IPs remaining"), 9, HomeStyle::kGrey, false, this);
  remaining->setAlignment(Qt::AlignCenter);
  column->addWidget(remaining);
  balance_ = textLabel(QString::number(package.balance), 11, HomeStyle::kText, true, this);
  balance_->setAlignment(Qt::AlignCenter);
  column->addWidget(balance_);
}

// showChoice calls this on every card at each change, so the early return limits repainting to the
// cards that differ. Going from card 0 to card 1 repaints those two and no other.
void RenewPackageCard::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

// Reacts to the press, not the release. Other buttons go to the base class, which lets the event
// travel on to the parent. The tap comes last, so nothing of the card is used after the callback
// has run.
void RenewPackageCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  if (tap_) tap_();
}

// Stretches the picture over the whole card. The labels are child widgets and are painted
// afterwards, on top of it.
void RenewPackageCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), AppImages::pixmap(selected_ ? QStringLiteral("images/home_renewSelection_selected.png")
                                                         : QStringLiteral("images/home_renewSelection_unselected.png")));
}

// ---- the dialog ----

HomeRenewSelectionAlert::HomeRenewSelectionAlert(const HomeViewContext& context, StaticRenewalTarget target,
                                                 QWidget* parent)
    : QFrame(parent), context_(context), target_(std::move(target)) {
  styleAlertCard(this, kSize.width());
  setFixedHeight(kSize.height());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header());
  // The stack shows the first page added, so the empty state is current until showPackages
  // chooses.
  body_ = new QStackedWidget(this);
  body_->addWidget(emptyState());
  body_->addWidget(choice());
  column->addWidget(body_, 1);
  column->addWidget(buttonRow());

  auto& statics = context_.home.longProxyViewModel;
  // Must stay after the widgets are built, because both callbacks use body_, strip_, expiry_ and
  // main_ without a null check. The cards, the expiry and the main button's label are filled only
  // through these two watches.
  watchWhileAlive<StaticIpAreaInfoModel>(this, statics.staticIpAreaInfo, [this](const auto&) { showPackages(); });
  watchWhileAlive<int>(this, statics.renewIndex, [this](int) { showChoice(); });
}

QWidget* HomeRenewSelectionAlert::header() {
  auto* band = new QWidget(this);
  band->setObjectName(QStringLiteral("renewHeader"));
  band->setFixedHeight(kHeaderHeight);
  band->setAttribute(Qt::WA_StyledBackground);
  // The selector by object name keeps the background and the rounded corners on the band itself; a
  // bare rule would also reach the labels and the icon inside it.
  band->setStyleSheet(QStringLiteral("#renewHeader { background: #EEF5FF; border-top-left-radius: 10px;"
                                     " border-top-right-radius: 10px; }"));
  auto* row = new QHBoxLayout(band);
  row->setContentsMargins(kRenewalSideMargin, 0, kRenewalSideMargin, 0);
  row->setSpacing(6);
  row->addWidget(textLabel(context_.tr("IP:"), 11, HomeStyle::kGrey, false, band));
  ip_ = serviceText(target_.ip, 11, HomeStyle::kText, true, band);
  row->addWidget(ip_);
  row->addSpacing(28);
  row->addWidget(textLabel(context_.tr("Country:"), 11, HomeStyle::kGrey, false, band));
  country_ = serviceText(target_.country, 11, HomeStyle::kText, true, band);
  row->addWidget(country_);
  row->addStretch();
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), kCloseSize, band);
  connect(close_, &QPushButton::clicked, this, [this] { close(); });
  row->addWidget(close_);
  return band;
}

QWidget* HomeRenewSelectionAlert::emptyState() {
  empty_ = new QWidget(this);
  auto* column = new QVBoxLayout(empty_);
  column->setContentsMargins(kRenewalSideMargin, 0, kRenewalSideMargin, 0);
  column->setSpacing(16);
  column->addStretch();
  column->addWidget(imageLabel(QStringLiteral("images/renew_img_empty.png"), empty_), 0, Qt::AlignHCenter);
  emptyText_ = textLabel(
      context_.tr("There are currently no balances for this region, You can go to the official website to recharge."),
      10, HomeStyle::kGrey, false, empty_);
  emptyText_->setWordWrap(true);
  emptyText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  emptyText_->setFixedWidth(kEmptyTextWidth);
  // Two lines at most.
  emptyText_->setMaximumHeight(2 * emptyText_->fontMetrics().lineSpacing() + 4);
  column->addWidget(emptyText_, 0, Qt::AlignHCenter);
  column->addStretch();
  return empty_;
}

QWidget* HomeRenewSelectionAlert::choice() {
  choice_ = new QWidget(this);
  auto* column = new QVBoxLayout(choice_);
  column->setContentsMargins(kRenewalSideMargin, 20, kRenewalSideMargin, 0);
  column->setSpacing(14);
  column->addWidget(textLabel(context_.tr("选择要续费的时间 :"), 11, HomeStyle::kText, true, choice_));

  auto* scroller = new QScrollArea(choice_);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroller->setFixedHeight(RenewPackageCard::kSize.height() + kStripBarHeight);
  scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }") + horizontalBarStyle());
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  strip_ = new QWidget;
  strip_->setStyleSheet(QStringLiteral("background: transparent;"));
  auto* cards = new QHBoxLayout(strip_);
  cards->setContentsMargins(0, 0, 0, 0);
  cards->setSpacing(kCardGap);
  // The cards are added after the strip is already in the scroll area, which does not resize its
  // widget here. This constraint makes the strip follow its layout's size hint instead. Three
  // cards need 3 * 120 + 2 * 12 = 384 pixels and fit the 504 between the side margins; four need
  // 516, so the bar appears.
  cards->setSizeConstraint(QLayout::SetFixedSize);
  // The layout has to be on the strip before this call, or the scroll area would not show the
  // strip.
  scroller->setWidget(strip_);
  scroller->viewport()->setStyleSheet(QStringLiteral("background: transparent;"));
  column->addWidget(scroller);

  auto* expiryRow = new QHBoxLayout;
  expiryRow->setSpacing(6);
  expiryRow->addWidget(textLabel(context_.tr("Expiry date after renewal:"), 10, HomeStyle::kText, false, choice_));
  expiry_ = textLabel({}, 10, HomeStyle::kBlue, true, choice_);
  expiryRow->addWidget(expiry_);
  expiryRow->addStretch();
  column->addLayout(expiryRow);
  column->addWidget(textLabel(context_.tr("* 续费成功将会扣除一个对应的IP余额"), 9, HomeStyle::kRed, false, choice_));
  column->addStretch();
  return choice_;
}

QWidget* HomeRenewSelectionAlert::buttonRow() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(kRenewalSideMargin, 0, kRenewalSideMargin, 20);
  row->setSpacing(16);
  row->addStretch();
  cancel_ = secondaryButton(context_.tr("Cancel"), kButtonSize);
  fitToText(cancel_, kButtonSize.width());
  connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
  row->addWidget(cancel_);
  // Starts without text; showChoice gives it its label and then its width.
  main_ = primaryButton({}, bar);
  main_->setFixedSize(kButtonSize);
  main_->setFocusPolicy(Qt::NoFocus);
  // The view model may call back after the user has closed the dialog. The guarded pointer turns
  // null when the dialog is destroyed, so the callback captures it and not the bare this.
  QPointer<HomeRenewSelectionAlert> self(this);
  connect(main_, &QPushButton::clicked, this, [this, self] {
    // Closing is left to the callback: a refused renewal or an opened payment page leaves the
    // dialog up, so the user can pick another card or try again.
    context_.home.longProxyViewModel.renewOrRecharge(target_, [self] {
      if (self) self->close();
    });
  });
  row->addWidget(main_);
  return bar;
}

void HomeRenewSelectionAlert::showPackages() {
  const auto& statics = context_.home.longProxyViewModel;
  const auto country = statics.renewCountry(target_.country);
  // The missing country is tested first because the other two conditions dereference it. The
  // balance is the country's, not one package's: with packages of 3 and 0 IPs the cards stay, and
  // choosing the second only turns the button to "Recharge".
  const bool empty = !country || country->balance < 1 || country->pak_list.empty();
  body_->setCurrentWidget(empty ? empty_ : choice_);
  // Deletion waits for the event loop, so a card still handling an event is not destroyed under
  // it. The list is cleared at once, which keeps showChoice away from the outgoing cards.
  for (RenewPackageCard* card : cards_) card->deleteLater();
  cards_.clear();
  if (!empty) {
    const auto& packages = country->pak_list;
    for (std::size_t i = 0; i < packages.size(); ++i) {
      // The position is captured by value and equals the package's place in pak_list, the same
      // numbering renewIndex uses. Cards must therefore be added in list order, with none skipped.
      auto* card = new RenewPackageCard(packages[i], context_, [this, i] {
        context_.home.longProxyViewModel.renewIndex.set(static_cast<int>(i));
      }, strip_);
      strip_->layout()->addWidget(card);
      cards_.push_back(card);
    }
  }
  // Needed on the empty page too, since the button still needs its label. New cards start
  // unselected and get their look here.
  showChoice();
}

void HomeRenewSelectionAlert::showChoice() {
  const auto& statics = context_.home.longProxyViewModel;
  // The index lives in the view model and outlasts this dialog. A value that matches no card
  // simply leaves all of them unselected.
  const int chosen = statics.renewIndex();
  for (std::size_t i = 0; i < cards_.size(); ++i) cards_[i]->setSelected(static_cast<int>(i) == chosen);
  // An IP that has run out counts from the present, a running one from its own end: with a 30-day
  // package, 10 days left become 40. Without a result the label is cleared, so no earlier date
  // remains.
  const auto expiry = statics.renewedExpiryOf(target_);
  expiry_->setText(expiry ? expiryDateText(*expiry) : QString());
  main_->setText(context_.tr(statics.canRenew(target_.country) ? "Renew" : "Recharge"));
  // Follows setText because the two labels differ in length, also between languages.
  fitToText(main_, kButtonSize.width());
}

// Hides QWidget::close, so the icon, "Cancel" and a finished renewal all leave through the dialog
// host.
void HomeRenewSelectionAlert::close() { context_.host.close(this); }

}  // namespace app
