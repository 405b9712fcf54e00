#include "common/WindowUtil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

namespace app {
namespace {

constexpr Qt::WindowFlags kWindowButtons =
    Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint;
// With these the window manager draws only what the flags name: a title bar without buttons.
constexpr Qt::WindowFlags kChosenFrame = Qt::CustomizeWindowHint | Qt::WindowTitleHint;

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
  Qt::WindowFlags flags = window.windowFlags() & ~(kWindowButtons | kChosenFrame);
  if (!visible) flags |= kChosenFrame;
  if (flags == window.windowFlags()) return;
  // setWindowFlags would hide the window and create it anew; a shown window takes new flags
  // in place through its platform window.
  window.overrideWindowFlags(flags);
  if (QWindow* handle = window.windowHandle()) handle->setFlags(flags);
}

bool WindowUtil::windowButtonsVisible(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  const Qt::WindowFlags flags = handle ? handle->flags() : window.windowFlags();
  return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

}  // namespace app
