#pragma once
// The three buttons in the middle of the proxy pages' bottom bars: "Port Forward List" and
// "Set up fingerprint browser", which ask for the sign-in first, and "Refresh". Longer
// translations widen them rather than cut them.
#include <QHBoxLayout>
#include <QPushButton>

#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

struct HomeProxyListActions {
  static constexpr int kButtonGap = 20;
  static constexpr QSize kButtonSize{150, 34};
  static constexpr int kFingerprintMinWidth = 200;

  QPushButton* portForwardList;
  QPushButton* fingerprint;
  QPushButton* refresh;
  // The three side by side, to be centred in the bar.
  QHBoxLayout* buttons;

  // filledPortForwardList: "Port Forward List" filled blue, else outlined like the others.
  static HomeProxyListActions build(const HomeViewContext& context, QWidget* bar, bool filledPortForwardList,
                                    std::function<void()> refresh);
};

}  // namespace app
