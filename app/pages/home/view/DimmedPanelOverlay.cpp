/*
 * Paints a translucent backdrop and keeps a fixed-size panel centred on it whenever the layer is
 * resized, while swallowing presses beside the panel.
 */
#include "pages/home/view/DimmedPanelOverlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/home/view/HomeWidgets.h"

namespace app {

namespace {
constexpr QColor kDim{0, 0, 0, 77};  // 30 % black
}  // namespace

DimmedPanelOverlay::DimmedPanelOverlay(QSize panelSize, QWidget* parent) : QWidget(parent), panel_(new QFrame(this)) {
  // The style selects by this name, so widgets placed inside the panel don't inherit its
  // background and radius.
  panel_->setObjectName(QStringLiteral("overlayPanel"));
  panel_->setFixedSize(panelSize);
  panel_->setStyleSheet(QStringLiteral("#overlayPanel { background: white; border-radius: 10px; }"));
}

QWidget* DimmedPanelOverlay::titleBar(const QString& iconImage, const QString& title) {
  return dialogTitleBar(iconImage, title, close_, panel_);
}

void DimmedPanelOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DimmedPanelOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDim);
}

void DimmedPanelOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A 1000-wide layer with a 400-wide panel puts it at x = 300.
  panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

}  // namespace app
