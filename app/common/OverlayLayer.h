#pragma once
// The loading and toast layer of the main window: a half-opaque black mask that takes all
// input while anything is up, and a white panel with the indicator or the toast's icon.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "common/Toaster.h"

namespace app {

class OverlayLayer : public QWidget, public Toaster {
  Q_OBJECT
 public:
  static constexpr int kIconSize = 45;

  // Covers parent and follows its size.
  explicit OverlayLayer(QWidget* parent);

  void showLoading(const QString& status = {}) override;
  void dismissLoading() override;
  void showToast(ToastKind kind, const QString& text, int milliseconds = kToastMilliseconds) override;

  bool loadingShown() const { return loading_; }
  std::optional<ToastKind> toastShown() const { return toast_; }
  QString shownText() const { return text_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Input meets the mask while it is up, never the page below.
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refresh();
  void returnFocus();
  bool showsIcon() const { return loading_ || (toast_ && *toast_ != ToastKind::plain); }
  QRect panelRect() const;
  void paintIndicator(QPainter& painter, const QRect& icon) const;
  void paintToastIcon(QPainter& painter, const QRect& icon, ToastKind kind) const;

  bool loading_ = false;
  std::optional<ToastKind> toast_;
  QString text_;
  QPointer<QWidget> focusBefore_;
  QTimer toastTimer_;
  QTimer spinTimer_;
  int spinAngle_ = 0;
};

}  // namespace app
