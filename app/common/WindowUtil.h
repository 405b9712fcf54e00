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

  // Shows or hides the window buttons (close, minimise, maximise) of the frame the window
  // manager draws, through the window's flags: hidden, the frame keeps its title bar (the
  // window still moves and resizes) and offers none of the three. The window is not created
  // again, so nothing on it flickers or loses its state.
  static void setWindowButtonsVisible(QWidget& window, bool visible);
  static bool windowButtonsVisible(const QWidget& window);
};

}  // namespace app
