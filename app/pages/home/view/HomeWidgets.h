#pragma once
// Pieces the main window's views share: its colours, white cards, icons that swap to their
// "_hov" picture while a hover flag is on, line edits bound to a controller's text, and the
// view of HTML from the service.
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

#include <functional>
#include <string>

#include "common/Observable.h"

namespace app {

namespace HomeStyle {
inline constexpr const char* kBlue = "#0086FF";
inline constexpr const char* kText = "#1F2329";
inline constexpr const char* kGrey = "#8A8F99";
inline constexpr const char* kRed = "#F5483B";
inline constexpr const char* kBand = "#F5F7FA";
inline constexpr const char* kBorder = "#E4E7ED";
}  // namespace HomeStyle

// Styles frame as an alert's white card of that width with 10-point corners.
void styleAlertCard(QFrame* frame, int width);
// A white button with a blue outline, beside a primary one.
QPushButton* secondaryButton(const QString& text, QSize size);
// The whole pixels a text takes on one line in the font: its exact advance rounded up. Qt cuts
// a text with an ellipsis as soon as that exact advance passes its room, so a room of the
// advance rounded to the nearest pixel can cut it by a fraction of one.
int wholeTextWidth(const QFont& font, const QString& text);
// Widens button to its text (after a change of language), never below minimumWidth.
void fitToText(QPushButton* button, int minimumWidth);
// The line a line edit draws its text in: its contents less the style's frame, padding and
// text margins, and the gap it keeps on each side.
QRect lineEditTextLine(const QLineEdit* edit);
int lineEditTextRoom(const QLineEdit* edit);
// The width line edit needs to show text whole on its one line: the text, and beside it the
// frame, padding and margins of the edit's style and the cursor after the last character.
int lineEditWidthFor(const QLineEdit* edit, const QString& text);
// Widens edit to show its hint whole (after a change of language), never below minimumWidth.
void fitToHint(QLineEdit* edit, int minimumWidth);
// A thin scroll bar for lists inside small cards.
QString thinScrollBarStyle();

// A mode's frame: left, a divider of dividerWidth, then area taking the rest with an empty
// column layout for the page it shows.
void layOutModeFrame(QWidget* frame, QWidget* left, int dividerWidth, QWidget* area);

// The bar over a large dialog card, kTitleBarHeight high: the icon, the title and, at its right
// end, the close icon, which close receives.
inline constexpr int kTitleBarHeight = 40;
QWidget* dialogTitleBar(const QString& icon, const QString& title, QPushButton*& close, QWidget* parent);

// A borderless button of that size that shows only its icon.
void styleFlatIconButton(QPushButton* button, QSize size);

// A flat icon button drawn from "..._nor.png"; while hover is on it shows "..._hov.png".
// The pointer entering and leaving the button sets hover.
class HoverIconButton : public QPushButton {
 public:
  HoverIconButton(const QString& normalImage, QSize size, Observable<bool>& hover, QWidget* parent = nullptr);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Observable<bool>& hover_;
};

// A link that shows as much of its text as its width allows, cut with an ellipsis and then
// with the whole text in its tool tip: for a text of the service that no layout can foresee.
class ElidedLinkButton : public QPushButton {
 public:
  explicit ElidedLinkButton(QWidget* parent = nullptr) : QPushButton(parent) {}

  void setFullText(const QString& text);
  const QString& fullText() const { return full_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void refit();

  // Room left beside the text, against the rounding of its measures.
  static constexpr int kSlack = 2;
  QString full_;
};

// Tells onChange when the pointer enters (true) and leaves (false) watched; false at once.
class HoverTracker : public QObject {
 public:
  HoverTracker(QWidget* watched, std::function<void(bool)> onChange);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(bool)> onChange_;
};

// Shows and edits text; the controller's text wins when both change.
void bindLineEdit(QLineEdit* edit, Observable<std::string>& text);

// HTML from the service, read-only. Links never open by themselves: onLink receives them
// (the caller opens http and https only), and the only pictures are http and https ones and
// pictures inside their addresses, decoded in the background; nothing is read from the disk.
class ServiceHtmlView : public QTextBrowser {
 public:
  explicit ServiceHtmlView(std::function<void(const QUrl&)> onLink, QWidget* parent = nullptr);

 protected:
  QVariant loadResource(int type, const QUrl& name) override;
};

// The plain text of HTML from the service, parsed twice so that escaped markup becomes text
// too; text without markup comes back unchanged.
QString plainTextOfHtml(const QString& html);

}  // namespace app
