#pragma once
// The proxy-list panel of the ISP page: the proxy list over a 34-point row of actions framed
// by 18-point gaps: "Test Records" and "Tutorial" at the left, "Port Forward List", "Set up
// fingerprint browser" and "Refresh" in the middle, "Country Code" at the right.
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeListView;

class HomeRightProxyListView : public QWidget {
 public:
  static constexpr int kActionHeight = 34;
  static constexpr int kActionGap = 18;

  explicit HomeRightProxyListView(const HomeViewContext& context, QWidget* parent = nullptr);

  HomeListView* list() const { return list_; }
  QPushButton* portForwardListButton() const { return portForwardList_; }
  QPushButton* fingerprintButton() const { return fingerprint_; }
  QPushButton* refreshButton() const { return refresh_; }
  QPushButton* testRecordsLink() const { return testRecords_; }
  QPushButton* tutorialLink() const { return tutorial_; }
  QPushButton* countryCodeLink() const { return countryCode_; }

 private:
  QWidget* actions();
  void openTestRecords();

  HomeViewContext context_;
  HomeListView* list_ = nullptr;
  QPushButton* portForwardList_ = nullptr;
  QPushButton* fingerprint_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* testRecords_ = nullptr;
  QPushButton* tutorial_ = nullptr;
  QPushButton* countryCode_ = nullptr;
};

}  // namespace app
