/*
 * Lays out the random-proxy tab and keeps its link and example in step with the filter model on
 * the home controller. The link is not built here: updateApiURL has the model rebuild it, and the
 * text reaches the URL box through a watcher on apiUrlController. The example is put together in
 * showExample from the model's last values, the host and ports, and the view's own highlight
 * flags. Watchers on those values and flags call it again after a change.
 */
#include "pages/home/view/api/HomeRightApiView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/api/ApiWidgets.h"
#include "pages/home/view/api/TodayListApiLink.h"
#include "pages/home/view/ispProxy/HomeRightSearchView.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {
constexpr int kApiPaneSideMargin = 20;
}  // namespace

HomeRightApiView::HomeRightApiView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  search_ = new HomeRightSearchView(context_.home, context_.tr, false, this);
  column->addWidget(search_);
  auto* box = new QWidget(this);
  auto* inside = new QVBoxLayout(box);
  inside->setContentsMargins(kApiPaneSideMargin, 6, kApiPaneSideMargin, 16);
  inside->setSpacing(14);
  // The three builders also fill url_, copy_, countryCode_, switchButtons_ and example_, so they
  // run before the watchers below are set up.
  inside->addWidget(urlRow());
  inside->addWidget(headerRow());
  inside->addWidget(exampleBox());
  auto* reasonsTitle = textLabel(
      context_.tr("If the proxy cannot be obtained through the API, the following errors and reasons may occur"), 11,
      ApiStyle::kDark, true);
  reasonsTitle->setWordWrap(true);
  inside->addWidget(reasonsTitle);
  reasons_ = new ApiReasonsView(context_, box);
  inside->addWidget(reasons_);
  inside->addStretch(1);
  column->addWidget(box, 1);
  // Comes after the box is in the layout: Qt draws a later child above its earlier siblings, so
  // any child this adds to the view lies over the box.
  search_->addDropDowns(this);
  // The engine may have started on its port since the link was last built.
  context_.home.searchViewModel.updateApiURL();

  HomeSearchViewModel& filter = context_.home.searchViewModel;
  // These are the model and controller strings the example depends on. They belong to the
  // controller, not to this view, hence watchWhileAlive, which ties each watcher to the view.
  for (auto* value : {&filter.lastApiValues.country, &filter.lastApiValues.state, &filter.lastApiValues.city,
                      &filter.lastApiValues.isp, &filter.lastApiValues.zip, &filter.lastApiValues.start,
                      &filter.lastApiValues.end, &context_.home.deviceIp, &filter.apiPortController}) {
    watchWhileAlive<std::string>(this, *value, [this](const std::string&) { showExample(); });
  }
}

// C++ destroys the members before the QWidget base deletes its children, so without the call below
// the check boxes would outlive switches_.
HomeRightApiView::~HomeRightApiView() {
  // The switches watch this view's flags: they go while the flags live.
  deleteChildWidgets(this);
}

QWidget* HomeRightApiView::urlRow() {
  // The side margin is 0 because the surrounding box already insets its content by
  // kApiPaneSideMargin.
  const ApiUrlRow row = apiUrlRow(context_, 0, this);
  url_ = row.text;
  copy_ = row.copy;
  watchWhileAlive<std::string>(this, context_.home.searchViewModel.apiUrlController,
                               [this](const std::string& link) { url_->showLink(link); });
  connect(copy_, &QPushButton::clicked, this, [this] { copyLink(); });
  return row.row;
}

// The link is rebuilt first, so a copy right after typing carries what was typed.
void HomeRightApiView::copyLink() {
  HomeSearchViewModel& filter = context_.home.searchViewModel;
  filter.updateApiURL();
  copyWithToast(context_, filter.apiUrlController());
}

QWidget* HomeRightApiView::headerRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sectionTitle(context_.tr("Parameter Modification Example"), row), 1);
  countryCode_ = linkButton(context_.tr("Country Code"), false, ApiStyle::kBlue, row);
  countryCode_->setIcon(QIcon(AppImages::pixmap(QStringLiteral("images/api/api_country_code.png"))));
  countryCode_->setIconSize({16, 16});
  // Right-to-left layout puts the icon after the text instead of before it.
  countryCode_->setLayoutDirection(Qt::RightToLeft);
  layout->addWidget(countryCode_);
  HomePageController& home = context_.home;
  // The address is read once, when the row is built, and the click handler keeps its own copy.
  connect(countryCode_, &QPushButton::clicked, this,
          [&home, address = home.servicePages().countryCode] { home.jumpBrowser(address); });
  return row;
}

QWidget* HomeRightApiView::exampleBox() {
  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("exampleBox"));
  // The selector names this one frame, so the background and rounding do not spread to the widgets
  // inside it.
  box->setStyleSheet(QStringLiteral("#exampleBox { background: %1; border-radius: 6px; }")
                         .arg(QLatin1String(ApiStyle::kLightBox)));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 12, 16, 12);
  column->setSpacing(12);
  column->addWidget(textLabel(context_.tr("example code comparison"), 10, ApiStyle::kGrey), 0, Qt::AlignHCenter);
  auto* switches = new QHBoxLayout;
  switches->setSpacing(18);
  switches->addStretch(1);
  // The index ties label, flag and button together: randomApiExampleSwitches must hold at least
  // kSwitches labels, and showExample passes the flags on in this same order.
  for (int i = 0; i < kSwitches; ++i) {
    // The labels are parameter names, shown as written.
    switchButtons_[i] = new ApiCheckBox(QString::fromStdString(randomApiExampleSwitches()[i]), switches_[i], box);
    switches->addWidget(switchButtons_[i]);
    switches_[i].watch([this](bool) { showExample(); });
  }
  switches->addStretch(1);
  column->addLayout(switches);
  example_ = new ApiLinkText(box);
  example_->showAsExample();
  column->addWidget(example_);
  auto* note = textLabel(QStringLiteral("*") +
                             context_.tr("Directly modify the corresponding area on the link to extract the "
                                         "corresponding type of IP"),
                         9, ApiStyle::kGrey);
  note->setWordWrap(true);
  note->setAlignment(Qt::AlignCenter);
  column->addWidget(note);
  return box;
}

void HomeRightApiView::showExample() {
  // example_ is null until exampleBox has made it, which happens after the switches and their
  // watchers.
  if (!example_) return;
  const ApiLinkBase base{context_.home.apiLinkHost(), context_.home.searchViewModel.apiPort()};
  // Plain copies of the flags: with only the second switch on, the list is false, true, then five
  // times false.
  std::vector<bool> on;
  for (const auto& flag : switches_) on.push_back(flag());
  example_->showSegments(randomApiExampleSegments(base, context_.home.searchViewModel.lastApiValues,
                                                  context_.home.searchViewModel.linkBindPort()),
                         on);
}

}  // namespace app
