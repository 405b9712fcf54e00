#pragma once
// The modal layers over the main window: each dialog sits on its own layer with a dimming
// barrier that takes all input below it; layers stack in the order they were opened. Escape
// does to the dialog on top what a click on its barrier does, wherever the keyboard focus is.
// The keyboard stays in the dialog on top (Tab goes round its fields), and when it closes the
// focus goes back to where it was before it opened.
// The host keeps the flag that tells whether a tracked dialog (the sign-in family, the static
// edit dialog) is open, which the sign-in launchers read so that they never stack.
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <vector>

namespace app {

struct DialogOptions {
  bool tracked = false;
  // A click on the barrier closes the dialog.
  bool barrierDismissible = true;
  // The content covers the whole layer and places its box itself; otherwise it is centred.
  bool fillsLayer = false;
};

class DialogLayer;

class DialogHost : public QWidget {
  Q_OBJECT
 public:
  // Covers window and follows its size. keepAbove (the loading and toast layer) stays above
  // every dialog.
  explicit DialogHost(QWidget* window, QWidget* keepAbove = nullptr);
  ~DialogHost() override;

  // Takes ownership of content.
  void push(QWidget* content, const DialogOptions& options);
  // Closes the dialog on top; false when none is open.
  bool pop();
  // Closes that dialog wherever it is in the stack; false when it is not open.
  bool close(QWidget* content);
  // What a click outside the dialog on top does: closes it unless it stays for such clicks;
  // false when nothing closed.
  bool dismissTop();

  bool isDialogOpen() const { return trackedFlag_; }
  int count() const { return static_cast<int>(layers_.size()); }
  QWidget* top() const;
  // The dialogs from the bottom up.
  std::vector<QWidget*> dialogs() const;

 signals:
  void opened(QWidget* content);
  void closed(QWidget* content);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void removeLayer(std::size_t index);
  void returnFocus(QWidget* before);
  void restack();

  QPointer<QWidget> keepAbove_;
  // On the window, so that it answers wherever the focus is; it goes with the host.
  QPointer<QShortcut> escape_;
  std::vector<DialogLayer*> layers_;
  bool trackedFlag_ = false;
};

}  // namespace app
