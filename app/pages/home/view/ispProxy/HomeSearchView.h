#pragma once
// The drop-down list every filter of the main window uses: a white box with a thin border and
// slightly rounded corners, one 30-point row per item, under the field it belongs to and as
// wide as that field, or as its longest item where that is wider; as high as its rows (one at
// least, so that an empty list still reads as a list), up to kHeight, beyond which it scrolls.
// It is a raised child of the page, not a pop-up window, so the home controller's exclusive
// pop-up family opens and closes it through its open flag; it takes no keyboard focus, so the
// field keeps the typed text.
#include <QListView>
#include <QStringList>
#include <QStringListModel>

#include <functional>
#include <vector>

#include "common/Observable.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

class HomeSearchView : public AnchoredDropDown {
 public:
  static constexpr int kHeight = 180;
  static constexpr int kBorder = 1;
  // Between the border and the rows, above and below.
  static constexpr int kFrame = 3;
  // The height of a box that shows that many rows without a scroll bar.
  static constexpr int rowsHeight(int rows) { return rows * HomeSearchCell::kRowHeight + 2 * (kFrame + kBorder); }
  using Select = std::function<void(int index)>;

  // Shown over page while open is on, below anchor; onSelect gets the index of a tapped row.
  HomeSearchView(QWidget* page, QWidget* anchor, Observable<bool>& open, Select onSelect);

  void setTexts(const QStringList& texts);
  const QStringList& texts() const { return texts_; }
  QListView* listView() const { return list_; }

  // The items of list, each named by text(item); redrawn whenever list changes.
  template <class Item, class Text>
  void showItems(Observable<std::vector<Item>>& list, Text text) {
    watchWhileAlive<std::vector<Item>>(this, list, [this, text](const std::vector<Item>& items) {
      QStringList shown;
      shown.reserve(static_cast<qsizetype>(items.size()));
      for (const auto& item : items) shown.append(text(item));
      setTexts(shown);
    });
  }

 protected:
  int boxHeight() const override;
  int contentWidth() const override;
  void aboutToShow() override;

 private:
  QListView* list_;
  QStringListModel model_;
  QStringList texts_;
};

}  // namespace app
