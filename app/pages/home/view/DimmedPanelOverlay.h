#pragma once
// A layer of the main window over its whole area: 30 % black and, centred on it, a white
// panel of a fixed size. The backdrop takes every press, so the window under it stays as it
// is and the layer stays until its own controls close it.
#include <QFrame>
#include <QPushButton>
#include <QWidget>

namespace app {

class DimmedPanelOverlay : public QWidget {
 public:
  DimmedPanelOverlay(QSize panelSize, QWidget* parent);

  QFrame* panel() const { return panel_; }
  // The title bar's close icon, once titleBar made it.
  QPushButton* closeIcon() const { return close_; }

 protected:
  // The panel's title bar (dialogTitleBar of the main window's pieces).
  QWidget* titleBar(const QString& iconImage, const QString& title);

  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFrame* panel_;
  QPushButton* close_ = nullptr;
};

}  // namespace app
