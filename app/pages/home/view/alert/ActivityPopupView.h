#pragma once
// The activity pop-up: the campaign's picture, which opens the campaign's page, and a close
// button beside it.
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class HoverIconButton;
class NetworkImageView;

class ActivityPopupView : public QWidget {
 public:
  static constexpr QSize kImageSize{420, 608};
  static constexpr int kCloseSize = 30;

  explicit ActivityPopupView(const HomeViewContext& context, QWidget* parent = nullptr);

  NetworkImageView* image() const { return image_; }
  HoverIconButton* closeButton() const { return close_; }

 private:
  HomeViewContext context_;
  NetworkImageView* image_;
  HoverIconButton* close_;
};

}  // namespace app
