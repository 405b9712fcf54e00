#pragma once
// A first-run guide over the whole window: the dimmed layer with a hole over the control it
// explains, and a white tip card near it with a title, a text, one button and a small arrow
// under the card. The hole follows the control's real place (a window larger than 1250 by 810
// moves it); only when the control is not shown does the hole take its place in a window of
// that size. The layer takes every press outside its button, so the window waits for it.
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/guide/GuideCard.h"
#include "pages/home/view/guide/HolePainter.h"

namespace app {

class WindowGuide : public QWidget {
 public:
  static constexpr int kFromBottom = 70;
  static constexpr QSize kArrowSize{20, 10};

  struct Tip {
    const char* textKey;
    const char* buttonKey;
    // The control the hole shows, or null while it is not on screen.
    std::function<QWidget*()> target;
    QRectF fallbackHole;
    // Where the card stands: this far from the left edge, or when negative, from the right.
    int fromLeft;
    int fromRight;
    std::function<void()> pressed;
  };

  WindowGuide(const HomeViewContext& context, Tip tip, QWidget* parent);

  // The hole as it is painted now, in this layer's coordinates.
  QRectF hole() const;
  GuideCard* card() const { return card_; }
  QPushButton* button() const { return button_; }
  QLabel* arrow() const { return arrow_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void placeCard();

  Tip tip_;
  GuideCard* card_;
  QPushButton* button_;
  QLabel* arrow_;
};

// The first guide: the "Port Forward List" button of the proxy list; "Next" opens the second.
class GuidePortForwardTip : public WindowGuide {
 public:
  static constexpr QRectF kFallbackHole{448, 753, 164, 44};
  GuidePortForwardTip(const HomeViewContext& context, QWidget* parent);
};

// The second guide: the "Test Records" link; "OK" stores that the guides were seen.
class GuideTestRecordTip : public WindowGuide {
 public:
  static constexpr QRectF kFallbackHole{216, 756, 100, 40};
  GuideTestRecordTip(const HomeViewContext& context, QWidget* parent);
};

}  // namespace app
