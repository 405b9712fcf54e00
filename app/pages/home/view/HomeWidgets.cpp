/*
 * Builds and styles the small widgets the views share, and keeps them fitted to their text and in
 * step with observable values. The sizing helpers polish a widget before measuring it, so that its
 * style sheet's font and padding count. State flows through Observable values: a hover flag picks
 * an icon, and a line edit and its text update each other. The HTML view passes clicked links to a
 * callback and fills in pictures as they arrive. Observables are held by reference, so they must
 * outlive the widgets bound to them.
 */
#include "pages/home/view/HomeWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

#include "common/NetworkImage.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/WebAddress.h"

namespace app {

void styleAlertCard(QFrame* frame, int width) {
  frame->setObjectName(QStringLiteral("alertCard"));
  frame->setFixedWidth(width);
  // The selector names the object because a bare QFrame rule would also reach the labels inside
  // the card, QLabel being a QFrame.
  frame->setStyleSheet(QStringLiteral("QFrame#alertCard { background: white; border-radius: 10px; }"));
}

QPushButton* secondaryButton(const QString& text, QSize size) {
  auto* button = new QPushButton(text);
  button->setFixedSize(size);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; color: %1;"
                                       " background: white; font-size: 12pt; }")
                            .arg(QLatin1String(HomeStyle::kBlue)));
  return button;
}

int wholeTextWidth(const QFont& font, const QString& text) {
  return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The text gets 14 pixels on each side: a text 60 wide with a minimum of 80 gives 88, while one 40
// wide stays at 80.
void fitToText(QPushButton* button, int minimumWidth) {
  button->ensurePolished();
  const int text = button->fontMetrics().horizontalAdvance(button->text());
  button->setFixedWidth(std::max(minimumWidth, text + 2 * 14));
}

namespace {

// The style option is protected; a class of the edit's makes it public.
struct LineEditOption : QLineEdit {
  using QLineEdit::initStyleOption;
};

// The gap a line edit keeps on each side of its line, inside its contents.
constexpr int kLineEditMargin = 2;

}  // namespace

QRect lineEditTextLine(const QLineEdit* edit) {
  edit->ensurePolished();
  // Named through LineEditOption, the member is still one of QLineEdit, so its pointer applies to
  // a plain edit without a cast.
  QStyleOptionFrame option;
  (edit->*(&LineEditOption::initStyleOption))(&option);
  const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  return contents.marginsRemoved(edit->textMargins()).adjusted(kLineEditMargin, 0, -kLineEditMargin, 0);
}

int lineEditTextRoom(const QLineEdit* edit) { return lineEditTextLine(edit).width(); }

int lineEditWidthFor(const QLineEdit* edit, const QString& text) {
  // Width less room is what the style takes beside the text, whatever the present width: an edit
  // 200 wide with a room of 176 needs 24 + 150 + 1 = 175 for a text 150 wide.
  const int room = lineEditTextRoom(edit);
  return edit->width() - room + edit->fontMetrics().horizontalAdvance(text) + 1;
}

void fitToHint(QLineEdit* edit, int minimumWidth) {
  // The width is set outright, so a shorter hint also narrows the edit again, down to the minimum.
  edit->setFixedWidth(std::max(minimumWidth, lineEditWidthFor(edit, edit->placeholderText())));
}

// The frame and the area must come without a layout, as each is given its own here.
void layOutModeFrame(QWidget* frame, QWidget* left, int dividerWidth, QWidget* area) {
  auto* row = new QHBoxLayout(frame);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(left);
  auto* divider = new QWidget(frame);
  divider->setFixedWidth(dividerWidth);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  row->addWidget(divider);
  row->addWidget(area, 1);
  auto* page = new QVBoxLayout(area);
  page->setContentsMargins(0, 0, 0, 0);
}

QString thinScrollBarStyle() {
  return QStringLiteral("QScrollBar:vertical { width: 6px; background: transparent; margin: 2px 0; }"
                        "QScrollBar::handle:vertical { background: #C9CDD4; border-radius: 3px; min-height: 24px; }"
                        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

// The bar belongs to parent and the button to the bar; close is overwritten, so the caller
// connects it after this call.
QWidget* dialogTitleBar(const QString& icon, const QString& title, QPushButton*& close, QWidget* parent) {
  auto* bar = new QWidget(parent);
  bar->setFixedHeight(kTitleBarHeight);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(icon, bar));
  row->addWidget(textLabel(title, 11, HomeStyle::kText, true, bar));
  row->addStretch();
  close = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16}, bar);
  row->addWidget(close);
  return bar;
}

void styleFlatIconButton(QPushButton* button, QSize size) {
  button->setIconSize(size);
  // The button is exactly as large as its icon, which is why the style below leaves no border or
  // padding.
  button->setFixedSize(size);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
}

void ElidedLinkButton::setFullText(const QString& text) {
  full_ = text;
  // The layout is told of the new hint, but a width that stays the same brings no resize event, so
  // the text is also refitted directly.
  updateGeometry();
  refit();
}

// Measured from full_, not from the text shown: a hint taken from a cut text would keep the link
// from growing back. An advance of 100 asks for 104, of which refit() uses 102.
QSize ElidedLinkButton::sizeHint() const {
  ensurePolished();
  return {fontMetrics().horizontalAdvance(full_) + 2 * kSlack, QPushButton::sizeHint().height()};
}

// Small enough for a layout to squeeze the link down to little more than its ellipsis.
QSize ElidedLinkButton::minimumSizeHint() const {
  ensurePolished();
  return {fontMetrics().horizontalAdvance(QStringLiteral("……")), QPushButton::minimumSizeHint().height()};
}

void ElidedLinkButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  refit();
}

void ElidedLinkButton::refit() {
  const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width() - kSlack);
  if (text() != shown) setText(shown);
  setToolTip(shown == full_ ? QString() : full_);
}

HoverIconButton::HoverIconButton(const QString& normalImage, QSize size, Observable<bool>& hover, QWidget* parent)
    : QPushButton(parent), hover_(hover) {
  styleFlatIconButton(this, size);
  QString hoverImage = normalImage;
  // A name without "_nor.png" stays as it is, and both states then show the same picture.
  hoverImage.replace(QLatin1String("_nor.png"), QLatin1String("_hov.png"));
  const QIcon normal(AppImages::pixmap(normalImage));
  const QIcon hovered(AppImages::pixmap(hoverImage));
  watchWhileAlive<bool>(this, hover_, [this, normal, hovered](bool on) { setIcon(on ? hovered : normal); });
}

void HoverIconButton::enterEvent(QEnterEvent* event) {
  QPushButton::enterEvent(event);
  // Only the flag changes here; the icon follows through the observer, so a change of the flag
  // from elsewhere shows in the same way.
  hover_.set(true);
}

void HoverIconButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  hover_.set(false);
}

// As a child of watched, the tracker is deleted with it and needs no other owner. onChange is
// called unchecked, so it must not be empty.
HoverTracker::HoverTracker(QWidget* watched, std::function<void(bool)> onChange)
    : QObject(watched), onChange_(std::move(onChange)) {
  watched->installEventFilter(this);
  onChange_(false);
}

bool HoverTracker::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Enter) onChange_(true);
  if (event->type() == QEvent::Leave) onChange_(false);
  // The event is only observed: false lets watched handle it as usual.
  return false;
}

void bindLineEdit(QLineEdit* edit, Observable<std::string>& text) {
  watchWhileAlive<std::string>(edit, text, [edit](const std::string& value) {
    const QString shown = QString::fromStdString(value);
    // The two comparisons end the circle: typing sets the observable, whose watcher finds the edit
    // already equal and leaves it alone. An unneeded setText would throw the cursor to the end
    // while the user types.
    if (edit->text() != shown) edit->setText(shown);
  });
  QObject::connect(edit, &QLineEdit::textChanged, edit, [&text](const QString& typed) {
    const std::string value = typed.toStdString();
    if (text() != value) text.set(value);
  });
}

ServiceHtmlView::ServiceHtmlView(std::function<void(const QUrl&)> onLink, QWidget* parent) : QTextBrowser(parent) {
  // With both off, a click neither navigates in the view nor starts a browser, yet anchorClicked
  // is still emitted. Without an onLink the click has no effect.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, [onLink = std::move(onLink)](const QUrl& url) {
    if (onLink) onLink(url);
  });
}

QVariant ServiceHtmlView::loadResource(int type, const QUrl& name) {
  // An empty answer would let the document read local and relative addresses from the disk
  // itself: answer an empty value instead.
  if (type != QTextDocument::ImageResource) return QVariant(QByteArray());
  if (!NetworkImageLoader::isLoadable(name)) return QVariant(QImage());
  // The view is passed along as the load's context. A picture that fails to load leaves the empty
  // one returned below in place.
  NetworkImageLoader::instance().load(name, this, [this, name](const QImage& image) {
    if (image.isNull()) return;
    // Stored under the address the text uses, and before the layout is marked dirty, so that the
    // new layout finds it there.
    document()->addResource(QTextDocument::ImageResource, name, image);
    // Lays the text out again around the picture that has arrived.
    document()->markContentsDirty(0, document()->characterCount());
  });
  return QVariant(QImage());
}

// A picture of the body is no text: the document stands U+FFFC in its place.
QString plainTextOfHtml(const QString& html) {
  // "&lt;b&gt;Hi&lt;/b&gt;" becomes "<b>Hi</b>" in the first document and "Hi" in the second. The
  // picture character is removed after each pass, since an escaped image tag becomes a picture
  // only in the second.
  QTextDocument once;
  once.setHtml(html);
  QTextDocument twice;
  twice.setHtml(once.toPlainText().remove(QChar::ObjectReplacementCharacter));
  return twice.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

}  // namespace app
