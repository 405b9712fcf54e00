#pragma once
// The "Long-term Proxy" mode's navigation, 198 points wide: the logo with the version, the
// caption, the "ProxyList" and "Used List" entries drawn from the static navigation model,
// and at the foot the support box or, once the activity pop-up was closed, its side picture.
#include <QLabel>
#include <QWidget>

#include <array>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeNavigationEntry;
class HomePopupSideBox;
class HomeSupportBox;

class HomeLongProxyLeftView : public QWidget {
 public:
  static constexpr int kWidth = 198;
  static constexpr int kSupportBoxWidth = 180;
  static constexpr int kEntries = 2;

  explicit HomeLongProxyLeftView(const HomeViewContext& context, QWidget* parent = nullptr);

  // 0 "ProxyList", 1 "Used List".
  HomeNavigationEntry* entry(int position) const { return entries_[static_cast<std::size_t>(position)]; }
  QLabel* versionLabel() const { return version_; }
  // Null while the other box is shown.
  HomeSupportBox* supportBox() const { return support_; }
  HomePopupSideBox* popupBox() const { return popup_; }

 private:
  void showFoot(bool popupClosed);

  HomeViewContext context_;
  std::array<HomeNavigationEntry*, kEntries> entries_{};
  QLabel* version_ = nullptr;
  QWidget* foot_ = nullptr;
  HomeSupportBox* support_ = nullptr;
  HomePopupSideBox* popup_ = nullptr;
};

}  // namespace app
