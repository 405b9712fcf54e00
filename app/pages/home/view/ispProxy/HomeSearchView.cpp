#include "pages/home/view/ispProxy/HomeSearchView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/view/ispProxy/HomeSearchCell.h"

namespace app {

HomeSearchView::HomeSearchView(QWidget* page, QWidget* anchor, Observable<bool>& open, Select onSelect)
    : QFrame(page), page_(page), anchor_(anchor), list_(new QListView(this)) {
  setObjectName(QStringLiteral("homeSearchView"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#homeSearchView { background: white; border: 1px solid #DCDFE6; border-radius: 4px; }"
                               "QListView { border: none; background: white; outline: none; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 3, 1, 3);
  layout->addWidget(list_);
  list_->setModel(&model_);
  list_->setItemDelegate(new HomeSearchCell(list_));
  list_->setUniformItemSizes(true);
  list_->setMouseTracking(true);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  connect(list_, &QListView::clicked, this, [onSelect = std::move(onSelect)](const QModelIndex& index) {
    if (index.isValid() && onSelect) onSelect(index.row());
  });
  anchor_->installEventFilter(this);
  page_->installEventFilter(this);
  hide();
  watchWhileAlive<bool>(this, open, [this](bool on) { showOpen(on); });
}

void HomeSearchView::setTexts(const QStringList& texts) {
  texts_ = texts;
  model_.setStringList(texts);
}

void HomeSearchView::place() {
  const QPoint below = anchor_->mapTo(page_, QPoint(0, anchor_->height() + kGap));
  setGeometry(below.x(), below.y(), anchor_->width(), height_);
}

void HomeSearchView::showOpen(bool open) {
  if (!open) {
    hide();
    return;
  }
  place();
  list_->scrollToTop();
  raise();
  show();
}

bool HomeSearchView::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  if ((watched == anchor_ || watched == page_) && (type == QEvent::Move || type == QEvent::Resize) && isVisible()) {
    place();
  }
  return QFrame::eventFilter(watched, event);
}

void HomeSearchView::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace app
