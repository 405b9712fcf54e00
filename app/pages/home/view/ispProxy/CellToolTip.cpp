/*
 * Shows a cell's tool tip text in a bubble of its own, after the pointer rests on the cell or on a
 * press. A filter on the table's viewport turns mouse events into pointerOn, pressed and hide, and
 * only columns with a rule take part. Delayed shows are never stopped; each remembers a counter's
 * value and does nothing if the counter has moved on. rests_ guards the wait for a resting pointer
 * and presses_ the wait for a held button.
 */
#include "pages/home/view/ispProxy/CellToolTip.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

namespace app {

// Input passes through the window, so a bubble under the pointer does not make the table see a
// Leave, which would close it.
ToolTipBubble::ToolTipBubble(const QString& text)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
      text_(new QLabel(text, this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_DeleteOnClose);
  // The names come from the service: shown as they are, never read as markup.
  text_->setTextFormat(Qt::PlainText);
  text_->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; font-size: %1px; background: transparent; }")
                           .arg(kTextPixels));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 4, 8, 4);
  column->addWidget(text_);
  // The style sheet sets the font size, so it has to be applied before the text's width is
  // measured.
  text_->ensurePolished();
  // A long text wraps rather than running off the screen.
  if (text_->sizeHint().width() > kMaxTextWidth) {
    text_->setWordWrap(true);
    text_->setFixedWidth(kMaxTextWidth);
  }
  adjustSize();
}

void ToolTipBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 255 * kOpacityPercent / 100));
  painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

CellToolTip::CellToolTip(QTableView* rows, std::vector<Column> columns)
    : QObject(rows), rows_(rows), viewport_(rows->viewport()), columns_(std::move(columns)) {
  later_ = [this](std::chrono::milliseconds time, std::function<void()> then) {
    // With this object as context, a timer that outlives it never calls back.
    QTimer::singleShot(time, this, std::move(then));
  };
  // Without tracking, moves arrive only while a button is held, and resting would go unnoticed.
  rows_->setMouseTracking(true);
  viewport_->installEventFilter(this);
  // Scrolling or a model reset puts other content under a still pointer, so the bubble goes and
  // pending shows lapse.
  connect(rows_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pointerOn({}); });
  connect(rows_->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { pointerOn({}); });
}

// The bubble has no parent widget that would delete it.
CellToolTip::~CellToolTip() { delete bubble_.data(); }

bool CellToolTip::fits(const QString& text, const QFont& font, int cellWidth) {
  // Measured at the bubble's text size, whatever pixel size the given font has.
  QFont measured = font;
  measured.setPixelSize(ToolTipBubble::kTextPixels);
  return QFontMetrics(measured).horizontalAdvance(text) <= cellWidth - kFitMargin;
}

bool CellToolTip::eventFilter(QObject* watched, QEvent* event) {
  if (watched != viewport_) return false;
  switch (event->type()) {
    // The bubble stands for the platform's own tool tip.
    case QEvent::ToolTip: return true;
    case QEvent::MouseMove: {
      const QModelIndex cell = rows_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      // Moves within one cell do not restart the wait; it counts from entering the cell.
      if (cell != QModelIndex(pointer_)) pointerOn(cell);
      break;
    }
    case QEvent::Leave: pointerOn({}); break;
    case QEvent::MouseButtonPress: {
      auto* press = static_cast<QMouseEvent*>(event);
      if (press->button() == Qt::LeftButton) {
        pressed(rows_->indexAt(press->position().toPoint()));
      } else {
        hide();
      }
      break;
    }
    // Letting go before the hold time is over cancels the pending show.
    case QEvent::MouseButtonRelease: ++presses_; break;
    default: break;
  }
  return false;
}

const CellToolTip::Column* CellToolTip::ruleOf(const QModelIndex& cell) const {
  if (!cell.isValid()) return nullptr;
  for (const Column& rule : columns_) {
    if (rule.column == cell.column()) return &rule;
  }
  return nullptr;
}

void CellToolTip::pointerOn(const QModelIndex& cell) {
  hide();
  pointer_ = cell;
  // Both counters move before the new wait reads its value, so waits begun for the previous cell
  // lapse and this one stays valid.
  ++rests_;
  ++presses_;
  if (const Column* rule = ruleOf(cell)) showAfter(rule->rest, rests_, cell);
}

void CellToolTip::pressed(const QModelIndex& cell) {
  if (cell != QModelIndex(shown_)) hide();
  if (!ruleOf(cell)) return;
  ++presses_;
  // Text that fits its cell shows at once on a press; longer text waits for the platform's
  // press-and-hold time.
  if (fits(cell.data(Qt::ToolTipRole).toString(), rows_->font(), rows_->visualRect(cell).width())) return show(cell);
  const auto hold = std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  showAfter(hold, presses_, cell);
}

void CellToolTip::showAfter(std::chrono::milliseconds time, unsigned& counter, const QModelIndex& cell) {
  const unsigned now = counter;
  // The persistent index follows its cell when rows shift and turns invalid when the row is
  // removed.
  later_(time, [this, &counter, now, cell = QPersistentModelIndex(cell)] {
    if (counter == now && cell.isValid()) show(cell);
  });
}

void CellToolTip::show(const QModelIndex& cell) {
  const QString text = cell.data(Qt::ToolTipRole).toString();
  if (text.isEmpty()) return hide();
  // A rest wait may end after a press has already shown this cell; the bubble then stays as it is.
  if (bubble_ && cell == QModelIndex(shown_)) return;
  hide();
  bubble_ = new ToolTipBubble(text);
  shown_ = cell;
  // Centred under the cell.
  const QRect box = rows_->visualRect(cell);
  // QRect's bottom is its last row inside: a cell at 40 with height 30 has bottom 69, so the
  // bubble starts at 70.
  const QPoint below = rows_->viewport()->mapToGlobal(QPoint(box.center().x(), box.bottom() + 1));
  bubble_->move(below.x() - bubble_->width() / 2, below.y());
  bubble_->show();
}

// Closing also deletes the bubble, through WA_DeleteOnClose. The counters stay as they are, so a
// wait already running can still show a bubble.
void CellToolTip::hide() {
  if (bubble_) bubble_->close();
  bubble_ = nullptr;
  shown_ = QPersistentModelIndex();
}

}  // namespace app
