#pragma once
// The search bar of the today and favourite pages, 50 points high, its content at the right
// end: the type field (all, API, port proxy; as wide as the longest of them needs in the
// language shown) with its drop-down, a keyword box of 396 points
// or more with a clear icon while it holds text, and the blue Search button. Enter and Search
// run the search; typing alone does not, and neither does choosing a type (the next search
// applies it). The clear icon empties the box and searches.
#include <QLineEdit>
#include <QStringList>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

#include "common/Observable.h"

namespace app {

class HomeSearchView;
class SearchDropDownField;

class ListSearchBar : public QWidget {
 public:
  static constexpr int kHeight = 50;
  static constexpr int kTypeWidth = 193;
  using Translate = std::function<QString(std::string_view key)>;

  struct Binding {
    Observable<std::string>& keyword;
    const char* hintKey;
    // The type filter: its open flag, shown text and index (0 all, 1 API, 2 port proxy).
    Observable<bool>& typeOpen;
    Observable<std::string>& typeText;
    int& typeIndex;
    std::function<void()> openType;
    std::function<void()> search;
  };

  ListSearchBar(Binding binding, Translate tr, QWidget* parent = nullptr);
  ~ListSearchBar() override;

  // The type drop-down over page (a raised child of it, under the type field).
  HomeSearchView* addTypeDropDown(QWidget* page);

  QLineEdit* box() const { return box_; }
  QPushButton* clearIcon() const { return clear_; }
  QPushButton* searchButton() const { return search_; }
  SearchDropDownField* typeField() const { return type_; }

 private:
  // The three types as the language shown words them.
  QStringList typeTexts() const;

  Binding binding_;
  Translate tr_;
  Observable<bool> typeArrowHover_{false};
  SearchDropDownField* type_ = nullptr;
  QLineEdit* box_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* search_ = nullptr;
};

}  // namespace app
