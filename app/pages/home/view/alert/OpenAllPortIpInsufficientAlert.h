#pragma once
// Before forwarding every port: the balance covers fewer IPs than there are ports, so the
// user recharges or extracts as many as the balance allows.
#include <QFrame>
#include <QPushButton>

#include <functional>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class OpenAllPortIpInsufficientAlert : public QFrame {
 public:
  static constexpr int kWidth = 440;

  OpenAllPortIpInsufficientAlert(const HomeViewContext& context, std::function<void()> extract, long long ipBalance,
                                 long long portCount, QWidget* parent = nullptr);

  QPushButton* rechargeButton() const { return recharge_; }
  QPushButton* extractButton() const { return extract_; }
  QPushButton* closeButton() const { return close_; }

 private:
  HomeViewContext context_;
  QPushButton* recharge_;
  QPushButton* extract_;
  QPushButton* close_;
};

}  // namespace app
