/*
 * Watches a list's scroll bar and its viewport's wheel events, and turns reaching the end into one
 * call of onEndOfPage. Both paths meet in loadMore, which stays shut until batchEnded is called.
 */
#include "pages/home/view/ispProxy/LazyLoadScrollView.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace app {

QString toString(LoadingStatus status) {
  return status == LoadingStatus::STABLE ? QStringLiteral("LoadingStatus.STABLE")
                                         : QStringLiteral("LoadingStatus.LOADING");
}

LazyLoadScrollView::LazyLoadScrollView(QAbstractItemView* list, std::function<void()> onEndOfPage,
                                       std::function<bool()> nothingMore)
    : QObject(list), list_(list), viewport_(list->viewport()), onEndOfPage_(std::move(onEndOfPage)), nothingMore_(std::move(nothingMore)) {
  connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) { onScrollUpdate(value); });
  viewport_->installEventFilter(this);
}

bool LazyLoadScrollView::canLoadMore() const {
  // An empty nothingMore_ counts as more rows being there.
  return loadMoreStatus_ == LoadingStatus::STABLE && !(nothingMore_ && nothingMore_());
}

void LazyLoadScrollView::loadMore() {
  if (!canLoadMore()) return;
  // Set before the call: a request that answers at once calls batchEnded inside it, and setting
  // LOADING afterwards would block the loader for good.
  loadMoreStatus_ = LoadingStatus::LOADING;
  if (onEndOfPage_) onEndOfPage_();
}

void LazyLoadScrollView::onScrollUpdate(int value) {
  if (value == list_->verticalScrollBar()->maximum()) loadMore();
}

// A wheel turned down while the list already stands at its end pulls past it; sideways
// turns are not the list's.
bool LazyLoadScrollView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport_ && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QScrollBar* bar = list_->verticalScrollBar();
    const bool down = wheel->angleDelta().y() < 0 || wheel->pixelDelta().y() < 0;
    // At the end the bar's value no longer changes, so valueChanged stays silent; when every row
    // fits, value and maximum are equal from the start.
    if (down && bar->value() == bar->maximum()) loadMore();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace app
