/*
 * Builds and drops one widget on the page as a flag changes. The flag's watcher calls show(),
 * which builds, places, shows and then restacks. The slot does not follow the page's size itself,
 * so place() has to be called again when that changes.
 */
#include "pages/home/view/HomeLayerSlot.h"

#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeLayerSlot::HomeLayerSlot(QWidget* page, Observable<bool>* shown, Build build, Place place,
                             std::function<void()> restack)
    : QObject(page), page_(page), build_(std::move(build)), place_(std::move(place)), restack_(std::move(restack)) {
  if (shown) watchWhileAlive<bool>(this, *shown, [this](bool on) { show(on); });
}

void HomeLayerSlot::show(bool on) {
  // A repeated value changes nothing. Content deleted elsewhere clears the QPointer, so the next
  // true builds it anew.
  if (on == static_cast<bool>(content_)) return;
  if (!on) {
    // The content may be what turned the flag off, from one of its own handlers.
    content_->hide();
    content_->deleteLater();
    content_ = nullptr;
    return;
  }
  content_ = build_(page_);
  place();
  content_->show();
  if (restack_) restack_();
}

void HomeLayerSlot::place() {
  if (content_) content_->setGeometry(place_(page_->size(), content_));
}

HomeLayerSlot::Place HomeLayerSlot::fill() {
  return [](QSize page, QWidget*) { return QRect(QPoint(0, 0), page); };
}

HomeLayerSlot::Place HomeLayerSlot::centred() {
  return [](QSize page, QWidget* content) {
    const QSize size = content->size();
    return QRect(QPoint((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
  };
}

HomeLayerSlot::Place HomeLayerSlot::fromTopRight(int top, int right) {
  return [top, right](QSize page, QWidget* content) {
    // Qt would enforce the minimum by growing to the right, past the margin, so it is counted
    // first.
    const QSize size = content->size().expandedTo(content->minimumSize());
    return QRect(QPoint(page.width() - right - size.width(), top), size);
  };
}

}  // namespace app
