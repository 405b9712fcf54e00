#pragma once
// The pieces of the modes' left navigation columns. One entry, 40 points high: the marker at the left edge (shown
// while selected), a small dot and the label over the entry's background, all three drawn
// from the navigation model's observables. A press anywhere on it is a tap.
#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

class HomePageController;

// The top row of a mode's left column: the logo, then "V" and the application's version in
// small grey type (redrawn when it changes); indent from the left edge.
QHBoxLayout* navigationBrandRow(HomePageController& home, int indent, QLabel*& version, QWidget* parent);

class HomeNavigationEntry : public QWidget {
 public:
  static constexpr int kHeight = 40;

  struct Look {
    Observable<std::string>& background;
    Observable<double>& markerOpacity;
    Observable<std::string>& dotColor;
  };

  HomeNavigationEntry(const QString& text, Look look, std::function<void()> tap, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::function<void()> tap_;
  QLabel* label_;
};

}  // namespace app
