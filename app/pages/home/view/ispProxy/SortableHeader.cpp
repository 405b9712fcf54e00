#include "pages/home/view/ispProxy/SortableHeader.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

namespace {

// The arrow of one order: neutral while that order is off, else grey, or blue under the pointer.
QString arrowImage(const char* direction, bool on, bool hover) {
  const QString state = !on ? QStringLiteral("nor") : hover ? QStringLiteral("blue") : QStringLiteral("gray");
  return QStringLiteral("images/%1_%2.png").arg(QLatin1String(direction), state);
}

}  // namespace

// A column title keeps its type and its whole text: where the cell is too narrow for one line
// (a long word of some languages in a narrow column) it takes two, and only a title that two
// lines cannot hold is cut, with the whole title in its tool tip.
class HeaderTitle : public QLabel {
 public:
  static constexpr int kPointSize = 9;
  static constexpr int kMostLines = 2;

  HeaderTitle(const QString& text, QWidget* parent) : QLabel(text, parent), title_(text) {
    setMinimumWidth(0);
    setStyleSheet(QStringLiteral("color: #4E5969; font-size: %1pt;").arg(kPointSize));
  }

  int oneLineWidth() const {
    ensurePolished();
    return fontMetrics().size(0, title_).width() + 2 * margin();
  }
  // The narrowest width that shows the whole title, on two lines where one is too long.
  int leastWidth() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    int narrow = 1;
    int wide = oneLineWidth();
    while (narrow < wide) {
      const int middle = (narrow + wide) / 2;
      if (fitsTwoLines(metrics, middle)) wide = middle;
      else narrow = middle + 1;
    }
    return wide;
  }
  // The whole title asks for its one line, whatever is shown now, so that a wider cell gives
  // it back its room.
  QSize sizeHint() const override { return {oneLineWidth(), QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    fit();
  }

 private:
  void fit() {
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width();
    // As wide as the label asks to be for the text on one line.
    if (metrics.size(0, title_).width() + 2 * margin() <= room) return show(title_, false);
    if (fitsTwoLines(metrics, room)) return show(title_, true);
    show(metrics.elidedText(title_, Qt::ElideRight, room), false);
  }
  bool fitsTwoLines(const QFontMetrics& metrics, int room) const {
    const QRect wrapped = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, title_);
    return wrapped.width() <= room && wrapped.height() <= kMostLines * metrics.lineSpacing();
  }
  void show(const QString& text, bool wrapped) {
    if (wordWrap() != wrapped) setWordWrap(wrapped);
    if (this->text() != text) setText(text);
    setToolTip(text == title_ ? QString() : title_);
  }

  QString title_;
};

namespace {

QWidget* titleOnlyCell(const QString& title, QWidget* parent) {
  auto* cell = new QWidget(parent);
  auto* row = new QHBoxLayout(cell);
  row->setContentsMargins(4, 0, 0, 0);
  row->addWidget(new HeaderTitle(title, cell));
  row->addStretch();
  return cell;
}

// A column's width includes the divider before it, so the cells stand over their rows.
int columnCellWidth(int width, std::size_t column) {
  return std::max(0, width - (column > 0 ? SortableHeader::kDividerWidth : 0));
}

}  // namespace

int SortableHeader::oneLineWidth(int column) const {
  return cellWidthAround(column, [](const HeaderTitle& title) { return title.oneLineWidth(); });
}

int SortableHeader::leastWidth(int column) const {
  return cellWidthAround(column, [](const HeaderTitle& title) { return title.leastWidth(); });
}

int SortableHeader::cellWidthAround(int column, const std::function<int(const HeaderTitle&)>& titleWidth) const {
  const QWidget* cell = columns_.at(static_cast<std::size_t>(column));
  int width = 0;
  for (const QLabel* label : cell->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    if (const auto* title = dynamic_cast<const HeaderTitle*>(label)) width = titleWidth(*title);
  }
  // The cell's own margins and what stands beside the title (the arrows).
  const QLayout* row = cell->layout();
  width += row->contentsMargins().left() + row->contentsMargins().right();
  if (dynamic_cast<const SortableHeaderCell*>(cell)) width += row->spacing() + SortableHeaderCell::kArrowSize.width();
  return width + (column > 0 ? kDividerWidth : 0);
}

SortableHeaderCell::SortableHeaderCell(const QString& title, ColumnSortState& state, std::function<void()> click,
                                       QWidget* parent)
    : QWidget(parent), state_(state), click_(std::move(click)), lower_(new QLabel(this)), upper_(new QLabel(this)) {
  setCursor(Qt::PointingHandCursor);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(new HeaderTitle(title, this));
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(kArrowOverlap);
  arrows->setContentsMargins(0, 0, 0, 0);
  for (QLabel* arrow : {upper_, lower_}) {
    arrow->setFixedSize(kArrowSize);
    arrows->addWidget(arrow);
  }
  row->addLayout(arrows);
  row->addStretch();
  for (Observable<bool>* flag : {&state_.ascending, &state_.descending, &state_.hover}) {
    watchWhileAlive<bool>(this, *flag, [this](bool) { showArrows(); });
  }
}

void SortableHeaderCell::showArrows() {
  lowerImage_ = arrowImage("down", state_.ascending(), state_.hover());
  upperImage_ = arrowImage("up", state_.descending(), state_.hover());
  lower_->setPixmap(AppImages::pixmap(lowerImage_));
  upper_->setPixmap(AppImages::pixmap(upperImage_));
}

void SortableHeaderCell::enterEvent(QEnterEvent*) { state_.hover.set(true); }
void SortableHeaderCell::leaveEvent(QEvent*) { state_.hover.set(false); }

void SortableHeaderCell::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  event->accept();
  if (click_) click_();
}

SortableHeader::SortableHeader(const std::vector<Column>& columns, std::span<ColumnSortState> states, Sort sort,
                               const Translate& tr, QWidget* parent)
    : QWidget(parent) {
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("background: #F5F7FA;"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  cells_.resize(states.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int key = columns[i].sortKey < 0 ? static_cast<int>(i) + 1 : columns[i].sortKey;
    if (key > static_cast<int>(states.size())) break;
    QWidget* cell = nullptr;
    if (key == 0) {
      cell = titleOnlyCell(tr(columns[i].titleKey), this);
    } else {
      ColumnSortState& state = states[static_cast<std::size_t>(key - 1)];
      auto* sortable = new SortableHeaderCell(
          tr(columns[i].titleKey), state, [sort, key, &state] { sort(key, !state.ascending()); }, this);
      cells_[static_cast<std::size_t>(key - 1)] = sortable;
      cell = sortable;
    }
    if (i > 0) {
      auto* divider = new QLabel(this);
      divider->setFixedWidth(kDividerWidth);
      divider->setAlignment(Qt::AlignCenter);
      divider->setPixmap(AppImages::pixmap(QStringLiteral("images/VerticalDivider.png")));
      row->addWidget(divider);
    }
    if (columns[i].width > 0) cell->setFixedWidth(columnCellWidth(columns[i].width, i));
    row->addWidget(cell, columns[i].width > 0 ? 0 : 1);
    columns_.push_back(cell);
  }
}

void SortableHeader::setColumnWidths(const std::vector<int>& widths) {
  for (std::size_t i = 0; i < columns_.size() && i < widths.size(); ++i) {
    if (widths[i] > 0) columns_[i]->setFixedWidth(columnCellWidth(widths[i], i));
  }
}

}  // namespace app
