/*
 * Fills the left column of the ISP page from the view models in context_.home. The constructor
 * builds the fixed upper part once, while showBottom clears and rebuilds the block below it
 * whenever popupClosed reports a value, so the widgets there are short-lived. Entry clicks go to
 * clickLeftButton, and the pictures and the website link go to jumpBrowser. website_ is created by
 * showBottom and written by showWebsite, so the bottom block has to exist before the first
 * showWebsite call.
 */
#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/NetworkImage.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/BannerCarousel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

constexpr int kSideImageWidth = 180;
constexpr int kSideImageHeight = 240;

// Returns a reference into the view model, so an entry is tied to the live look and not to a copy.
// Position 3, the API entry, is served by the default branch.
LeftNavigationViewModel::EntryLook& lookOf(LeftNavigationViewModel& navigation, int position) {
  switch (position) {
    case 0: return navigation.proxyListLook;
    case 1: return navigation.todayListLook;
    case 2: return navigation.favoriteLook;
    default: return navigation.apiLook;
  }
}

}  // namespace

HomeIspProxyLeftView::HomeIspProxyLeftView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setFixedWidth(kWidth);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("background: white;"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 18);
  column->setSpacing(0);

  column->addLayout(navigationBrandRow(context_.home, 16, version_, this));
  column->addSpacing(22);

  auto* heading = textLabel(context_.tr("Proxy"), 10, HomeStyle::kGrey, false, this);
  heading->setContentsMargins(20, 0, 0, 6);
  column->addWidget(heading);
  for (int position = 0; position < kEntries; ++position) {
    entries_[static_cast<std::size_t>(position)] = makeEntry(position);
    column->addWidget(entries_[static_cast<std::size_t>(position)]);
  }
  column->addStretch();
  bottom_ = new QWidget(this);
  new QVBoxLayout(bottom_);
  bottom_->layout()->setContentsMargins(9, 0, 9, 0);
  bottom_->layout()->setSpacing(12);
  column->addWidget(bottom_);
  // showBottom runs only through this callback. It creates website_, which the configModel
  // callback below writes to, so this watch is registered first.
  watchWhileAlive<bool>(this, context_.home.leftNavigationViewModel.popupClosed,
                        [this](bool closed) { showBottom(closed); });
  watchWhileAlive<ConfigModel>(this, context_.home.configModel, [this](const ConfigModel&) { showWebsite(); });
}

void HomeIspProxyLeftView::showWebsite() {
  // A missing website is treated like an empty one: the link gets no text and is hidden.
  const std::string site = context_.home.configModel().website.value_or("");
  website_->setText(QString::fromStdString(site));
  website_->setVisible(!site.empty());
}

QWidget* HomeIspProxyLeftView::makeEntry(int position) {
  // Position and number differ: position 2 carries number 4, because kEntryNumbers skips 3. The
  // click handler captures the number by value.
  const int number = kEntryNumbers[static_cast<std::size_t>(position)];
  static const char* kLabels[] = {"ProxyList", "TodayList", "Favorite ProxyList"};
  // "API" is shown as it is in every language.
  const QString text = position < 3 ? context_.tr(kLabels[position]) : QStringLiteral("API");
  auto& look = lookOf(context_.home.leftNavigationViewModel, position);
  auto* entry = new HomeNavigationEntry(text, {look.background, look.markerOpacity, look.dotColor},
                                        [this, number] { context_.home.clickLeftButton(number); }, this);
  // Longer translations ("Danh sách proxy yêu thích") take a second line within the entry's height.
  entry->label()->setWordWrap(true);
  return entry;
}

void HomeIspProxyLeftView::showBottom(bool popupClosed) {
  QLayout* layout = bottom_->layout();
  // takeAt only detaches an item from the layout, so the widget and its item are both deleted
  // here. The old website link goes with them and is created again below.
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  carousel_ = nullptr;
  sideImage_ = nullptr;
  HomePageController& home = context_.home;
  if (popupClosed) {
    const PopupModel& popup = home.popupModel();
    sideImage_ = new NetworkImageView(QSize(kSideImageWidth, kSideImageHeight), QString(), bottom_);
    sideImage_->setAddress(QString::fromStdString(popup.left_img.value_or("")));
    sideImage_->setCursor(Qt::PointingHandCursor);
    connect(sideImage_, &NetworkImageView::clicked, this, [this] {
      // The jump address is read at the click, so a popupModel changed since then is followed,
      // whereas the picture's address was taken when the view was built.
      context_.home.jumpBrowser(context_.home.popupModel().jump_url);
    });
    layout->addWidget(sideImage_);
  } else {
    // The carousel receives the bannerList and bannerIndex observables themselves, not their
    // present values.
    carousel_ = new BannerCarousel(home.bannerList, home.bannerIndex,
                                   [this](const std::string& address) { context_.home.jumpBrowser(address); }, bottom_);
    layout->addWidget(carousel_);
  }
  website_ = linkButton(QString(), true, HomeStyle::kBlue, bottom_);
  showWebsite();
  connect(website_, &QPushButton::clicked, this, [this] { context_.home.jumpBrowser(context_.home.configModel().website); });
  layout->addWidget(website_);
}

}  // namespace app
