/*
 * Lays out a top bar, a column of tabs and a body area, and fills the body from the controller's
 * apiPageIndex. Tab clicks only write that index; the watcher registered at the end of the
 * constructor calls showTab, which restyles the tabs and replaces the body. Hovering over the bar
 * runs through topBarHover_ to the Return link's icon and colour, and a click on Return calls the
 * function handed in by the page's creator.
 */
#include "pages/home/view/api/IspApiPage.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/HomeRightApiView.h"
#include "pages/home/view/api/HomeTodayListApiView.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr int kApiPageTabHeight = 50;
// The position is the tab index: showTab builds HomeTodayListApiView for 1 and HomeRightApiView
// for anything else.
constexpr std::array<const char*, IspApiPage::kTabs> kTabKeys{"Random Proxy", "Today List API"};

constexpr int kApiTabIndent = 28;
constexpr int kApiTabTailRoom = 12;
constexpr int kApiTabPoints = 11;

QString apiPageTabStyle(bool selected) {
  // The three strings fill %1 to %3 in one call, then each further arg takes the lowest number
  // left: 28 goes to %4 as the padding and 11 to %5 as the point size.
  return QStringLiteral("QPushButton { background: %1; color: %2; border: none; text-align: left; padding-left: %4px;"
                        " font-size: %5pt; %3 }")
      .arg(QLatin1String(selected ? ApiStyle::kNavigationSelected : "white"),
           QLatin1String(selected ? ApiStyle::kBlue : ApiStyle::kNavigationText),
           selected ? QStringLiteral("font-weight: 600;") : QString())
      .arg(kApiTabIndent)
      .arg(kApiTabPoints);
}

// As wide as the design, or as the longest tab in its chosen (bold) type needs.
int apiNavigationWidth(const std::array<QString, IspApiPage::kTabs>& titles, const QFont& base) {
  // Measuring in the bold face keeps the column from having to change when another tab is chosen.
  // With the minimum of 190, a title may take 190 - 28 - 12 = 150 pixels; one of 170 widens the
  // column to 210.
  QFont bold = base;
  bold.setPointSize(kApiTabPoints);
  bold.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(bold);
  int width = IspApiPage::kNavigationWidth;
  for (const QString& title : titles) width = std::max(width, kApiTabIndent + metrics.horizontalAdvance(title) + kApiTabTailRoom);
  return width;
}

QWidget* apiPageDivider(QWidget* parent, bool vertical) {
  auto* line = new QWidget(parent);
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  return line;
}

}  // namespace

IspApiPage::IspApiPage(const HomeViewContext& context, std::function<void()> back, QWidget* parent)
    : QWidget(parent), context_(context), back_(std::move(back)) {
  setAttribute(Qt::WA_StyledBackground);
  // Selecting by object name keeps the white background from spreading to the child widgets.
  setStyleSheet(QStringLiteral("#ispApiPage { background: white; }"));
  setObjectName(QStringLiteral("ispApiPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeTopBar());
  column->addWidget(apiPageDivider(this, false));
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addWidget(makeNavigation());
  row->addWidget(apiPageDivider(this, true));
  bodyArea_ = new QWidget(this);
  // Constructed with bodyArea_ as parent, the layout installs itself there; showTab reaches it
  // through bodyArea_->layout().
  new QVBoxLayout(bodyArea_);
  bodyArea_->layout()->setContentsMargins(0, 0, 0, 0);
  row->addWidget(bodyArea_, 1);
  column->addLayout(row, 1);
  // Registered last because showTab uses the tabs and bodyArea_, which the steps above create.
  watchWhileAlive<int>(this, context_.home.apiPageIndex, [this](int index) { showTab(index); });
}

// The QWidget base would delete the children only after topBarHover_ is destroyed, so they are
// deleted here first.
IspApiPage::~IspApiPage() {
  // The top bar's watcher reads this page's hover flag.
  deleteChildWidgets(this);
}

QWidget* IspApiPage::makeTopBar() {
  topBar_ = new QWidget(this);
  topBar_->setFixedHeight(kTopBarHeight);
  auto* layout = new QHBoxLayout(topBar_);
  layout->setContentsMargins(20, 0, 20, 0);
  return_ = linkButton(context_.tr("Return"), false, ApiStyle::kPale, topBar_);
  return_->setIconSize({16, 16});
  layout->addWidget(return_);
  layout->addStretch(1);
  // The tracker sits on the whole bar, so Return lights up before the pointer reaches the link
  // itself.
  new HoverTracker(topBar_, [this](bool on) { topBarHover_.set(on); });
  topBarHover_.watch([this](bool on) {
    return_->setIcon(QIcon(AppImages::pixmap(on ? QStringLiteral("images/api/api_return_icon_h.png")
                                                : QStringLiteral("images/api/api_return_icon.png"))));
    return_->setStyleSheet(return_->styleSheet().replace(QLatin1String(on ? ApiStyle::kPale : ApiStyle::kBlue),
                                                         QLatin1String(on ? ApiStyle::kBlue : ApiStyle::kPale)));
  });
  topBarHover_.set(false);
  connect(return_, &QPushButton::clicked, this, [this] {
    // An empty function is allowed; Return then does nothing.
    if (back_) back_();
  });
  return topBar_;
}

QWidget* IspApiPage::makeNavigation() {
  auto* navigation = new QWidget(this);
  std::array<QString, kTabs> titles;
  // Translated before the buttons are made, since the column's width depends on the longest title.
  for (int i = 0; i < kTabs; ++i) titles[i] = context_.tr(kTabKeys[i]);
  navigation->setFixedWidth(apiNavigationWidth(titles, navigation->font()));
  auto* column = new QVBoxLayout(navigation);
  column->setContentsMargins(0, 10, 0, 0);
  column->setSpacing(0);
  HomePageController& home = context_.home;
  for (int i = 0; i < kTabs; ++i) {
    tabs_[i] = new QPushButton(titles[i], navigation);
    tabs_[i]->setFixedHeight(kApiPageTabHeight);
    tabs_[i]->setCursor(Qt::PointingHandCursor);
    column->addWidget(tabs_[i]);
    connect(tabs_[i], &QPushButton::clicked, this, [&home, i] {
      // A click on the current tab is dropped, so its body and the values in it stay.
      if (home.apiPageIndex() != i) home.apiPageIndex.set(i);
    });
  }
  column->addStretch(1);
  return navigation;
}

void IspApiPage::showTab(int index) {
  for (int i = 0; i < kTabs; ++i) tabs_[i]->setStyleSheet(apiPageTabStyle(i == index));
  // The tab that is not chosen is not kept: its switches and values start afresh next time,
  // and its lists closed.
  AnchoredDropDown::closeListsIn(body_);
  // Goes after closeListsIn, which is still given the old body. The tabs live outside the body, so
  // the tab whose click led here is not deleted.
  delete body_;
  if (index == 1) {
    body_ = new HomeTodayListApiView(context_, bodyArea_);
  } else {
    body_ = new HomeRightApiView(context_, bodyArea_);
  }
  bodyArea_->layout()->addWidget(body_);
}

// A tap where no control takes it closes the pop-up family; the window's drop-down closer has
// closed the page's own lists as the press came in.
void IspApiPage::mousePressEvent(QMouseEvent* event) {
  context_.home.closeAllPopupView();
  // The base class ignores the press, which lets it travel on to the parent widget.
  QWidget::mousePressEvent(event);
}

}  // namespace app
