#include "common/WindowUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace app {
namespace {

const char* const kWindowButtonsHidden = "quenbyWindowButtonsHidden";

}  // namespace

void WindowUtil::setWindowSize(QWidget& window, QSize size, std::function<void()> shown) {
  // A window left in full screen, maximised or minimised comes back as a normal one first.
  window.setWindowState(Qt::WindowNoState);
  window.resize(size);
  const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry()));
  }
  window.setMinimumSize(size);
  window.show();
  window.raise();
  window.activateWindow();
  if (shown) QTimer::singleShot(0, &window, std::move(shown));
}

void WindowUtil::setWindowButtonsVisible(QWidget& window, bool visible) {
  window.setProperty(kWindowButtonsHidden, !visible);
}

bool WindowUtil::windowButtonsVisible(const QWidget& window) { return !window.property(kWindowButtonsHidden).toBool(); }

}  // namespace app
