#pragma once
// Confirms taking an IP off the favourites. "Do not remind again" is stored at every click
// on the box, whether or not the user then confirms.
#include <QFrame>
#include <QPushButton>

#include <functional>
#include <string>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class UnFavoriteAlert : public QFrame {
 public:
  static constexpr int kWidth = 392;

  // saveNoShow stores the box's new value.
  UnFavoriteAlert(const HomeViewContext& context, const std::string& ip, std::function<void()> confirm,
                  std::function<void(bool)> saveNoShow, QWidget* parent = nullptr);

  QPushButton* checkBox() const { return check_; }
  QPushButton* unfavoriteButton() const { return unfavorite_; }
  bool checked() const { return checked_; }

 private:
  void showChecked();

  HomeViewContext context_;
  QPushButton* check_;
  QPushButton* unfavorite_;
  bool checked_ = false;
};

}  // namespace app
