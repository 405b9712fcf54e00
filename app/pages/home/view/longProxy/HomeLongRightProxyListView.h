#pragma once
// The static IP list page: the list area over a 34-point bar framed by 18-point gaps:
// "Tutorial" at the left, "Port Forward List", "Set up fingerprint browser" and "Refresh" in
// the middle, "Country Code" at the right.
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeLongListView;

class HomeLongRightProxyListView : public QWidget {
 public:
  static constexpr int kBarHeight = 34;
  static constexpr int kBarGap = 18;

  explicit HomeLongRightProxyListView(const HomeViewContext& context, QWidget* parent = nullptr);

  HomeLongListView* list() const { return list_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* fingerprintButton() const { return fingerprint_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* tutorialLink() const { return tutorial_; }
  QPushButton* countryCodeLink() const { return countryCode_; }

 private:
  QWidget* bottomBar();

  HomeViewContext context_;
  HomeLongListView* list_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* fingerprint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* tutorial_ = nullptr;
  QPushButton* countryCode_ = nullptr;
};

}  // namespace app
