/*
 * Shows one URL entry as a row that can be picked, or as a header that takes neither hover nor
 * pick. The constructor settles the kind of row and whether it has a delete button. Resizing
 * places that button and painting reads its position to end the text before it, while the enter
 * and leave events switch the hover colours.
 */
#include "pages/home/view/ispProxy/HomeSearchUrlCell.h"

#include <QMouseEvent>
#include <QPainter>

#include "pages/login/view/SignInWidgets.h"

namespace app {
namespace {

constexpr int kUrlCellInset = 12;
constexpr QSize kDeleteSize{12, 12};

}  // namespace

HomeSearchUrlCell::HomeSearchUrlCell(DetectURLModel entry, bool isHeader, std::function<void()> onPick,
                                     std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), entry_(std::move(entry)), isHeader_(isHeader), onPick_(std::move(onPick)) {
  setFixedHeight(kHeight);
  if (!isHeader_) setCursor(Qt::PointingHandCursor);
  // This does not look at isHeader, so a header entry marked deletable gets the button too. For
  // other entries delete_ stays null and onDelete is dropped.
  if (entry_.canDeleted == 1) {
    delete_ = iconButton(QStringLiteral("images/search_ic_delete.png"), kDeleteSize, this);
    delete_->setCursor(Qt::PointingHandCursor);
    connect(delete_, &QPushButton::clicked, this, [onDelete = std::move(onDelete)] {
      if (onDelete) onDelete();
    });
  }
}

QColor HomeSearchUrlCell::textColor() const {
  if (isHeader_) return QColor(kHeaderText);
  return QColor(hovered_ ? kHoverText : kText);
}

void HomeSearchUrlCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (hovered_) painter.fillRect(rect(), QColor(kHoverBackground));
  // In a row 200 wide the button sits at 176, so the text runs from 12 to 168; without a button it
  // runs to 188.
  const int right = delete_ ? delete_->x() - 8 : width() - kUrlCellInset;
  // Qt cuts at any character when it elides, which is what a host without blanks needs.
  const QRect text(kUrlCellInset, 0, right - kUrlCellInset, height());
  painter.setPen(textColor());
  const QString url = QString::fromStdString(entry_.url);
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fontMetrics().elidedText(url, Qt::ElideRight, text.width()));
}

void HomeSearchUrlCell::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (delete_) delete_->move(width() - kUrlCellInset - kDeleteSize.width(), (height() - kDeleteSize.height()) / 2);
}

void HomeSearchUrlCell::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  if (isHeader_) return;
  hovered_ = true;
  update();
}

void HomeSearchUrlCell::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hovered_ = false;
  update();
}

void HomeSearchUrlCell::mouseReleaseEvent(QMouseEvent* event) {
  // Accepting keeps the release from going on to the parent widget. A pick needs the left button
  // let go inside the row, so dragging off it cancels. Clicks on the delete button go to that
  // child and don't pick the row.
  event->accept();
  if (isHeader_ || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (onPick_) onPick_();
}

}  // namespace app
