#pragma once
// Asks before a link that binds IPs and spends balance is opened in the browser.
#include <QFrame>
#include <QPushButton>

#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class ApiUseNowAlert : public QFrame {
 public:
  static constexpr int kWidth = 400;

  ApiUseNowAlert(const HomeViewContext& context, std::function<void()> confirm, QWidget* parent = nullptr);

  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPushButton* confirm_;
  QPushButton* cancel_;
};

}  // namespace app
