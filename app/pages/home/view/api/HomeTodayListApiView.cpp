/*
 * Turns the controller's today-list index into one visible link view. A button click only writes
 * home.todayListApiIndex; the watcher set up at the end of the constructor answers through show,
 * which restyles the buttons and swaps the view. The Tutorial link follows the same pattern with
 * its own hover flag. The click handlers hold the controller by reference, so it has to outlive
 * this widget.
 */
#include "pages/home/view/api/HomeTodayListApiView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/HomeTodayListApiLinkView.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

QString selectorStyle(bool chosen) {
  return chosen ? QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; border-radius: 4px;"
                                 " font-size: 10pt; padding: 0 16px; }")
                      .arg(QLatin1String(ApiStyle::kBlue))
                : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %2; border-radius: 4px;"
                                 " font-size: 10pt; padding: 0 16px; }")
                      .arg(QLatin1String(ApiStyle::kLightBox), QLatin1String(ApiStyle::kBlue));
}

}  // namespace

// The position is the index that show receives: 0 builds the One view, 1 the Two view, 2 the Three
// view. Reordering the keys alone would put a caption over another view.
const std::array<const char*, HomeTodayListApiView::kViews>& HomeTodayListApiView::buttonKeys() {
  static const std::array<const char*, kViews> keys{"Forward Random Proxy", "Today List Proxies",
                                                    "Custom Proxy Extraction"};
  return keys;
}

HomeTodayListApiView::HomeTodayListApiView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 0);
  column->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(12);
  HomePageController& home = context_.home;
  for (int i = 0; i < kViews; ++i) {
    buttons_[i] = new QPushButton(context_.tr(buttonKeys()[i]), this);
    buttons_[i]->setFixedHeight(34);
    buttons_[i]->setCursor(Qt::PointingHandCursor);
    row->addWidget(buttons_[i]);
    connect(buttons_[i], &QPushButton::clicked, this, [&home, i] {
      // Pressing the button already chosen writes nothing, so its view is not rebuilt and keeps
      // its values.
      if (home.todayListApiIndex() != i) home.todayListApiIndex.set(i);
    });
  }
  row->addStretch(1);
  tutorial_ = linkButton(context_.tr("Tutorial"), false, ApiStyle::kGrey, this);
  tutorial_->setIconSize({16, 16});
  row->addWidget(tutorial_);
  column->addLayout(row);
  new HoverTracker(tutorial_, [this](bool on) { tutorialHover_.set(on); });
  tutorialHover_.watch([this](bool on) {
    tutorial_->setIcon(QIcon(AppImages::pixmap(on ? QStringLiteral("images/api/api_tutorial_icon_h.png")
                                                  : QStringLiteral("images/api/api_tutorial_icon_n.png"))));
    // The colour is swapped inside the sheet's own text, so the link's other rules survive.
    tutorial_->setStyleSheet(tutorial_->styleSheet().replace(QLatin1String(on ? ApiStyle::kGrey : ApiStyle::kBlue),
                                                             QLatin1String(on ? ApiStyle::kBlue : ApiStyle::kGrey)));
  });
  tutorialHover_.set(false);
  connect(tutorial_, &QPushButton::clicked, this,
          [&home, address = home.servicePages().todayListApiTutorial()] { home.jumpBrowser(address); });
  // Comes last because show needs the finished buttons and layout.
  watchWhileAlive<int>(this, home.todayListApiIndex, [this](int index) { show(index); });
}

// C++ destroys the members before the QWidget base deletes the children, so the children must go
// here, while tutorialHover_ still exists.
HomeTodayListApiView::~HomeTodayListApiView() {
  // The tutorial link's watcher reads this view's flag.
  deleteChildWidgets(this);
}

void HomeTodayListApiView::show(int index) {
  for (int i = 0; i < kViews; ++i) buttons_[i]->setStyleSheet(selectorStyle(i == index));
  // Deleting at once also takes the old view out of the layout; on the first call view_ is null
  // and nothing happens.
  delete view_;
  switch (index) {
    case 1: view_ = new HomeTodayListApiTwoView(context_, this); break;
    case 2: view_ = new HomeTodayListApiThreeView(context_, this); break;
    default: view_ = new HomeTodayListApiOneView(context_, this); break;
  }
  layout()->addWidget(view_);
}

}  // namespace app
