#pragma once
// The images the screens name ("images/login/rulePass.png"), rendered from the project's own
// SVG sources at build time and compiled in as Qt resources.
#include <QPixmap>
#include <QString>

namespace app {

struct AppImages {
  // Registers the compiled-in images; safe to call more than once.
  static void load();
  // The resource path of a named image: ":/images/...".
  static QString path(const QString& name);
  // A null pixmap when the name is not one of the images.
  static QPixmap pixmap(const QString& name);
};

}  // namespace app
