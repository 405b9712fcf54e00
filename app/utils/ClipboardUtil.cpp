/*
 * Puts non-empty text on the system clipboard through the running application object.
 */
#include "utils/ClipboardUtil.h"

#include <QClipboard>
#include <QGuiApplication>

namespace app {

void ClipboardUtil::setData(const QString& text) {
  if (text.isEmpty()) return;
  QGuiApplication::clipboard()->setText(text);
}

}  // namespace app
