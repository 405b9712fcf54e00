#include "pages/home/view/DimmedPanelOverlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {
constexpr QColor kDim{0, 0, 0, 77};  // 30 % black
}  // namespace

DimmedPanelOverlay::DimmedPanelOverlay(QSize panelSize, QWidget* parent) : QWidget(parent), panel_(new QFrame(this)) {
  panel_->setObjectName(QStringLiteral("overlayPanel"));
  panel_->setFixedSize(panelSize);
  panel_->setStyleSheet(QStringLiteral("#overlayPanel { background: white; border-radius: 10px; }"));
}

QWidget* DimmedPanelOverlay::titleBar(const QString& iconImage, const QString& title) {
  auto* bar = new QWidget(panel_);
  bar->setFixedHeight(kTitleHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(iconImage, bar));
  row->addWidget(textLabel(title, 11, HomeStyle::kText, true, bar));
  row->addStretch();
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16}, bar);
  row->addWidget(close_);
  return bar;
}

void DimmedPanelOverlay::mousePressEvent(QMouseEvent* event) { event->accept(); }

void DimmedPanelOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDim);
}

void DimmedPanelOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  panel_->move((width() - panel_->width()) / 2, (height() - panel_->height()) / 2);
}

}  // namespace app
