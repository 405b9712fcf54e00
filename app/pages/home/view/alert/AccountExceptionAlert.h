#pragma once
// The service froze the account: what happened, how to appeal and where to write. It has no
// button, and the launcher's dialog cannot be closed.
#include <QFrame>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class AccountExceptionAlert : public QFrame {
 public:
  static constexpr int kWidth = 450;
  // How far the icon stands out above the card.
  static constexpr int kIconRise = 40;

  explicit AccountExceptionAlert(const HomeViewContext& context, QWidget* parent = nullptr);
};

}  // namespace app
