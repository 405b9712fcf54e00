/*
 * Fills a drop-down box with a flat list and works out how large the box wants to be. Rows come in
 * through setTexts(), which puts them both in the model the list draws from and in texts_, from
 * which the size is computed. A tap goes out as a row number through onSelect. The constructor
 * follows the open flag last, because contentWidth() needs the layout and the list.
 */
#include "pages/home/view/ispProxy/HomeSearchView.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/HomeSearchCell.h"

namespace app {

HomeSearchView::HomeSearchView(QWidget* page, QWidget* anchor, Observable<bool>& open, Select onSelect)
    : AnchoredDropDown(page, anchor), list_(new QListView(this)) {
  setObjectName(QStringLiteral("homeSearchView"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#homeSearchView { background: white; border: %1px solid #DCDFE6; border-radius: 4px; }"
                               "QListView { border: none; background: white; outline: none; }")
                    .arg(kBorder));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, kFrame, 1, kFrame);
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
  // The row counts within the texts last set, so after narrowing it is an index into the narrowed
  // list, not the full one.
  connect(list_, &QListView::clicked, this, [onSelect = std::move(onSelect)](const QModelIndex& index) {
    if (index.isValid() && onSelect) onSelect(index.row());
  });
  followOpenFlag(open);
}

void HomeSearchView::setTexts(const QStringList& texts) {
  texts_ = texts;
  model_.setStringList(texts);
  // An open list grows and shrinks with its rows as the typed text narrows it.
  if (!isHidden()) place();
}

int HomeSearchView::boxHeight() const {
  // With 30-point rows, five take 5 * 30 + 8 = 158 and fit; six would take 188 and are held to
  // 180.
  return std::min(kHeight, rowsHeight(std::max(1, static_cast<int>(texts_.size()))));
}

void HomeSearchView::aboutToShow() { list_->scrollToTop(); }

int HomeSearchView::contentWidth() const {
  int widest = 0;
  for (const QString& text : texts_) widest = std::max(widest, wholeTextWidth(list_->font(), text));
  const QMargins frame = layout()->contentsMargins();
  const int rows = boxHeight() - frame.top() - frame.bottom() - 2 * kBorder;
  // Six 30-point rows need 180 but get 180 - 6 - 2 = 172, so the bar's width is added to leave the
  // longest text its room.
  const bool scrolls = texts_.size() * HomeSearchCell::kRowHeight > rows;
  const int bar = scrolls ? list_->verticalScrollBar()->sizeHint().width() : 0;
  return widest + 2 * HomeSearchCell::kTextInset + frame.left() + frame.right() + 2 * kBorder + bar;
}

}  // namespace app
