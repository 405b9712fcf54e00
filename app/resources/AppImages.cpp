#include "resources/AppImages.h"

#include <QtGlobal>

// The generated initialiser lives in a static library, so it must be referenced to be linked.
static void initImageResources() { Q_INIT_RESOURCE(images); }

namespace app {

void AppImages::load() {
  static const bool loaded = (initImageResources(), true);
  (void)loaded;
}

QString AppImages::path(const QString& name) { return QStringLiteral(":/") + name; }

QPixmap AppImages::pixmap(const QString& name) {
  load();
  return QPixmap(path(name));
}

}  // namespace app
