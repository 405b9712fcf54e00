#pragma once
// The renewal dialog of one used static IP: its IP and country, the account's packages for
// that country as cards with the IPs each has left, the expiry the chosen card would give,
// and "Renew" (one IP of the chosen package) or "Recharge" (the static payment page) when
// that package has none left. It follows the static view model's packages and chosen card.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>
#include <vector>

#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/model/StaticModels.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

// One package: its name, a divider, "IPs remaining" and the balance over its card picture.
class RenewPackageCard : public QWidget {
 public:
  static constexpr QSize kSize{120, 94};

  RenewPackageCard(const StaticIpInfoListModel& package, const HomeViewContext& context, std::function<void()> tap,
                   QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  QLabel* nameLabel() const { return name_; }
  QLabel* balanceLabel() const { return balance_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<void()> tap_;
  QLabel* name_;
  QLabel* balance_;
  bool selected_ = false;
};

class HomeRenewSelectionAlert : public QFrame {
 public:
  static constexpr QSize kSize{552, 368};
  static constexpr int kHeaderHeight = 60;
  static constexpr int kCardGap = 12;
  static constexpr QSize kButtonSize{100, 36};

  HomeRenewSelectionAlert(const HomeViewContext& context, StaticRenewalTarget target, QWidget* parent = nullptr);

  bool showsEmptyState() const { return body_->currentWidget() == empty_; }
  QLabel* emptyText() const { return emptyText_; }
  int cardCount() const { return static_cast<int>(cards_.size()); }
  RenewPackageCard* card(int position) const { return cards_.at(static_cast<std::size_t>(position)); }
  QLabel* ipLabel() const { return ip_; }
  QLabel* countryLabel() const { return country_; }
  // The date the chosen card would give, empty without one.
  QLabel* expiryLabel() const { return expiry_; }
  QPushButton* closeIcon() const { return close_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* mainButton() const { return main_; }

 private:
  QWidget* header();
  QWidget* emptyState();
  QWidget* choice();
  QWidget* buttonRow();
  // The cards of the country's packages, anew whenever the packages are reloaded.
  void showPackages();
  // The chosen card's look, its expiry and the main button's label.
  void showChoice();
  void close();

  HomeViewContext context_;
  StaticRenewalTarget target_;
  QLabel* ip_ = nullptr;
  QLabel* country_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QWidget* choice_ = nullptr;
  QWidget* strip_ = nullptr;
  std::vector<RenewPackageCard*> cards_;
  QLabel* expiry_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* main_ = nullptr;
};

}  // namespace app
