/*
 * Builds the filter row over the static IP list and the three lists that open under its fields.
 * The choices live in the filter model: the fields are bound to its controllers and flags, and a
 * tap in a list calls one of its select methods. Watches refill the country and package lists and
 * the balance when the view models change, and picking a country also requests the packages.
 * Filter numbers the fields, labels and lists alike. The constructor makes the fields, so
 * addDropDowns() can then attach a list to each.
 */
#include "pages/home/view/longProxy/HomeLongFilterBar.h"

#include <QHBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/controller/LoginPageController.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

constexpr int kStaticFilterLabelGap = 8;
constexpr int kStaticFilterSideMargin = 20;
constexpr const char* kStaticFilterLabelColor = "#4E5969";
}  // namespace

HomeLongFilterBar::HomeLongFilterBar(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setFixedHeight(kHeight);
  for (int filter = 0; filter < kFilters; ++filter) fields_[filter] = makeField(static_cast<Filter>(filter));
  fields_[ispType]->fitTexts(staticIpTypeTexts(context_.tr));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kStaticFilterSideMargin, 0, kStaticFilterSideMargin, 0);
  row->setSpacing(kStaticFilterLabelGap);
  const QString colon = QStringLiteral(":");
  // Indexed by Filter, so the order has to be IP type, country, validity. The key "Country:"
  // brings its own colon; the other two get one appended.
  const QString labels[kFilters] = {context_.tr("IP类型") + colon, context_.tr("Country:"), context_.tr("Validity") + colon};
  for (int filter = 0; filter < kFilters; ++filter) {
    // The layout already puts 8 between neighbours, so adding 30 - 8 = 22 makes the full group gap
    // of 30.
    if (filter > 0) row->addSpacing(kGroupGap - kStaticFilterLabelGap);
    row->addWidget(textLabel(labels[filter], 10, kStaticFilterLabelColor, false, this));
    row->addWidget(fields_[filter]);
  }
  row->addSpacing(kGroupGap - kStaticFilterLabelGap);
  row->addWidget(textLabel(context_.tr("Avaliable IPs: "), 10, kStaticFilterLabelColor, false, this));
  balance_ = textLabel(QString(), 11, HomeStyle::kBlue, true, this);
  row->addWidget(balance_);
  recharge_ = linkButton(context_.tr("Recharge"), true, HomeStyle::kBlue, this);
  row->addSpacing(kGroupGap - kStaticFilterLabelGap);
  row->addWidget(recharge_);
  // Takes up the spare width, which keeps the groups packed at the left.
  row->addStretch();

  HomePageController& home = context_.home;
  // balance_ and recharge_ have to exist before this watch, since its callback uses both. The link
  // shows at 0 and below and hides from 1 up.
  watchWhileAlive<int>(this, home.searchViewModel.longValidityBalance, [this](int balance) {
    balance_->setText(QString::number(balance));
    recharge_->setVisible(balance < 1);
  });
  connect(recharge_, &QPushButton::clicked, this, [this, &home] {
    // Read at the click, not when the bar is built, so a pay_url that has changed meanwhile is
    // used. Without one the browser call receives nullopt.
    const auto& payUrl = context_.login.loginModel().pay_url;
    home.jumpBrowser(payUrl ? payUrl->static_ : std::nullopt);
  });
}

SearchDropDownField* HomeLongFilterBar::makeField(Filter filter) {
  HomePageController& home = context_.home;
  HomeSearchViewModel& search = home.searchViewModel;
  // The default branch stands for validity, so a further Filter value would get the validity
  // binding until it has a case of its own. The callbacks capture the controller that the local
  // reference names, so they stay valid after makeField() returns as long as the controller lives.
  auto binding = [&]() -> SearchDropDownField::Binding {
    switch (filter) {
      case ispType:
        return {search.staticIpTypeController, search.showLongIspTypeSearch, search.isLongIspTypeHover, {},
                [&home] { home.showLongIspTypeSearchView(); }};
      case country:
        return {search.longCountryController, search.showLongCountrySearch, search.isLongCountryHover, {},
                [&home] { home.showLongCountrySearchView(); }};
      default:
        return {search.longValidityController, search.showLongValiditySearch, search.isLongValidityHover, {},
                [&home] { home.showLongValiditySearchView(); }};
    }
  };
  return new SearchDropDownField(kFieldWidth, context_.tr("all"), binding(), this);
}

// The lists are children of area and not of the bar, so they can reach below its fixed height. A
// tap arrives as a position and is looked up in the source data, so the texts must stand in the
// same order as the data, one per entry.
std::array<HomeSearchView*, HomeLongFilterBar::kFilters> HomeLongFilterBar::addDropDowns(QWidget* area) {
  HomePageController& home = context_.home;
  HomeSearchViewModel& search = home.searchViewModel;
  HomeLongProxyViewModel& statics = home.longProxyViewModel;
  std::array<HomeSearchView*, kFilters> lists{};
  const auto tr = context_.tr;

  lists[ispType] = new HomeSearchView(area, fields_[ispType], search.showLongIspTypeSearch, [&search, tr](int i) {
    // Position i refers to staticIpTypes(), whose order staticIpTypeTexts() has to share. The
    // filter model receives both the position and the translated text.
    const auto& types = HomeSearchViewModel::staticIpTypes();
    if (i < static_cast<int>(types.size())) search.selectLongIspType(i, tr(types[static_cast<std::size_t>(i)]).toStdString());
  });
  // Set once and translated now, so another language shows after the bar and its lists are built
  // anew.
  const QStringList types = staticIpTypeTexts(tr);
  lists[ispType]->setTexts(types);

  // Each handler takes the entry at the tapped position of the list as it stands then.
  lists[country] = new HomeSearchView(area, fields_[country], search.showLongCountrySearch, [&search, &statics](int i) {
    // The area info may hold no list, or a shorter one than the texts were made from; a tap past
    // its end is dropped.
    const auto& countries = statics.staticIpAreaInfo().lists;
    if (!countries || i >= static_cast<int>(countries->size())) return;
    // The choice is stored first: getValidityModels() takes no argument, so it can learn of the
    // country only from shared state.
    search.selectLongCountry((*countries)[static_cast<std::size_t>(i)].country);
    statics.getValidityModels();
  });
  HomeSearchView* countries = lists[country];
  // Tied to the list widget, whose pointer the callback holds, because that widget hangs under
  // area and not under the bar. An absent list counts as empty and clears the old names.
  watchWhileAlive<StaticIpAreaInfoModel>(countries, statics.staticIpAreaInfo, [countries](const StaticIpAreaInfoModel& info) {
    QStringList names;
    for (const StaticIpInfoModel& each : info.lists.value_or(std::vector<StaticIpInfoModel>{})) {
      names.append(searchCellText(each));
    }
    countries->setTexts(names);
  });

  lists[validity] = new HomeSearchView(area, fields_[validity], search.showLongValiditySearch, [&search, &statics](int i) {
    const auto& packages = statics.validityModels();
    // Hands over the package itself, not its position. While there are no packages the size is 0
    // and nothing is selected.
    if (i < static_cast<int>(packages.size())) search.selectLongValidity(packages[static_cast<std::size_t>(i)]);
  });
  HomeSearchView* packages = lists[validity];
  watchWhileAlive<std::vector<StaticIpInfoListModel>>(packages, statics.validityModels,
                                                     [packages](const std::vector<StaticIpInfoListModel>& models) {
                                                       QStringList names;
                                                       // No package may be skipped here: the later
                                                       // positions would shift and a tap would choose the
                                                       // wrong one.
                                                       for (const auto& each : models) names.append(searchCellText(each));
                                                       packages->setTexts(names);
                                                     });
  return lists;
}

}  // namespace app
