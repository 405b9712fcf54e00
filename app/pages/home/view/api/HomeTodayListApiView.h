#pragma once
// The "Today List API" tab: three buttons that choose the link view, the Tutorial link, and
// below them only the chosen view (the others are not kept, nor are their values).
#include <QPushButton>
#include <QWidget>

#include <array>

#include "common/Observable.h"
#include "pages/home/view/HomeViewContext.h"

namespace app {

class HomeTodayListApiLinkView;

class HomeTodayListApiView : public QWidget {
 public:
  static constexpr int kViews = 3;
  static const std::array<const char*, kViews>& buttonKeys();

  explicit HomeTodayListApiView(const HomeViewContext& context, QWidget* parent = nullptr);
  ~HomeTodayListApiView() override;

  QPushButton* button(int index) const { return buttons_[index]; }
  QPushButton* tutorialLink() const { return tutorial_; }
  bool tutorialHovered() const { return tutorialHover_(); }
  HomeTodayListApiLinkView* linkView() const { return view_; }

 private:
  void show(int index);

  HomeViewContext context_;
  Observable<bool> tutorialHover_{false};
  std::array<QPushButton*, kViews> buttons_{};
  QPushButton* tutorial_ = nullptr;
  HomeTodayListApiLinkView* view_ = nullptr;
};

}  // namespace app
