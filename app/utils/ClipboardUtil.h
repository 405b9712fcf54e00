#pragma once
#include <QString>

namespace app {

struct ClipboardUtil {
  // An empty text is ignored: the clipboard keeps what it holds.
  static void setData(const QString& text);
};

}  // namespace app
