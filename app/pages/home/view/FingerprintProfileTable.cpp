/*
 * Holds the rows of the profile list, paints them and reports clicks on their switches. New rows
 * come in through show() under one model reset, and the delegate asks data() for the text, icon,
 * switch state and background. The pointer's row goes from viewportEvent into the model and comes
 * back to the painting as the background colour. A click on a switch changes nothing here: the
 * delegate hands the row to the callback given to the view, and the picture turns only when show()
 * brings a profile with another isOpened.
 */
#include "pages/home/view/FingerprintProfileTable.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <iterator>
#include <vector>

#include "pages/home/view/HeaderTitleWidths.h"
#include "resources/AppImages.h"

namespace app {
namespace {

// One width per entry of Column before columnCount_, in that order, 748 points in all. The
// constructor reads a width for each column, so a column added to the enum needs its width here
// too.
constexpr int kColumnWidths[] = {104, 92, 120, 118, 64, 74, 110, 66};
// Must stay the position of Column::remark (sequence is 0, so remark is 6), or another column
// would stretch.
constexpr int kRemarkColumn = 6;

const QColor kHoverRow(0xE6, 0xF2, 0xFF);
const QColor kOddRow(0xF7, 0xF8, 0xFA);
const QColor kText(0x1F, 0x23, 0x29);

bool isBitBrowser(const FingerprintBrowserModel& profile) { return profile.type == 1; }

QString optionalText(const std::optional<std::string>& value) { return QString::fromStdString(value.value_or("")); }

QString number(const FingerprintBrowserModel& profile) {
  // Type 1 profiles carry their number in seq, the others as text in serial_number; a missing one
  // leaves the cell empty.
  if (isBitBrowser(profile)) return profile.seq ? QString::number(*profile.seq) : QString();
  return optionalText(profile.serial_number);
}

}  // namespace

void FingerprintProfileTableModel::show(std::vector<FingerprintBrowserModel> profiles, bool detection,
                                        QString deviceIp) {
  beginResetModel();
  // With detection off the rows passed are dropped, so the table is empty whatever the list holds.
  rows_ = detection ? std::move(profiles) : std::vector<FingerprintBrowserModel>{};
  deviceIp_ = std::move(deviceIp);
  // The hovered row survives a reset while it still exists: with row 5 hovered, a new list of 4
  // rows sets it to -1, no row.
  if (hovered_ >= static_cast<int>(rows_.size())) hovered_ = -1;
  endResetModel();
}

void FingerprintProfileTableModel::setHoveredRow(int row) {
  if (row == hovered_) return;
  const int previous = hovered_;
  hovered_ = row;
  // Both the row left and the row entered need repainting, across all their columns. A value of
  // -1, or a row past the end, has no cells and is skipped.
  for (const int changed : {previous, row}) {
    if (changed >= 0 && changed < rowCount()) emit dataChanged(index(changed, 0), index(changed, columnCount_ - 1));
  }
}

int FingerprintProfileTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells have no children in a flat table.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FingerprintProfileTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCount_;
}

QString FingerprintProfileTableModel::text(const FingerprintBrowserModel& profile, int column) const {
  switch (column) {
    case sequence: return number(profile);
    case group: return optionalText(isBitBrowser(profile) ? profile.groupName : profile.group_name);
    case windowName: return optionalText(profile.name);
    case localIp: return deviceIp_;
    case port: return profile.port ? QString::number(*profile.port) : QString();
    case remark: return optionalText(profile.remark);
    // Columns without a text end here, such as operate, whose cell the delegate fills with the
    // switch.
    default: return {};
  }
}

QVariant FingerprintProfileTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& profile = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole: return text(profile, index.column());
    // The whole name, group or remark the user gave, which their columns may cut.
    case Qt::ToolTipRole:
      if (index.column() == group || index.column() == windowName || index.column() == remark) {
        return text(profile, index.column());
      }
      return {};
    case kIsOpenRole: return profile.isOpened;
    case kIconRole:
      return isBitBrowser(profile) ? QStringLiteral("images/fingerprintBrowser/bit_icon.png")
                                   : QStringLiteral("images/fingerprintBrowser/ads_icon.png");
    case Qt::BackgroundRole:
      // Hover is tested first, so it wins over the stripes: rows 0 and 2 are white, 1 and 3 grey.
      if (index.row() == hovered_) return kHoverRow;
      return index.row() % 2 == 0 ? QColor(Qt::white) : kOddRow;
    default: return {};
  }
}

QVariant FingerprintProfileTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size()) return {};
  return headers_[section];
}

// Both the painting and the click test use this rectangle, so the area that reacts is the switch's
// own place and not the whole cell.
QRect FingerprintProfileDelegate::switchRect(const QRect& cell) {
  QRect rect(QPoint(0, 0), kSwitchSize);
  rect.moveCenter(cell.center());
  return rect;
}

void FingerprintProfileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  painter->save();
  painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
  const int column = index.column();
  if (column == FingerprintProfileTableModel::operate) {
    const bool on = index.data(FingerprintProfileTableModel::kIsOpenRole).toBool();
    painter->drawPixmap(switchRect(option.rect),
                        AppImages::pixmap(on ? QStringLiteral("images/fingerprintBrowser/switch_small_on.png")
                                             : QStringLiteral("images/fingerprintBrowser/switch_small_off.png")));
    painter->restore();
    return;
  }
  // The 8 points on the left match the header's padding-left, so titles and texts start on one
  // line.
  QRect textRect = option.rect.adjusted(8, 0, -6, 0);
  QFont font = option.font;
  if (column == FingerprintProfileTableModel::sequence) {
    const QPixmap icon = AppImages::pixmap(index.data(FingerprintProfileTableModel::kIconRole).toString());
    painter->drawPixmap(textRect.left(), textRect.center().y() - icon.height() / 2, icon);
    textRect.setLeft(textRect.left() + icon.width() + 6);
    font.setBold(true);
  }
  painter->setFont(font);
  painter->setPen(kText);
  const QString text = index.data(Qt::DisplayRole).toString();
  // The text is cut by the metrics of the font set on the painter above, so a bold number is
  // measured in bold.
  painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                    painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
  painter->restore();
}

bool FingerprintProfileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Turning the edit triggers off keeps editors from opening, but mouse events over a cell still
  // reach the delegate here.
  if (event->type() == QEvent::MouseButtonRelease && index.column() == FingerprintProfileTableModel::operate) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && switchRect(option.rect).contains(mouse->position().toPoint())) {
      if (switched_) switched_(index.row());
      return true;
    }
  }
  return QStyledItemDelegate::editorEvent(event, model, option, index);
}

FingerprintProfileTable::FingerprintProfileTable(FingerprintProfileTableModel* model,
                                                 std::function<void(int row)> switched, QWidget* parent)
    : QTableView(parent), model_(model) {
  // The model comes before the widths, as the header has no titles to measure without it. The view
  // does not take ownership of it.
  setModel(model);
  setItemDelegate(new FingerprintProfileDelegate(std::move(switched), this));
  // Without tracking, mouse moves arrive only while a button is held, and hovering would not be
  // seen.
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  auto* header = horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Fixed);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setFixedHeight(40);
  // Set before the widths are worked out, because the header's font and padding decide how much
  // room a title needs.
  setStyleSheet(QStringLiteral(
      "QTableView { background: white; border: none; }"
      "QHeaderView::section { background: #F2F4F7; color: #5F6672; border: none; padding-left: 8px;"
      " font-size: 9pt; font-weight: 600; }"));
  // The longer titles of some languages take their room from the columns that can spare it.
  const std::vector<int> widths =
      widthsKeepingTitles(*header, {std::begin(kColumnWidths), std::end(kColumnWidths)});
  for (int column = 0; column < FingerprintProfileTableModel::columnCount_; ++column) {
    setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
  }
  // The remark gives way to the scroll bar, so the switches of "Operate" stay whole.
  header->setSectionResizeMode(kRemarkColumn, QHeaderView::Stretch);
}

bool FingerprintProfileTable::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove || event->type() == QEvent::HoverMove) {
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    const auto* mouse = event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event) : nullptr;
    // A mouse move brings its own position; a hover move uses the cursor's, mapped into the
    // viewport. Below the last row rowAt gives -1, which clears the hover.
    model_->setHoveredRow(rowAt(mouse ? mouse->position().toPoint().y() : at.y()));
  } else if (event->type() == QEvent::Leave) {
    model_->setHoveredRow(-1);
  }
  return QTableView::viewportEvent(event);
}

}  // namespace app
