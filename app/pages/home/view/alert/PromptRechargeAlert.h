#pragma once
// Told when the IP balance is used up: a main account goes to the payment page, a
// sub-account is asked to turn to its main account.
#include <QFrame>
#include <QPushButton>

#include <cstdint>
#include <string>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class PromptRechargeAlert : public QFrame {
 public:
  static constexpr int kWidth = 440;

  PromptRechargeAlert(const HomeViewContext& context, std::string payUrl, std::int64_t isChild,
                      QWidget* parent = nullptr);

  QPushButton* button() const { return button_; }
  QPushButton* closeButton() const { return close_; }

 private:
  HomeViewContext context_;
  QPushButton* button_;
  QPushButton* close_;
};

}  // namespace app
