/*
 * Supplies the link text, URL row, section title, check box and reason tabs from which API views
 * are put together. ApiLinkText takes a link whole or in coloured segments and mixes invisible
 * break marks into what it shows; reading the text or copying a selection takes them out again, so
 * the link leaves the widget as it came. Its height follows its content, as a new link, width or
 * font leads to fitHeight. Check boxes and tabs keep their state in observables: a click only sets
 * a flag, and a watcher of that flag changes the look.
 */
#include "pages/home/view/api/ApiWidgets.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "common/Toaster.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"
#include "utils/ClipboardUtil.h"

namespace app {
namespace {

constexpr QSize kCheckIcon{14, 14};
constexpr QSize kCopyIcon{18, 18};
// One line of link fills the box; a longer link makes it higher.
constexpr int kUrlBoxHeight = 36;
// Counted twice, above and below the text, so 36 points of box leave 20 for the line inside.
constexpr int kUrlBoxPadding = 8;
constexpr int kTabHeight = 32;
constexpr int kLinkPoints = 10;
constexpr int kExamplePoints = 11;

// Only colours differ between the two states; border width, font and padding stay the same, so the
// tabs do not shift when another one is chosen.
QString apiWidgetTabStyle(bool selected) {
  return QStringLiteral("QPushButton { background: white; border: 1px solid %1; border-radius: 4px; color: %2;"
                        " font-size: 10pt; padding: 0 14px; }")
      .arg(QLatin1String(selected ? ApiStyle::kBlue : ApiStyle::kLightBorder),
           QLatin1String(selected ? ApiStyle::kBlue : ApiStyle::kGrey));
}

// Marks in a shown link: a line may break after a zero-width space, and never beside a word
// joiner. Both are invisible and as wide as nothing.
constexpr QChar kBreakHere(0x200B);
constexpr QChar kNoBreak(0x2060);

bool isLinkSeparator(QChar c) { return c == u'&' || c == u'?' || c == u'/'; }

// For each character of the link, the mark to put after it (a null character: none). A line may
// break after the last of a run of separators ("//" stays whole) and nowhere else where the
// rules of line breaking would allow it: not after the hyphen of "Mecklenburg-Vorpommern".
std::vector<QChar> breakMarks(const QString& link) {
  // One entry per character, null at first. The last character never gets a mark, since no line
  // can go on after it, and an empty link gives an empty list.
  std::vector<QChar> marks(static_cast<std::size_t>(link.size()));
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, link);
  for (qsizetype i = 0; i + 1 < link.size(); ++i) {
    lines.setPosition(i + 1);
    const bool endsSeparators = isLinkSeparator(link[i]) && !isLinkSeparator(link[i + 1]);
    // A mark is set only where the usual rules and the wanted result disagree. A separator after
    // which a break is already allowed needs none, nor does a letter in the middle of a word.
    if (endsSeparators && !lines.isAtBoundary()) marks[static_cast<std::size_t>(i)] = kBreakHere;
    if (!endsSeparators && lines.isAtBoundary()) marks[static_cast<std::size_t>(i)] = kNoBreak;
  }
  return marks;
}

// The piece of the link that starts at character at, with the marks after its characters.
QString marked(const QString& piece, const std::vector<QChar>& marks, qsizetype& at) {
  // The position carries over from call to call, so the pieces must come in the order of the link
  // and together be no longer than it. After "num=1" from position 0 it stands at 5, and the next
  // piece "&" takes entry 5.
  QString shown;
  for (const QChar c : piece) {
    shown += c;
    if (const QChar mark = marks[static_cast<std::size_t>(at++)]; !mark.isNull()) shown += mark;
  }
  return shown;
}

QString withoutMarks(QString text) { return text.remove(kBreakHere).remove(kNoBreak); }

QString linkTextStyle(int points) {
  return QStringLiteral("QPlainTextEdit { border: none; background: transparent; color: %1; font-size: %2pt; }")
      .arg(QLatin1String(ApiStyle::kDark))
      .arg(points);
}

}  // namespace

// Deleting a child takes it off its parent's list, so the search finds the next one until none is
// left. Deeper descendants go with their parent, and the widget's layout object stays, ready to be
// filled again.
void deleteChildWidgets(QWidget* widget) {
  while (auto* child = widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
}

// The text reaches the clipboard even where the context has no toaster; only the message is left
// out then.
void copyWithToast(const HomeViewContext& context, const std::string& text) {
  ClipboardUtil::setData(QString::fromStdString(text));
  if (context.toaster) context.toaster->showToast(ToastKind::success, context.tr("Copy success!"));
}

ApiLinkText::ApiLinkText(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  // A value too long for one line is broken inside when it offers no allowed place. With both
  // scroll bars off, its end would otherwise be out of sight.
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // fitHeight counts only the lines and the widget's own margins, so a margin of the document
  // would cut into the last line.
  document()->setDocumentMargin(0);
  setStyleSheet(linkTextStyle(kLinkPoints));
  // A new width or a new link lays the lines out anew.
  connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { fitHeight(); });
  fitHeight();
}

void ApiLinkText::showLink(const std::string& link) {
  const QString text = QString::fromStdString(link);
  qsizetype at = 0;
  setPlainText(marked(text, breakMarks(text), at));
  fitHeight();
}

// The flags are indexed by a segment's highlight. A segment whose highlight is below 0 or past the
// end of the flags stays dark: with two flags, highlight 2 is never blue.
void ApiLinkText::showSegments(const std::vector<ApiLinkSegment>& segments, const std::vector<bool>& highlighted) {
  clear();
  QString whole;
  for (const auto& segment : segments) whole += QString::fromStdString(segment.text);
  // The marks of the link as one text: a piece ends where a separator does.
  const std::vector<QChar> marks = breakMarks(whole);
  // Runs on through all segments, because the marks are counted from the start of the whole link
  // and not of each piece.
  qsizetype at = 0;
  QTextCursor cursor(document());
  for (const auto& segment : segments) {
    const bool on = segment.highlight >= 0 && segment.highlight < static_cast<int>(highlighted.size()) &&
                    highlighted[segment.highlight];
    QTextCharFormat colour;
    colour.setForeground(QColor(on ? ApiStyle::kBlue : ApiStyle::kDark));
    cursor.insertText(marked(QString::fromStdString(segment.text), marks, at), colour);
  }
  fitHeight();
}

QString ApiLinkText::text() const { return withoutMarks(toPlainText()); }

// Qt asks for this data when a selection is copied or dragged. Its own version would carry the
// invisible marks along, and a link pasted with them would not work. The caller takes ownership of
// the returned object.
QMimeData* ApiLinkText::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  data->setText(withoutMarks(textCursor().selection().toPlainText()));
  return data;
}

void ApiLinkText::showAsExample() {
  // Setting the option replaces all of it, so the change is made to a copy of the current one and
  // the wrapping chosen in the constructor survives.
  QTextOption centred = document()->defaultTextOption();
  centred.setAlignment(Qt::AlignHCenter);
  document()->setDefaultTextOption(centred);
  setStyleSheet(linkTextStyle(kExamplePoints));
  fitHeight();
}

void ApiLinkText::resizeEvent(QResizeEvent* event) {
  // The base class has to take over the new width first, or the lines would be counted for the old
  // one.
  QPlainTextEdit::resizeEvent(event);
  fitHeight();
}

void ApiLinkText::fitHeight() {
  // The font size comes from the style sheet, which takes effect on polishing; without this the
  // line height could be read from the default font.
  ensurePolished();
  // A link is a single paragraph, so the wrapped lines of the first block are all there are.
  // Before any layout the count may be 0, and the height of one line is used. Three lines at a
  // spacing of 16 with no margins give 48.
  const QTextLayout* layout = document()->firstBlock().layout();
  const int lines = std::max(1, layout ? layout->lineCount() : 1);
  const QMargins margins = contentsMargins();
  setFixedHeight(lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom());
}

// The text starts empty and the copy button does nothing yet: the caller fills the one and
// connects the other through the returned pointers. The layout is returned too, so more widgets
// can be added after the box.
ApiUrlRow apiUrlRow(const HomeViewContext& context, int sideMargin, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
  layout->setSpacing(10);
  layout->addWidget(textLabel(context.tr("URL:"), 10, ApiStyle::kDark, true));
  auto* box = new QFrame(row);
  // The name limits the style to this frame. Without it the border would also be drawn around the
  // frames and labels inside.
  box->setObjectName(QStringLiteral("urlBox"));
  box->setStyleSheet(QStringLiteral("#urlBox { background: white; border: 1px solid %1; border-radius: 4px; }")
                         .arg(QLatin1String(ApiStyle::kLightBorder)));
  auto* inside = new QHBoxLayout(box);
  inside->setContentsMargins(10, kUrlBoxPadding, 8, kUrlBoxPadding);
  // At least one line's box, and taller with the link's lines: a minimum height of the box's
  // own would cut a second line off.
  inside->addStrut(kUrlBoxHeight - 2 * kUrlBoxPadding);
  auto* text = new ApiLinkText(box);
  auto* copy = iconButton(QStringLiteral("images/api/api_copy_icon.png"), kCopyIcon, box);
  copy->setCursor(Qt::PointingHandCursor);
  inside->addWidget(text, 1);
  inside->addWidget(copy);
  layout->addWidget(box, 1);
  return {row, layout, text, copy};
}

QWidget* sectionTitle(const QString& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(imageLabel(QStringLiteral("images/api/api_title_mark.png")));
  auto* title = textLabel(text, 12, ApiStyle::kDark, true);
  title->setObjectName(QStringLiteral("title"));
  layout->addWidget(title);
  layout->addStretch(1);
  return row;
}

// The flag is held by reference and must outlive the button. A click flips the flag and leaves the
// look to the watcher, so a change made elsewhere shows in the same way.
ApiCheckBox::ApiCheckBox(const QString& label, Observable<bool>& on, QWidget* parent) : QPushButton(label, parent) {
  setCursor(Qt::PointingHandCursor);
  setFlat(true);
  setIconSize(kCheckIcon);
  connect(this, &QPushButton::clicked, this, [&on] { on.set(!on()); });
  watchWhileAlive<bool>(this, on, [this](bool value) { showOn(value); });
}

void ApiCheckBox::showOn(bool on) {
  setIcon(QIcon(AppImages::pixmap(on ? QStringLiteral("images/api/api_select_icon.png")
                                     : QStringLiteral("images/api/api_unselect_icon.png"))));
  setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; font-size: 10pt;"
                               " padding: 0 2px; text-align: left; }")
                    .arg(QLatin1String(on ? ApiStyle::kBlue : ApiStyle::kDark)));
}

// Untranslated keys, passed through tr when shown. Entry i here, entry i of the explanations, tab
// i and flag i belong together, so a new reason needs an entry in both lists and a higher
// kReasons.
const std::array<const char*, ApiReasonsView::kReasons>& ApiReasonsView::reasonKeys() {
  static const std::array<const char*, kReasons> keys{"Balance is zero", "Failed to get balance",
                                                      "Please change the parameters"};
  return keys;
}

const std::array<const char*, ApiReasonsView::kReasons>& ApiReasonsView::explanationKeys() {
  static const std::array<const char*, kReasons> keys{
      "Account balance has been exhausted, please recharge",
      "The interface request failed, please check the network environment and try again",
      "Currently no IP that meets the setting conditions is found, please change the parameters"};
  return keys;
}

ApiReasonsView::ApiReasonsView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), explanation_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* tabs = new QHBoxLayout;
  tabs->setSpacing(12);
  for (int i = 0; i < kReasons; ++i) {
    tabs_[i] = new QPushButton(context_.tr(reasonKeys()[i]), this);
    tabs_[i]->setFixedHeight(kTabHeight);
    tabs_[i]->setCursor(Qt::PointingHandCursor);
    tabs->addWidget(tabs_[i]);
    connect(tabs_[i], &QPushButton::clicked, this, [this, i] { select(i); });
    // The flags die with this view: no unwatching needed.
    chosen_[i].watch([this, i](bool on) { tabs_[i]->setStyleSheet(apiWidgetTabStyle(on)); });
  }
  tabs->addStretch(1);
  column->addLayout(tabs);
  explanation_->setWordWrap(true);
  explanation_->setMinimumHeight(44);
  explanation_->setContentsMargins(14, 10, 14, 10);
  explanation_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; color: %2; font-size: 10pt; }")
                                  .arg(QLatin1String(ApiStyle::kLightBox), QLatin1String(ApiStyle::kGrey)));
  column->addWidget(explanation_);
  // Comes last because it needs the tabs, their watchers and the explanation label in place.
  select(0);
}

// Returns the first flag that is on, or -1 when none is.
int ApiReasonsView::selected() const {
  for (int i = 0; i < kReasons; ++i) {
    if (chosen_[i]()) return i;
  }
  return -1;
}

// The index must lie within 0 and kReasons - 1, as it picks the explanation unchecked. Flags
// change one by one, so going from 2 to 0 has both on for a moment; a watcher should rely on its
// own flag alone.
void ApiReasonsView::select(int index) {
  for (int i = 0; i < kReasons; ++i) chosen_[i].set(i == index);
  explanation_->setText(QStringLiteral("- ") + context_.tr(explanationKeys()[index]));
}

}  // namespace app
