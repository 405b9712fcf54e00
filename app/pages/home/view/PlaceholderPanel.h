#pragma once
// What stands where a screen of a later step will go: a mode's panel with the mode's name, a
// layer card with its name and a cross that turns its flag off, and a dialog with its title.
#include <QFrame>
#include <QWidget>

#include <functional>

namespace app {

// An empty panel with a name in its centre.
class PlaceholderPanel : public QWidget {
 public:
  explicit PlaceholderPanel(const QString& name, QWidget* parent = nullptr);
};

// A small white card with a title and a cross; close runs on the cross.
class PlaceholderCard : public QFrame {
 public:
  PlaceholderCard(const QString& title, QSize size, std::function<void()> close, QWidget* parent = nullptr);
};

}  // namespace app
