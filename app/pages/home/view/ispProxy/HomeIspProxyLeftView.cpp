#include "pages/home/view/ispProxy/HomeIspProxyLeftView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/NetworkImage.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/BannerCarousel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

constexpr int kSideImageWidth = 180;
constexpr int kSideImageHeight = 240;

// A press anywhere on an entry is a tap on it.
class TapArea : public QWidget {
 public:
  TapArea(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (tap_) tap_();
  }

 private:
  std::function<void()> tap_;
};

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

  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(16, 0, 8, 0);
  brand->setSpacing(6);
  auto* logo = new QLabel(this);
  logo->setPixmap(AppImages::pixmap(QStringLiteral("images/home_logo.png"))
                      .scaled(113, 31, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  brand->addWidget(logo);
  version_ = textLabel(QString(), 9, HomeStyle::kGrey, false, this);
  watchWhileAlive<std::string>(this, context_.home.appVersion, [this](const std::string& version) {
    version_->setText(QStringLiteral("V") + QString::fromStdString(version));
  });
  brand->addWidget(version_, 0, Qt::AlignBottom);
  brand->addStretch();
  column->addLayout(brand);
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
  watchWhileAlive<bool>(this, context_.home.leftNavigationViewModel.popupClosed,
                        [this](bool closed) { showBottom(closed); });
  watchWhileAlive<ConfigModel>(this, context_.home.configModel, [this](const ConfigModel&) { showWebsite(); });
}

void HomeIspProxyLeftView::showWebsite() {
  const std::string site = context_.home.configModel().website.value_or("");
  website_->setText(QString::fromStdString(site));
  website_->setVisible(!site.empty());
}

QWidget* HomeIspProxyLeftView::makeEntry(int position) {
  const int number = kEntryNumbers[static_cast<std::size_t>(position)];
  auto* entry = new TapArea([this, number] { context_.home.clickLeftButton(number); }, this);
  entry->setFixedHeight(kEntryHeight);
  auto* row = new QHBoxLayout(entry);
  row->setContentsMargins(0, 0, 8, 0);
  row->setSpacing(10);
  auto* marker = new QLabel(entry);
  marker->setPixmap(AppImages::pixmap(QStringLiteral("images/home_left_icon.png")));
  marker->setFixedSize(4, kEntryHeight);
  auto* opacity = new QGraphicsOpacityEffect(marker);
  marker->setGraphicsEffect(opacity);
  row->addWidget(marker);
  row->addSpacing(8);
  auto* dot = new QWidget(entry);
  dot->setFixedSize(6, 6);
  dot->setAttribute(Qt::WA_StyledBackground);
  row->addWidget(dot);
  static const char* kLabels[] = {"ProxyList", "TodayList", "Favorite ProxyList"};
  // "API" is shown as it is in every language.
  const QString text = position < 3 ? context_.tr(kLabels[position]) : QStringLiteral("API");
  auto* label = textLabel(text, 10, HomeStyle::kText, false, entry);
  // Longer translations ("Danh sách proxy yêu thích") take a second line within the entry's height.
  label->setWordWrap(true);
  row->addWidget(label, 1);

  auto& look = lookOf(context_.home.leftNavigationViewModel, position);
  watchWhileAlive<std::string>(entry, look.background, [entry](const std::string& colour) {
    entry->setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromStdString(colour)));
  });
  watchWhileAlive<double>(entry, look.markerOpacity, [opacity](double value) { opacity->setOpacity(value); });
  watchWhileAlive<std::string>(entry, look.dotColor, [dot](const std::string& colour) {
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(QString::fromStdString(colour)));
  });
  return entry;
}

void HomeIspProxyLeftView::showBottom(bool popupClosed) {
  QLayout* layout = bottom_->layout();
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
      context_.home.jumpBrowser(context_.home.popupModel().jump_url);
    });
    layout->addWidget(sideImage_);
  } else {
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
