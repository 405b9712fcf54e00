#pragma once
// The banner card of the ISP page's navigation: the service's banners side by side, one
// 180-point picture in view, turned by the user only (a drag or a sideways wheel turn; it wraps
// at both ends), with one dot per banner under it. A tap on a picture opens its address; a tap
// on a dot slides to that banner in 300 milliseconds. The page in view is the home
// controller's bannerIndex.
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "common/Observable.h"
#include "pages/home/model/ConfigModels.h"

namespace app {

class NetworkImageView;

class BannerCarousel : public QWidget {
 public:
  static constexpr int kSide = 180;
  static constexpr int kDotSize = 4;
  static constexpr int kSlideMs = 300;
  using Open = std::function<void(const std::string& address)>;

  BannerCarousel(Observable<std::vector<BannerModel>>& banners, Observable<int>& index, Open open,
                 QWidget* parent = nullptr);

  int pageCount() const { return static_cast<int>(pictures_.size()); }
  NetworkImageView* picture(int page) const { return pictures_[static_cast<std::size_t>(page)]; }
  QWidget* dot(int page) const { return dots_[static_cast<std::size_t>(page)]; }
  // The user turns the carousel one page on (+1) or back (-1); it wraps at both ends.
  void turn(int pages);
  // A tap on a dot.
  void slideTo(int page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild(const std::vector<BannerModel>& banners);
  void showPage(int page);
  void paintDots();

  Observable<int>& index_;
  Open open_;
  QWidget* viewport_;
  QWidget* strip_;
  QWidget* dotRow_;
  std::vector<NetworkImageView*> pictures_;
  std::vector<QWidget*> dots_;
  std::vector<std::string> addresses_;
  QPropertyAnimation slide_;
  int pressX_ = 0;
  bool dragging_ = false;
};

}  // namespace app
