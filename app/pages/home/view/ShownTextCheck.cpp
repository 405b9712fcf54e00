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
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>

#include <cmath>

#include "GlyphCoverage.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeListCell.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"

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
// customer's own input, which scrolls as in any text field; a read-only one shows a value.
bool fitsItsLine(const QLineEdit* edit) {
  const int room = lineEditTextRoom(edit);
  const QFontMetrics metrics = edit->fontMetrics();
  if (edit->text().isEmpty()) return metrics.horizontalAdvance(edit->placeholderText()) <= room;
  if (!edit->isReadOnly()) return true;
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

  void add(const QString& text, const std::string& what) {
    lines_.push_back(screen_ + ": \"" + text.toStdString() + "\" " + what);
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

void checkTextWidget(QWidget* widget, Faults& faults) {
  const QString text = ownText(widget);
  if (text.isEmpty()) return;
  widget->ensurePolished();
  faults.glyphs(text, widget->font());
  if (QFontInfo(widget->font()).pointSizeF() < ShownTextCheck::kSmallestPoints - 0.05) {
    faults.add(text, "is shrunk to " + std::to_string(QFontInfo(widget->font()).pointSizeF()) + " points");
  }
  // Cut on purpose, with the whole text a tool tip away.
  const bool elidedWithTip = text.endsWith(QChar(0x2026)) && !widget->toolTip().isEmpty();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    if (!elidedWithTip && !label->wordWrap() && label->textFormat() != Qt::RichText && label->width() < label->sizeHint().width()) {
      faults.add(text, "is cut short");
    }
    if (label->wordWrap() && label->height() < label->heightForWidth(label->width())) faults.add(text, "loses a line");
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    if (!elidedWithTip && button->width() < button->sizeHint().width()) faults.add(text, "is cut short");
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

bool fitsItsCell(const QAbstractItemView* view, const QModelIndex& index, const QString& text) {
  const QRect cell = view->visualRect(index);
  const QFontMetrics metrics(cellFont(view, index));
  const int room = textRoom(view, cell, index, metrics);
  if (metrics.horizontalAdvance(text) <= room) return true;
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
