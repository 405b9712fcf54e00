#pragma once
// Size and placement of the main window.
#include <QSize>
#include <QWidget>

#include <functional>

namespace app {

struct WindowUtil {
  static inline const QSize mainSize{1250, 810};

  // Brings the window back to a normal state, sizes it, centres it on its screen, makes the
  // size its minimum and shows and focuses it; shown runs once that has happened.
  static void setWindowSize(QWidget& window, QSize size, std::function<void()> shown = {});

  // The title bar stays hidden; this shows or hides the window buttons in it. Linux window
  // managers draw their own frame, so only the request is kept (windowButtonsVisible).
  static void setWindowButtonsVisible(QWidget& window, bool visible);
  static bool windowButtonsVisible(const QWidget& window);
};

}  // namespace app
