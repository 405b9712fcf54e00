#pragma once
// The keyword search of the list pages: a box of at least 396 by 30 points (wider where the
// language's hint needs it) bound to a keyword, with a clear icon inside it while it holds
// text, and the blue Search button (120 by 30) beside it. Enter and Search run the search;
// typing alone does not. The clear icon empties the box, and runs the search too where the
// page asks for it.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

struct KeywordSearchBox {
  static constexpr QSize kBoxSize{396, 30};
  static constexpr QSize kSearchSize{120, 30};
  static constexpr int kSearchGap = 10;

  QLineEdit* box;
  QPushButton* clear;
  QPushButton* search;

  // The box and the button side by side in row, children of parent.
  static KeywordSearchBox build(Observable<std::string>& keyword, const QString& hint, const QString& searchText,
                                std::function<void()> search, bool clearSearches, QHBoxLayout* row, QWidget* parent);
};

}  // namespace app
