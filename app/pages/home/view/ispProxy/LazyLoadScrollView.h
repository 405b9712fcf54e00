#pragma once
// Asks once for more rows when the user reaches the end of a list: a scroll that stands at the
// end, or a wheel turned on past it (also when every row fits). The list's model answers Qt's
// canFetchMore/fetchMore through it, so the view's own end-of-list checks land here too. While
// a request runs the loader says LOADING and asks for nothing; the batch's end, whatever it
// brought, makes it STABLE again.
#include <QAbstractItemView>
#include <QObject>
#include <QString>

#include <functional>

namespace app {

enum class LoadingStatus { STABLE, LOADING };
// "LoadingStatus.STABLE", "LoadingStatus.LOADING".
QString toString(LoadingStatus status);

class LazyLoadScrollView : public QObject {
 public:
  // onEndOfPage starts a request and calls the loader's batchEnded() when it has answered.
  // nothingMore says that the list has all its rows (or a load is on its way that replaces
  // them), so the end of the list asks for nothing.
  LazyLoadScrollView(QAbstractItemView* list, std::function<void()> onEndOfPage, std::function<bool()> nothingMore);

  LoadingStatus loadMoreStatus() const { return loadMoreStatus_; }
  // Whether reaching the end now asks for more.
  bool canLoadMore() const;
  // The end of the list was reached: asks once, unless a request runs or nothing more exists.
  void loadMore();
  // The request of onEndOfPage has answered (rows, none, failed or stale).
  void batchEnded() { loadMoreStatus_ = LoadingStatus::STABLE; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void onScrollUpdate(int value);

  QAbstractItemView* list_;
  // The list's viewport, known without asking the list: it still has events to tell while
  // the list is being destroyed.
  QWidget* viewport_;
  std::function<void()> onEndOfPage_;
  std::function<bool()> nothingMore_;
  LoadingStatus loadMoreStatus_ = LoadingStatus::STABLE;
};

}  // namespace app
