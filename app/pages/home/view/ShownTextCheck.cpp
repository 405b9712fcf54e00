#include "pages/home/view/ShownTextCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "GlyphCoverage.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/DropDownValueEdit.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/ispProxy/SortableHeader.h"

namespace app::testing {
namespace {

bool shownOnScreen(const QWidget* widget) {
  if (!widget->isVisible()) return false;
  if (!widget->visibleRegion().isEmpty()) return true;
  // A scroll area's viewport covers it whole, a header's and a table's alike: the area is
  // shown where its viewport is.
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
  return area && !area->viewport()->visibleRegion().isEmpty();
}

QString plainText(const QLabel* label) {
  if (label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())) return label->text();
  QTextDocument document;
  document.setHtml(label->text());
  return document.toPlainText();
}

// The text a widget shows, or nothing for a widget that shows none.
QString ownText(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return plainText(label);
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    return edit->text().isEmpty() ? edit->placeholderText() : edit->displayText();
  }
  if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) return box->toPlainText();
  // An editable box shows its text in a line edit of its own.
  if (const auto* box = qobject_cast<const QComboBox*>(widget); box && !box->isEditable()) return box->currentText();
  return {};
}

// How Qt's widgets measure the room of their own texts; the measures are protected, so they are
// reached through a class of each that makes them public.
struct HeaderMeasure : QHeaderView {
  using QHeaderView::sectionSizeFromContents;
};
struct ComboBoxOption : QComboBox {
  using QComboBox::initStyleOption;
};

// A line edit scrolls a text longer than its line to the cursor and elides a hint that is
// longer: either way the customer reads a piece. What an editable field holds is the
// customer's own input, which scrolls as in any text field; a read-only one, and a drop-down
// field, show a value: whole, or cut with an ellipsis and whole in the tool tip. A drop-down
// field's text is the customer's input only while they type it (it has the focus and they
// changed it since its value was set): a value chosen in its list is a value, although the
// tap that opened the list left the focus in the field.
bool fitsItsLine(const QLineEdit* edit) {
  const int room = lineEditTextRoom(edit);
  const QFontMetrics metrics = edit->fontMetrics();
  if (edit->text().isEmpty()) return metrics.horizontalAdvance(edit->placeholderText()) <= room;
  const bool dropDown = dynamic_cast<const SearchDropDownField*>(edit->parentWidget()) != nullptr;
  const bool typing = dropDown ? edit->hasFocus() && edit->isModified() : true;
  if (!edit->isReadOnly() && typing) return true;
  if (const auto* value = dynamic_cast<const DropDownValueEdit*>(edit); value && value->elides()) {
    return value->toolTip() == value->text();
  }
  // The line scrolls once the cursor after the last character would leave it.
  return metrics.horizontalAdvance(edit->displayText()) < room;
}

// A box that is not editable clips its current text to the field beside its arrow.
bool fitsItsBox(const QComboBox* box) {
  QStyleOptionComboBox option;
  (box->*(&ComboBoxOption::initStyleOption))(&option);
  const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  int used = box->fontMetrics().horizontalAdvance(box->currentText());
  if (!option.currentIcon.isNull()) used += option.iconSize.width() + 4;
  return used <= field.width();
}

// The first text shown inside a widget, its own or a descendant's: what names it in a fault.
QString firstShownText(const QWidget* widget) {
  if (const QString own = ownText(widget); !own.isEmpty()) return own;
  for (const QWidget* child : widget->findChildren<QWidget*>()) {
    if (!shownOnScreen(child)) continue;
    if (const QString text = ownText(child); !text.isEmpty()) return text;
  }
  return {};
}

bool isScrolledViewport(const QWidget* widget) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
  return area && area->viewport() == widget;
}

bool managedBy(const QLayout* layout, const QWidget* widget) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() && managedBy(item->layout(), widget)) return true;
  }
  return false;
}

class Faults {
 public:
  explicit Faults(std::string screen) : screen_(std::move(screen)) {}

  // Once per screen: a pop-up window is checked as a window and as its menu's child.
  void add(const QString& text, const std::string& what) {
    std::string line = screen_ + ": \"" + text.toStdString() + "\" " + what;
    if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(std::move(line));
  }
  void glyphs(const QString& text, const QFont& font) {
    const auto missing = GlyphCoverage::missingCharacters(text, font);
    if (!missing.empty()) add(text, GlyphCoverage::describe(missing));
  }
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::string screen_;
  std::vector<std::string> lines_;
};

// Where a widget's text stands inside it: a label's text where its alignment puts it, any
// other widget's in the whole widget.
QRect textBox(const QWidget* widget, const QString& text) {
  const auto* label = qobject_cast<const QLabel*>(widget);
  if (!label) return widget->rect();
  const QRect room = label->contentsRect();
  const QFontMetrics metrics = label->fontMetrics();
  const QSize size = label->wordWrap() ? QSize(room.width(), label->heightForWidth(room.width()))
                                       : metrics.size(0, text);
  return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size.boundedTo(QSize(room.width(), 100000)),
                             room);
}

void checkContained(const QWidget* widget, const QString& text, Faults& faults) {
  QRect box = textBox(widget, text);
  const QWidget* inner = widget;
  for (const QWidget* outer = widget->parentWidget(); outer && !inner->isWindow(); outer = outer->parentWidget()) {
    // Scrolled content reaches past its viewport by design.
    if (isScrolledViewport(outer)) return;
    box.translate(inner->pos());
    if (!outer->rect().adjusted(-1, -1, 1, 1).contains(box)) {
      faults.add(text, outer->isWindow() ? "runs past the window's edge" : "runs out of its " +
                                                                                std::string(outer->metaObject()->className()));
      return;
    }
    inner = outer;
  }
}

// A column title of the lists' sortable header: a short text of ours, which its column always
// makes room for.
bool isColumnTitle(const QWidget* widget) {
  for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
    if (dynamic_cast<const SortableHeader*>(outer)) return true;
  }
  return false;
}

// ---- a button's text in its box ----

// A button that draws a box, a border or a background of its own, keeps its text this far
// from the box's edges; closer, the text reads as squeezed against the border.
constexpr int kLeastButtonAir = 4;
// How much a pixel must differ from the box's own colour to be ink.
constexpr int kInkContrast = 32;

int colourGap(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The button as its window draws it, with the rows of points just above it.
class ButtonPicture {
 public:
  ButtonPicture(const QPushButton* button, const QString& text) : width_(button->width()) {
    QWidget* window = button->window();
    const QRect onWindow(button->mapTo(window, QPoint(0, 0)), button->size());
    image_ = window->grab(onWindow.adjusted(0, -kAbove, 0, 0)).toImage().scaled(width_, button->height() + kAbove);
    // The rows the text's ink takes, centred as the style centres a button's text.
    const QFontMetrics metrics = button->fontMetrics();
    const QRect ink = metrics.tightBoundingRect(text);
    const int baseline = kAbove + (button->height() - metrics.height()) / 2 + metrics.ascent();
    inkTop_ = baseline + ink.top();
    inkBottom_ = baseline + ink.bottom();
    if (inkTop_ - 2 > kAbove && inkBottom_ + 2 < image_.height()) box_ = image_.pixel(width_ / 2, inkTop_ - 2);
  }

  // Nothing for a button that draws no box, or that has no plain row around its text.
  std::optional<int> textAir() const {
    if (!box_) return std::nullopt;
    int left = 0;
    while (left < width_ && isEdge(left)) ++left;
    int right = width_ - 1;
    while (right >= left && isEdge(right)) --right;
    const bool bordered = left > 0 || right < width_ - 1;
    const bool filled = colourGap(*box_, image_.pixel(width_ / 2, 0)) > kInkContrast;
    if (!bordered && !filled) return std::nullopt;
    int first = left;
    while (first <= right && !holdsText(first)) ++first;
    if (first > right) return std::nullopt;
    int last = right;
    while (!holdsText(last)) --last;
    return std::min(first - left, right - last);
  }

 private:
  static constexpr int kAbove = 2;

  bool ink(int x, int y) const { return colourGap(image_.pixel(x, y), *box_) > kInkContrast; }
  // A border, or a rounded corner, reaches above or below the text's ink.
  bool isEdge(int x) const { return ink(x, inkTop_ - 2) || ink(x, inkBottom_ + 2); }
  bool holdsText(int x) const {
    for (int y = inkTop_; y <= inkBottom_; ++y) {
      if (ink(x, y)) return true;
    }
    return false;
  }

  int width_;
  QImage image_;
  int inkTop_ = 0;
  int inkBottom_ = 0;
  std::optional<QRgb> box_;
};

// Nothing of its window lies over any part of the widget.
bool uncovered(const QWidget* widget) {
  QWidget* window = widget->window();
  const QRect inside = widget->rect();
  for (const QPoint& point : {inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight(), inside.center()}) {
    const QWidget* top = window->childAt(widget->mapTo(window, point));
    if (top != widget && !widget->isAncestorOf(top)) return false;
  }
  return true;
}

void checkButtonAir(const QAbstractButton* widget, const QString& text, Faults& faults) {
  const auto* button = qobject_cast<const QPushButton*>(widget);
  if (!button || button->isFlat() || !uncovered(button)) return;
  if (const auto air = ButtonPicture(button, text).textAir(); air && *air < kLeastButtonAir) {
    faults.add(text, "touches its button's border");
  }
}

// A text that trails off after an article or a preposition was cut in its wording before any
// widget showed it: "Search for an..." promises a word it never shows. The texts of the
// screens are written in English first, where such a cut reads so.
bool trailsOffMidPhrase(const QString& text) {
  static const QStringList dangling{"a", "an", "the", "for", "of", "to", "in", "on", "at", "by", "with", "from"};
  QString start = text.trimmed();
  if (start.endsWith(QChar(0x2026))) {
    start.chop(1);
  } else if (start.endsWith(QLatin1String("..."))) {
    start.chop(3);
  } else {
    return false;
  }
  const QString last = start.section(QLatin1Char(' '), -1);
  return start.contains(QLatin1Char(' ')) && dangling.contains(last, Qt::CaseInsensitive);
}

void checkTextWidget(QWidget* widget, Faults& faults) {
  const QString text = ownText(widget);
  if (text.isEmpty()) return;
  widget->ensurePolished();
  faults.glyphs(text, widget->font());
  if (trailsOffMidPhrase(text)) faults.add(text, "trails off mid-phrase");
  if (QFontInfo(widget->font()).pointSizeF() < ShownTextCheck::kSmallestPoints - 0.05) {
    faults.add(text, "is shrunk to " + std::to_string(QFontInfo(widget->font()).pointSizeF()) + " points");
  }
  // Cut on purpose, with the whole text a tool tip away.
  const bool elidedWithTip = text.endsWith(QChar(0x2026)) && !widget->toolTip().isEmpty();
  if (const auto* label = qobject_cast<const QLabel*>(widget); label && isColumnTitle(label)) {
    if (elidedWithTip) faults.add(label->toolTip(), "is cut in its header");
  } else if (label) {
    // An elided text with its tool tip still has to fit what is left of it.
    if (!label->wordWrap() && label->textFormat() != Qt::RichText && label->width() < label->sizeHint().width()) {
      faults.add(text, "is cut short");
    }
    if (label->wordWrap() && label->height() < label->heightForWidth(label->width())) faults.add(text, "loses a line");
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (!elidedWithTip && button->width() < button->sizeHint().width()) faults.add(text, "is cut short");
    checkButtonAir(button, text, faults);
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
    if (!fitsItsLine(edit)) faults.add(text, "is cut in its field");
  } else if (const auto* box = qobject_cast<const QComboBox*>(widget)) {
    if (!fitsItsBox(box)) faults.add(text, "is cut in its box");
  }
  checkContained(widget, text, faults);
}

// Widgets that one layout places side by side never cover each other.
void checkOverlaps(QWidget* parent, Faults& faults) {
  const QLayout* layout = parent->layout();
  if (!layout) return;
  std::vector<QWidget*> placed;
  for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (shownOnScreen(child) && managedBy(layout, child) && !firstShownText(child).isEmpty()) placed.push_back(child);
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const QRect both = placed[i]->geometry() & placed[j]->geometry();
      if (both.width() > 1 && both.height() > 1) {
        faults.add(firstShownText(placed[i]), "overlaps \"" + firstShownText(placed[j]).toStdString() + "\"");
      }
    }
  }
}

QFont cellFont(const QAbstractItemView* view, const QModelIndex& index) {
  const QVariant own = index.data(Qt::FontRole);
  return own.isValid() ? own.value<QFont>() : view->font();
}

// The room a row's cell leaves its text, as the rows' delegate draws it.
int textRoom(const QAbstractItemView* view, const QRect& cell, const QModelIndex& index, const QFontMetrics& metrics) {
  if (dynamic_cast<const HomeSearchCell*>(view->itemDelegate())) return cell.width() - 2 * HomeSearchCell::kTextInset;
  QRect room = HomeListCell::textRect(cell, index.data(Qt::DecorationRole).isValid());
  const QString tail = index.data(HomeListCell::kTailRole).toString();
  return room.width() - (tail.isEmpty() ? 0 : HomeListCell::kTailGap + metrics.horizontalAdvance(tail));
}

// Measured as the rows' delegates cut a text: by the exact advance of its glyphs, which a width
// rounded to whole pixels can hide by a fraction of one.
bool fitsItsCell(const QAbstractItemView* view, const QModelIndex& index, const QString& text) {
  const QRect cell = view->visualRect(index);
  const QFontMetrics metrics(cellFont(view, index));
  const int room = textRoom(view, cell, index, metrics);
  if (metrics.elidedText(text, Qt::ElideRight, room) == text) return true;
  if (!index.data(HomeListCell::kWrapRole).toBool() || room <= 0) return false;
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
  return wrapped.height() <= cell.height();
}

void checkCells(QAbstractItemView* view, Faults& faults) {
  const QAbstractItemModel* model = view->model();
  if (!model) return;
  const QRect shown = view->viewport()->rect();
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
      const QModelIndex index = model->index(row, column, view->rootIndex());
      if (!view->visualRect(index).intersects(shown) || view->indexWidget(index)) continue;
      const QString text = index.data(Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      faults.glyphs(text, cellFont(view, index));
      if (!fitsItsCell(view, index, text) && index.data(Qt::ToolTipRole).toString().isEmpty()) {
        faults.add(text, "is cut in its cell with no tool tip");
      }
    }
  }
}

// ---- a link's lines ----

QString withoutFormatCharacters(QString text) {
  text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
  return text;
}

bool endsALinkPiece(QChar c) { return c == u'&' || c == u'?' || c == u'/' || c.isSpace(); }

// A link breaks into lines after a separator wherever its line holds one: "port=209" above
// "65&isp=" reads as two parameters, and an "=" alone on a line as none. A line without any
// separator was one piece too long for a line, which breaks where it must.
void checkLinkLines(const QPlainTextEdit* box, Faults& faults) {
  const QString link = withoutFormatCharacters(box->toPlainText());
  if (!link.startsWith(QLatin1String("http://")) && !link.startsWith(QLatin1String("https://"))) return;
  for (QTextBlock block = box->document()->firstBlock(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; layout && i + 1 < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const QString shown = withoutFormatCharacters(block.text().mid(line.textStart(), line.textLength()));
      if (shown.isEmpty() || endsALinkPiece(shown.back())) continue;
      const auto lastEnd = std::find_if(shown.rbegin() + 1, shown.rend(), endsALinkPiece);
      if (lastEnd == shown.rend()) continue;
      const QString cut = shown.right(lastEnd - shown.rbegin());
      faults.add(link, "wraps inside \"" + cut.toStdString() + "\"");
    }
  }
}

// A plain text box that never scrolls shows every line of its text, laid out at its width.
void checkTextBox(const QPlainTextEdit* box, Faults& faults) {
  if (box->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) return;
  const QTextDocument* document = box->document();
  const QString text = document->toPlainText();
  if (text.isEmpty()) return;
  QTextDocument laidOut;
  laidOut.setDefaultFont(box->font());
  laidOut.setDocumentMargin(document->documentMargin());
  laidOut.setDefaultTextOption(document->defaultTextOption());
  laidOut.setPlainText(text);
  laidOut.setTextWidth(box->viewport()->width());
  // Half a line of slack: the plain box spaces its lines a little closer than a document.
  if (laidOut.size().height() > box->viewport()->height() + box->fontMetrics().lineSpacing() / 2) {
    faults.add(text, "loses a line");
  }
}

// A section is measured as the header itself sizes one to its contents: with the font, padding
// and margins of its style sheet's section rule, not the header widget's own font.
void checkHeader(QHeaderView* header, Faults& faults) {
  const QAbstractItemModel* model = header->model();
  if (!model) return;
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section)) continue;
    const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty()) continue;
    faults.glyphs(text, header->font());
    const QSize needed = (header->*(&HeaderMeasure::sectionSizeFromContents))(section);
    const int room = header->sectionSize(section);
    if ((header->orientation() == Qt::Horizontal ? needed.width() : needed.height()) > room) {
      faults.add(text, "is cut in its header");
    }
  }
}

void checkTree(QWidget* top, Faults& faults) {
  std::vector<QWidget*> widgets{top};
  const auto children = top->findChildren<QWidget*>();
  widgets.insert(widgets.end(), children.begin(), children.end());
  for (QWidget* widget : widgets) {
    if (!shownOnScreen(widget)) continue;
    checkTextWidget(widget, faults);
    checkOverlaps(widget, faults);
    if (auto* header = qobject_cast<QHeaderView*>(widget)) {
      checkHeader(header, faults);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      checkCells(view, faults);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
      checkTextBox(box, faults);
      checkLinkLines(box, faults);
    }
  }
  // A menu's own items are actions, not widgets.
  if (auto* menu = qobject_cast<QMenu*>(top)) {
    for (const QAction* action : menu->actions()) faults.glyphs(action->text(), menu->font());
  }
}

}  // namespace

std::vector<std::string> ShownTextCheck::faultsIn(const std::string& screen, const std::vector<QWidget*>& tops) {
  Faults faults(screen);
  for (QWidget* top : tops) checkTree(top, faults);
  return faults.take();
}

}  // namespace app::testing
