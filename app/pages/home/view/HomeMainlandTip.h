#pragma once
// The banner over the top bar while the service reports a mainland-China address; its cross
// hides it until the next IP check turns it on again.
#include <QFrame>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeMainlandTip : public QFrame {
 public:
  static constexpr QRect kGeometry{352, 0, 460, 30};

  explicit HomeMainlandTip(const HomeViewContext& context, QWidget* parent = nullptr);
  QPushButton* closeButton() const { return close_; }

 private:
  QPushButton* close_;
};

}  // namespace app
