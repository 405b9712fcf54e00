#pragma once
// The API extraction page, pushed over the whole window from the ISP page's "API" entry: a top
// bar with Return, a narrow navigation between "Random Proxy" and "Today List API", and the
// chosen tab's view (built anew at each showing). The tab itself lives in the home controller,
// so the page reopens on the tab that was left.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class IspApiPage : public QWidget {
 public:
  static constexpr int kNavigationWidth = 190;
  static constexpr int kTopBarHeight = 50;
  static constexpr int kTabs = 2;

  // back pops the page's route.
  IspApiPage(const HomeViewContext& context, std::function<void()> back, QWidget* parent = nullptr);
  ~IspApiPage() override;

  QWidget* topBar() const { return topBar_; }
  QPushButton* returnButton() const { return return_; }
  bool topBarHovered() const { return topBarHover_(); }
  QPushButton* tab(int index) const { return tabs_[index]; }
  // HomeRightApiView or HomeTodayListApiView.
  QWidget* body() const { return body_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QWidget* makeTopBar();
  QWidget* makeNavigation();
  void showTab(int index);

  HomeViewContext context_;
  std::function<void()> back_;
  Observable<bool> topBarHover_{false};
  QWidget* topBar_ = nullptr;
  QPushButton* return_ = nullptr;
  std::array<QPushButton*, kTabs> tabs_{};
  QWidget* bodyArea_ = nullptr;
  QWidget* body_ = nullptr;
};

}  // namespace app
