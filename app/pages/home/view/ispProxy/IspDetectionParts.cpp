/*
 * Supplies the pieces that the detection dialogs are put together from: the framed column with its
 * title bar, the empty state, the help icon, the button to the port-forward list, and the table
 * with its cell painter. A dialog asks for the column first and adds its own blocks below the bar.
 * Buttons reach the dialog host and the home controller through the context, and both must outlive
 * the dialog. The table shares its width among the columns on each resize, while the cell painter
 * draws the selected row.
 */
#include "pages/home/view/ispProxy/IspDetectionParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include <numeric>
#include <vector>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HeaderTitleWidths.h"
#include "pages/home/view/HomeViewContext.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

// The text sits in a one-cell table of fixed width, which makes a long tooltip wrap at that width.
// Escaping keeps characters such as < and & as text; unescaped they would be read as markup.
QLabel* introduceIcon(const QString& text, QWidget* parent) {
  auto* icon = imageLabel(QStringLiteral("images/isp/introduce_icon.png"), parent);
  icon->setToolTip(QStringLiteral("<table width=\"%1\"><tr><td>%2</td></tr></table>")
                       .arg(DetectionStyle::kTooltipWidth)
                       .arg(text.toHtmlEscaped()));
  icon->setStyleSheet(QStringLiteral("QToolTip { color: white; background: #1F2329; border: none; padding: 6px; }"));
  return icon;
}

// Fixes the dialog's size, installs its layout and returns it with just the title bar inside. The
// dialog must not have a layout yet, as Qt does not replace an existing one. Margins and spacing
// are zero, so each block added later brings its own.
QVBoxLayout* detectionDialogColumn(QFrame* dialog, const HomeViewContext& context) {
  styleAlertCard(dialog, DetectionStyle::kDialogSize.width());
  dialog->setFixedSize(DetectionStyle::kDialogSize);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QWidget;
  bar->setFixedHeight(52);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(DetectionStyle::kSideMargin, 0, 18, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(QStringLiteral("images/isp/detection_logo.png")));
  // The stretch of 1 lets the title take the spare width, which pushes the close button to the
  // right edge.
  row->addWidget(textLabel(context.tr("IP test extraction records"), 13, DetectionStyle::kDark, true), 1);
  auto* close = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  close->setObjectName(QStringLiteral("detectionClose"));
  row->addWidget(close);
  // The host is taken out of the context first, so the lambda holds a reference to the host itself
  // and does not depend on the context parameter after this function returns.
  auto& host = context.host;
  QObject::connect(close, &QPushButton::clicked, dialog, [&host, dialog] { host.close(dialog); });
  column->addWidget(bar);
  return column;
}

// The stretches of 1 and 2 place the picture and text above the middle: of 90 spare pixels, 30 go
// above and 60 below.
QWidget* detectionEmptyState(const HomeViewContext& context) {
  auto* empty = new QWidget;
  auto* column = new QVBoxLayout(empty);
  column->setSpacing(12);
  column->addStretch(1);
  column->addWidget(imageLabel(QStringLiteral("images/isp/detection_empty.png")), 0, Qt::AlignHCenter);
  auto* text = textLabel(context.tr("Currently there is no extraction test record, please extract the IP."), 11,
                         HomeStyle::kGrey);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  column->addStretch(2);
  return empty;
}

QPushButton* portForwardListButton(const HomeViewContext& context, QWidget* dialog) {
  auto* button = secondaryButton(context.tr("Port Forward List"), {130, 32});
  // The size of the buttons beside it.
  button->setStyleSheet(button->styleSheet() + QStringLiteral("QPushButton { font-size: 10pt; border-radius: 4px; }"));
  // Comes after the style sheet because the font size set there affects how much room the text
  // needs.
  fitToText(button, 130);
  auto& home = context.home;
  auto& host = context.host;
  // The dialog is closed before the flag is set, so the port-forward list is not asked for while
  // this dialog is still open. With the dialog as context object, the connection ends when the
  // dialog is destroyed.
  QObject::connect(button, &QPushButton::clicked, dialog, [&home, &host, dialog] {
    host.close(dialog);
    home.showPortForwardList.set(true);
  });
  return button;
}

IspDetectionTable::IspDetectionTable(IspDetectionTableModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
  // Takes ownership of the model, so callers create it without a parent and must not delete it or
  // give it to a second table.
  model_->setParent(this);
  setModel(model_);
  setItemDelegate(new IspDetectionCell(this));
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(DetectionStyle::kRowHeight);
  // Users cannot drag the columns; their widths come from resizeEvent alone.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setFixedHeight(36);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(false);
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setWordWrap(false);
  setTextElideMode(Qt::ElideRight);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  // No sideways scrolling is offered, so a column wider than its share has to be made up for by
  // the others.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setStyleSheet(QStringLiteral("QTableView { background: white; border: none; }"
                               "QHeaderView::section { background: %1; color: %2; border: none; padding-left: 8px;"
                               " font-weight: bold; }")
                    .arg(QLatin1String(DetectionStyle::kBand), QLatin1String(DetectionStyle::kDark)) +
                thinScrollBarStyle());
}

// Gives the row of the selection, or -1 when nothing is selected. Single selection of whole rows
// means there is at most one, and the number is a row of the model itself, as no proxy sits
// between.
int IspDetectionTable::highlightedRow() const {
  const auto rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void IspDetectionTable::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  const auto& ratio = IspDetectionTableModel::kColumnRatio;
  const int total = std::accumulate(ratio.begin(), ratio.end(), 0);
  const int width = viewport()->width();
  std::vector<int> wished(ratio.size());
  int used = 0;
  // Each share is rounded down and the last column takes what remains, so the wished widths add up
  // to the viewport exactly. A width of 100 split 1:1:1 would give 33, 33 and 34. Rounding all of
  // them would leave a gap at the right edge.
  for (std::size_t i = 0; i + 1 < ratio.size(); ++i) {
    wished[i] = width * ratio[i] / total;
    used += wished[i];
  }
  wished.back() = width - used;
  // The longer titles of some languages take their room from the columns that can spare it.
  const std::vector<int> widths = widthsKeepingTitles(*horizontalHeader(), std::move(wished));
  for (std::size_t i = 0; i < widths.size(); ++i) setColumnWidth(static_cast<int>(i), widths[i]);
}

// Works on a copy, as the option is const. The selected background is painted here and the flag is
// then removed, so the base class does not draw the style's own highlight over it.
void IspDetectionCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem shown(option);
  if (shown.state.testFlag(QStyle::State_Selected)) {
    painter->fillRect(shown.rect, QColor(QStringLiteral("#EAF4FF")));
    shown.state &= ~QStyle::State_Selected;
  }
  shown.state &= ~QStyle::State_HasFocus;
  // Shifts the text 8 pixels to the right to line up with the header's padding. It comes after the
  // fill, so the selected colour still covers the full cell and leaves no gaps between columns.
  shown.rect.adjust(8, 0, 0, 0);
  QStyledItemDelegate::paint(painter, shown, index);
}

}  // namespace app
