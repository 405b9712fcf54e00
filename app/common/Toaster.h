#pragma once
// The busy indicator and the short messages shown over the main window. Controllers reach it
// through the registry; the widget that draws it lives in the user-interface layer.
#include <QString>

#include <string>

namespace app {

// Information, success and error toasts carry their mark; a plain toast is the text alone.
enum class ToastKind { error, success, info, plain };

// "error", "success", "info" or "plain", for log lines and test records.
inline std::string toastKindName(ToastKind kind) {
  switch (kind) {
    case ToastKind::error: return "error";
    case ToastKind::success: return "success";
    case ToastKind::info: return "info";
    case ToastKind::plain: return "plain";
  }
  return "plain";
}

class Toaster {
 public:
  virtual ~Toaster() = default;
  // Covers the window and takes all input until dismissed.
  virtual void showLoading(const QString& status = {}) = 0;
  virtual void dismissLoading() = 0;
  static constexpr int kToastMilliseconds = 2000;

  virtual void showToast(ToastKind kind, const QString& text, int milliseconds = kToastMilliseconds) = 0;
};

}  // namespace app
