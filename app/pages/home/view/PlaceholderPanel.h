#pragma once
// What stands where a screen of a later step will go: a mode's panel with the mode's name.
#include <QWidget>

namespace app {

// An empty panel with a name in its centre.
class PlaceholderPanel : public QWidget {
 public:
  explicit PlaceholderPanel(const QString& name, QWidget* parent = nullptr);
};

}  // namespace app
