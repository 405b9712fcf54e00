#pragma once
// The busy indicator and the short messages shown over the main window. Controllers reach it
// through the registry; the widget that draws it lives in the user-interface layer.
#include <QString>

namespace app {

enum class ToastKind { error, success, info };

class Toaster {
 public:
  virtual ~Toaster() = default;
  // Covers the window and takes all input until dismissed.
  virtual void showLoading(const QString& status = {}) = 0;
  virtual void dismissLoading() = 0;
  // Shown for two seconds.
  virtual void showToast(ToastKind kind, const QString& text) = 0;
};

}  // namespace app
