#pragma once
// The help bubble of the static "Direct connection" menu item: a 200-point black box with
// white 12-point text. It is a top-level tool-tip window, so it stands over the row menu (a
// window of its own) as well as over the main window.
#include <QLabel>
#include <QWidget>

namespace app {

class DirectConnectionGuideView : public QWidget {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kPadding = 8;
  // clang-format off
  static constexpr const char* kTextKey = "Click to specify the IP port and copy the command to the pasteboard according to the set Host:Port, Username:Password format. You can use it directly in the fingerprint browser.";
  // clang-format on

  explicit DirectConnectionGuideView(const QString& text, QWidget* parent = nullptr);
  QLabel* text() const { return text_; }

 private:
  QLabel* text_;
};

}  // namespace app
