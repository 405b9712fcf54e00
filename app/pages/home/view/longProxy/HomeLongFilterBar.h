#pragma once
// The band of filters over the static IP list: the IP type, the country and the validity
// package, each a read-only field whose list is chosen from, then the IPs left in the chosen
// package and, while none are left, "Recharge". Every value and flag lives in the filter
// model and the static view model, so the bar can be built anew at any time.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeSearchView;
class SearchDropDownField;

class HomeLongFilterBar : public QWidget {
 public:
  static constexpr int kHeight = 58;
  static constexpr int kFieldWidth = 160;
  static constexpr int kGroupGap = 30;
  enum Filter { ispType, country, validity };
  static constexpr int kFilters = 3;

  explicit HomeLongFilterBar(const HomeViewContext& context, QWidget* parent = nullptr);

  SearchDropDownField* field(Filter filter) const { return fields_[filter]; }
  QLabel* balanceLabel() const { return balance_; }
  QPushButton* rechargeLink() const { return recharge_; }

  // The three lists, children of area (raised over it), each under its field, choosing
  // through the filter model; the view that holds the bar calls it once.
  std::array<HomeSearchView*, kFilters> addDropDowns(QWidget* area);

 private:
  SearchDropDownField* makeField(Filter filter);

  HomeViewContext context_;
  std::array<SearchDropDownField*, kFilters> fields_{};
  QLabel* balance_ = nullptr;
  QPushButton* recharge_ = nullptr;
};

}  // namespace app
