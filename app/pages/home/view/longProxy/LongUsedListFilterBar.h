#pragma once
// The band over the used list: "IP类型:" with the type field (170 by 30) whose list chooses the
// static IP type, then the keyword box ("Support searching for Proxy IP and Country code") and
// Search. Enter and Search narrow the rows; the box's clear icon only empties it, so the rows
// stay as the last search left them. Every value and flag lives in the filter model and the
// static view model, so the bar can be built anew at any time.
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeSearchView;
class SearchDropDownField;

class LongUsedListFilterBar : public QWidget {
 public:
  static constexpr int kHeight = 58;
  static constexpr int kTypeWidth = 170;

  explicit LongUsedListFilterBar(const HomeViewContext& context, QWidget* parent = nullptr);

  // The type list, a child of page (raised over it) under the type field.
  HomeSearchView* addTypeDropDown(QWidget* page);

  SearchDropDownField* typeField() const { return type_; }
  QLineEdit* searchBox() const { return box_; }
  QPushButton* clearIcon() const { return clear_; }
  QPushButton* searchButton() const { return search_; }

 private:
  HomeViewContext context_;
  SearchDropDownField* type_ = nullptr;
  QLineEdit* box_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* search_ = nullptr;
};

}  // namespace app
