#pragma once
// The ISP page's navigation, 198 points wide: the logo with the version, the heading, the four
// entries (proxy list, today list, favourites, API) drawn from the navigation view model, and
// at the bottom either the banner card or, once the activity pop-up was closed, the pop-up's
// side picture; under both the service's website link.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <array>

#include "pages/home/view/HomeNavigationEntry.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class BannerCarousel;
class NetworkImageView;

class HomeIspProxyLeftView : public QWidget {
 public:
  static constexpr int kWidth = 198;
  static constexpr int kEntryHeight = HomeNavigationEntry::kHeight;
  static constexpr int kEntries = 4;
  // The entries' numbers for clickLeftButton, top to bottom.
  static constexpr std::array<int, kEntries> kEntryNumbers{1, 2, 4, 5};

  explicit HomeIspProxyLeftView(const HomeViewContext& context, QWidget* parent = nullptr);

  QWidget* entry(int position) const { return entries_[static_cast<std::size_t>(position)]; }
  QLabel* versionLabel() const { return version_; }
  // Null while the other block is shown.
  BannerCarousel* carousel() const { return carousel_; }
  NetworkImageView* sideImage() const { return sideImage_; }
  QPushButton* websiteLink() const { return website_; }

 private:
  QWidget* makeEntry(int position);
  void showBottom(bool popupClosed);
  void showWebsite();

  HomeViewContext context_;
  std::array<QWidget*, kEntries> entries_{};
  QLabel* version_ = nullptr;
  QWidget* bottom_ = nullptr;
  BannerCarousel* carousel_ = nullptr;
  NetworkImageView* sideImage_ = nullptr;
  QPushButton* website_ = nullptr;
};

}  // namespace app
