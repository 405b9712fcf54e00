#pragma once
// The detection dialog's first-use guide: its top layer, black at half opacity with 10-point
// corners over the whole dialog, and the tip card on the target field, 240 points from the
// top and 200 from the right edge. "OK" ends it for good; until then it shows at every
// opening. The layer takes every press outside its button.
#include <QPushButton>
#include <QWidget>

#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/guide/GuideCard.h"

namespace app {

class GuideTestRecordStartTip : public QWidget {
 public:
  static constexpr int kCardTop = 240;
  static constexpr int kCardFromRight = 200;
  static constexpr int kRadius = 10;
  static constexpr const char* kTextKey =
      "You can manually enter or select a recommended domain name to check IP availability. No fees will be charged "
      "if the IP detection fails.";

  GuideTestRecordStartTip(const HomeViewContext& context, QWidget* parent);

  GuideCard* card() const { return card_; }
  QPushButton* button() const { return card_->button(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  GuideCard* card_;
};

}  // namespace app
