#pragma once
// The "ISP Proxy" mode: the navigation, a 2-point divider and the panel of the chosen entry.
// A panel exists only while its flag is on, so it starts anew (scroll place, the lazy loader)
// each time it is shown again.
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeIspProxyLeftView;
class HomeRightProxyListView;

class HomeIspProxyView : public QWidget {
 public:
  static constexpr int kDividerWidth = 2;

  explicit HomeIspProxyView(const HomeViewContext& context, QWidget* parent = nullptr);

  HomeIspProxyLeftView* leftView() const { return left_; }
  // The panel shown now, and the proxy-list panel while it is the one.
  QWidget* panel() const { return panel_; }
  HomeRightProxyListView* proxyListPanel() const;

 private:
  void showPanel();

  HomeViewContext context_;
  HomeIspProxyLeftView* left_;
  QWidget* area_;
  QWidget* panel_ = nullptr;
};

}  // namespace app
