#pragma once
// The strip over the static IP list: the balance card (the total static IPs, or the title of
// the global-balance notice as a link, with refresh, "Details" and "Recharge") and the card
// with this client's public IP and "Check".
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class ElidedLinkButton;
class HoverIconButton;

class HomeLongRightTopView : public QWidget {
 public:
  static constexpr int kTopMargin = 14;
  static constexpr int kLeftMargin = 16;
  static constexpr int kGap = 20;

  explicit HomeLongRightTopView(const HomeViewContext& context, QWidget* parent = nullptr);

  // "Total IPs", or the notice's title while a global-balance record is loaded.
  ElidedLinkButton* titleLabel() const { return title_; }
  QLabel* totalLabel() const { return total_; }
  HoverIconButton* refreshButton() const { return refresh_; }
  QPushButton* detailsLink() const { return details_; }
  QPushButton* rechargeLink() const { return recharge_; }
  QLabel* localIpLabel() const { return localIp_; }
  QPushButton* checkLink() const { return check_; }

 private:
  QWidget* balanceCard();
  void showTitle();

  HomeViewContext context_;
  ElidedLinkButton* title_ = nullptr;
  QLabel* total_ = nullptr;
  HoverIconButton* refresh_ = nullptr;
  QPushButton* details_ = nullptr;
  QPushButton* recharge_ = nullptr;
  QLabel* localIp_ = nullptr;
  QPushButton* check_ = nullptr;
};

}  // namespace app
