#pragma once
// The new-version overlay: a dimmed window with the version card. A forced update has no
// cross and stays after "Update Now"; an optional one closes with either.
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"

namespace app {

class ServiceHtmlView;

class HomeUpdateView : public QWidget {
 public:
  static constexpr QSize kCardSize{480, 500};

  explicit HomeUpdateView(const HomeViewContext& context, QWidget* parent = nullptr);

  // Null for a forced update.
  QPushButton* closeButton() const { return close_; }
  QPushButton* updateButton() const { return update_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The overlay takes every press: the window below is blocked.
  void mousePressEvent(QMouseEvent* event) override;

 private:
  HomeViewContext context_;
  QWidget* card_;
  QPushButton* close_ = nullptr;
  QPushButton* update_;
};

}  // namespace app
