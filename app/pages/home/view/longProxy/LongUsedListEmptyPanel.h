#pragma once
// What the used list shows when no row is left to show: the picture, "No found information",
// "About" with the search text in double quotes, and "Recall Action", which empties the search
// and shows every used IP of the last load, of every type.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class LongUsedListEmptyPanel : public QWidget {
 public:
  static constexpr QSize kImageSize{218, 182};

  explicit LongUsedListEmptyPanel(const HomeViewContext& context, QWidget* parent = nullptr);

  QLabel* aboutLabel() const { return about_; }
  QPushButton* recallLink() const { return recall_; }

 private:
  HomeViewContext context_;
  QLabel* about_ = nullptr;
  QPushButton* recall_ = nullptr;
};

}  // namespace app
