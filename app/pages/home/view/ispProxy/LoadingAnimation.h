#pragma once
// The list's loading animation: a ring of dots turning while the widget is shown.
#include <QTimer>
#include <QWidget>

namespace app {

class LoadingAnimation : public QWidget {
 public:
  static constexpr int kSize = 140;
  explicit LoadingAnimation(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int step_ = 0;
};

}  // namespace app
