#pragma once
// The location filter bar over the proxy list and the API panel: five combined fields
// (country, state, city, ISP, zip) whose typed text is the filter value, the IP range, the
// Clear link and, on the proxy list, the Search button. Enter in a field chooses the entry its
// text names, as a tap on that row does. Every value and flag lives in the
// home controller's filter model, so the bar can be built anew at any time.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/Observable.h"

namespace app {

class HomePageController;
class HomeSearchView;
class SearchDropDownField;

class HomeRightSearchView : public QWidget {
 public:
  static constexpr int kHeight = 96;
  static constexpr int kSearchButtonWidth = 184;
  enum Level { country, state, city, isp, zip };
  static constexpr int kLevels = 5;
  static constexpr std::array<int, kLevels> kFieldWidths{166, 194, 204, 184, 166};
  static constexpr int kIpFieldWidth = 216;
  using Translate = std::function<QString(std::string_view key)>;

  HomeRightSearchView(HomePageController& home, Translate tr, bool showSearchButton, QWidget* parent = nullptr);

  SearchDropDownField* field(Level level) const { return fields_[level]; }
  QLineEdit* startIpEdit() const { return startIp_; }
  QLineEdit* endIpEdit() const { return endIp_; }
  // The clear icon of an IP field, shown while that field holds text.
  QPushButton* startIpClear() const { return startIpClear_; }
  QPushButton* endIpClear() const { return endIpClear_; }
  QPushButton* clearLink() const { return clear_; }
  // Null when the bar has no Search button; the page that shows it gives it its action.
  QPushButton* searchButton() const { return search_; }

  // The five drop-down lists, children of area (raised over it), each under its field and as
  // wide as it, choosing through the filter model; the page that holds the bar calls it once.
  std::array<HomeSearchView*, kLevels> addDropDowns(QWidget* area);

  // Empties every field and shows the whole option lists again; nothing is reloaded.
  void clear();

 private:
  QWidget* firstRow();
  QWidget* secondRow();
  SearchDropDownField* makeField(Level level);
  void chooseTyped(Level level);
  QLineEdit* makeIpField(std::string_view hint, Observable<std::string>& text, QPushButton*& clearIcon);
  QLabel* label(std::string_view key, bool translated = true);

  HomePageController& home_;
  Translate tr_;
  bool showSearchButton_;
  std::array<SearchDropDownField*, kLevels> fields_{};
  QLineEdit* startIp_ = nullptr;
  QLineEdit* endIp_ = nullptr;
  QPushButton* startIpClear_ = nullptr;
  QPushButton* endIpClear_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* search_ = nullptr;
};

}  // namespace app
