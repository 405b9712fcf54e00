#pragma once
// The "Long-term Proxy" mode: the navigation, a 2-point divider and the page of the chosen
// entry (the static IP list, or the used list). A page exists only while its flag is on;
// what it must keep lives in the view models.
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLongProxyLeftView;
class HomeLongRightProxyListView;
class HomeLongRightUsedListView;

class HomeLongProxyView : public QWidget {
 public:
  static constexpr int kDividerWidth = 2;

  explicit HomeLongProxyView(const HomeViewContext& context, QWidget* parent = nullptr);

  HomeLongProxyLeftView* leftView() const { return left_; }
  QWidget* page() const { return page_; }
  // The static IP list page while it is the one shown, else null.
  HomeLongRightProxyListView* proxyListPage() const;
  // The used list page while it is the one shown, else null.
  HomeLongRightUsedListView* usedListPage() const;

 private:
  void showPage();

  HomeViewContext context_;
  HomeLongProxyLeftView* left_;
  QWidget* area_;
  QWidget* page_ = nullptr;
};

}  // namespace app
