#pragma once
// The strip over the ISP lists: the IP balance with its return record, returned IPs, refresh
// and recharge, and this client's public IP with "Check".
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HoverIconButton;

class HomeRightTopView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTopMargin = 14;
  static constexpr int kGap = 20;

  explicit HomeRightTopView(const HomeViewContext& context, QWidget* parent = nullptr);

  QLabel* ipsNumberLabel() const { return ipsNumber_; }
  QLabel* returnIpLabel() const { return returnIp_; }
  QPushButton* returnRecordButton() const { return returnRecord_; }
  HoverIconButton* refreshButton() const { return refresh_; }
  QPushButton* rechargeLink() const { return recharge_; }
  QLabel* localIpLabel() const { return localIp_; }
  QPushButton* checkLink() const { return check_; }

 private:
  QWidget* balanceCard();
  QWidget* localIpCard();
  void showAccount();

  HomeViewContext context_;
  QLabel* ipsNumber_ = nullptr;
  QLabel* returnIp_ = nullptr;
  QPushButton* returnRecord_ = nullptr;
  HoverIconButton* refresh_ = nullptr;
  QPushButton* recharge_ = nullptr;
  QLabel* localIp_ = nullptr;
  QPushButton* check_ = nullptr;
};

}  // namespace app
