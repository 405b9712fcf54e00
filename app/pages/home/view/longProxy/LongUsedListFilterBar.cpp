/*
 * Lays out the type field and the keyword box in one row and ties them to the view models. The
 * field and the list from addTypeDropDown() are given the same flag, showLongUsedIspTypeSearch,
 * and a choice in the list goes to selectLongUsedIspType(). The keyword box works on
 * usedSearchController, and its search action calls searchUsedList().
 */
#include "pages/home/view/longProxy/LongUsedListFilterBar.h"

#include <QHBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/KeywordSearchBox.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr int kUsedFilterSideMargin = 20;
constexpr int kUsedFilterLabelGap = 8;
constexpr int kUsedFilterGroupGap = 30;
constexpr const char* kUsedFilterLabelColor = "#4E5969";
}  // namespace

LongUsedListFilterBar::LongUsedListFilterBar(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setFixedHeight(kHeight);
  HomePageController& home = context_.home;
  HomeSearchViewModel& search = home.searchViewModel;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kUsedFilterSideMargin, 0, kUsedFilterSideMargin, 0);
  row->setSpacing(0);
  row->addWidget(textLabel(context_.tr("IP类型") + QStringLiteral(":"), 10, kUsedFilterLabelColor, false, this));
  row->addSpacing(kUsedFilterLabelGap);
  type_ = new SearchDropDownField(kTypeWidth, context_.tr("all"),
                                  {search.staticIpTypeController, search.showLongUsedIspTypeSearch,
                                   search.isUsedIspTypeHover, {}, [&home] { home.showLongUsedIspTypeSearchView(); }},
                                  this);
  // The user can't type here, so a type is chosen from the list and not entered as free text.
  type_->edit()->setReadOnly(true);
  type_->fitTexts(staticIpTypeTexts(context_.tr));
  row->addWidget(type_);
  row->addSpacing(kUsedFilterGroupGap);
  HomeLongProxyViewModel& statics = home.longProxyViewModel;
  // build() is handed the row itself; the three widgets it returns are only remembered here, not
  // added again.
  const KeywordSearchBox keyword =
      KeywordSearchBox::build(statics.usedSearchController, context_.tr("Support searching for Proxy IP and Country code"),
                              context_.tr("Search"), [&statics] { statics.searchUsedList(); }, false, row, this);
  box_ = keyword.box;
  clear_ = keyword.clear;
  search_ = keyword.search;
  // Takes the width left over, so the fields stay together at the left.
  row->addStretch();
}

// The list belongs to the page because Qt clips a child to its parent: inside this bar, 58 high,
// it would be cut off.
HomeSearchView* LongUsedListFilterBar::addTypeDropDown(QWidget* page) {
  HomeSearchViewModel& search = context_.home.searchViewModel;
  const auto tr = context_.tr;
  // The callback outlives this call, so it holds its own copy of tr; search refers to the view
  // model, not to a local.
  auto* list = new HomeSearchView(page, type_, search.showLongUsedIspTypeSearch, [&search, tr](int i) {
    const auto& types = HomeSearchViewModel::staticIpTypes();
    // The check is made on the signed value, since -1 cast to size_t would become a huge index. An
    // index outside the types is ignored.
    if (i >= 0 && i < static_cast<int>(types.size())) {
      search.selectLongUsedIspType(i, tr(types[static_cast<std::size_t>(i)]).toStdString());
    }
  });
  // These texts must stand in the order of staticIpTypes(), because the callback looks the chosen
  // row up there by its index.
  const QStringList types = staticIpTypeTexts(tr);
  list->setTexts(types);
  return list;
}

}  // namespace app
