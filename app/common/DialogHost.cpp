#include "common/DialogHost.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace app {

// One dialog and the barrier around it.
class DialogLayer : public QWidget {
 public:
  DialogLayer(QWidget* host, QWidget* content, const DialogOptions& options)
      : QWidget(host), content_(content), options_(options) {
    setAttribute(Qt::WA_NoSystemBackground);
    content_->setParent(this);
    setGeometry(host->rect());
    place();
    content_->show();
  }

  QWidget* content() const { return content_; }
  const DialogOptions& options() const { return options_; }

  // What had the keyboard focus when the dialog opened: it gets it back when the dialog goes.
  QPointer<QWidget> focusBefore;

  void place() {
    if (options_.fillsLayer) {
      content_->setGeometry(rect());
      return;
    }
    const QSize size = content_->sizeHint().expandedTo(content_->minimumSize());
    content_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
  }

  std::function<void()> onBarrierClick;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 0x8A));
  }
  // A press on the barrier, or one that a part of the dialog left to its parents: only the
  // first closes the dialog.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    if (content_->geometry().contains(event->position().toPoint())) return;
    if (options_.barrierDismissible && onBarrierClick) onBarrierClick();
  }
  // Tab and Shift+Tab go round the dialog's own fields: the page under the barrier takes no
  // input, so the keyboard must not reach it either.
  bool focusNextPrevChild(bool next) override {
    const std::vector<QWidget*> stops = tabStops();
    if (stops.empty()) return true;
    const auto current = std::find(stops.begin(), stops.end(), QApplication::focusWidget());
    const std::size_t count = stops.size();
    std::size_t index = current == stops.end() ? (next ? count - 1 : 0) : static_cast<std::size_t>(current - stops.begin());
    index = next ? (index + 1) % count : (index + count - 1) % count;
    stops[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

 private:
  std::vector<QWidget*> tabStops() const {
    std::vector<QWidget*> stops;
    for (QWidget* widget = content_->nextInFocusChain(); widget && widget != content_; widget = widget->nextInFocusChain()) {
      if (content_->isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
          (widget->focusPolicy() & Qt::TabFocus))
        stops.push_back(widget);
    }
    return stops;
  }

  QWidget* content_;
  DialogOptions options_;
};

DialogHost::DialogHost(QWidget* window, QWidget* keepAbove)
    : QWidget(window),
      keepAbove_(keepAbove),
      escape_(new QShortcut(QKeySequence(Qt::Key_Escape), window, this, [this] { dismissTop(); }, Qt::WindowShortcut)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setGeometry(window->rect());
  window->installEventFilter(this);
  escape_->setEnabled(false);
  hide();
}

DialogHost::~DialogHost() { delete escape_; }

bool DialogHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    for (auto* layer : layers_) layer->setGeometry(rect());
  }
  return QWidget::eventFilter(watched, event);
}

void DialogHost::push(QWidget* content, const DialogOptions& options) {
  auto* layer = new DialogLayer(this, content, options);
  layer->onBarrierClick = [this, content] { close(content); };
  layer->focusBefore = QApplication::focusWidget();
  layers_.push_back(layer);
  // Pushing a plain dialog leaves the flag as it was.
  if (options.tracked) trackedFlag_ = true;
  restack();
  layer->show();
  content->setFocus();
  emit opened(content);
}

bool DialogHost::pop() {
  if (layers_.empty()) return false;
  removeLayer(layers_.size() - 1);
  return true;
}

bool DialogHost::close(QWidget* content) {
  const auto found =
      std::find_if(layers_.begin(), layers_.end(), [content](DialogLayer* layer) { return layer->content() == content; });
  if (found == layers_.end()) return false;
  removeLayer(static_cast<std::size_t>(found - layers_.begin()));
  return true;
}

bool DialogHost::dismissTop() {
  if (layers_.empty() || !layers_.back()->options().barrierDismissible) return false;
  return close(layers_.back()->content());
}

void DialogHost::removeLayer(std::size_t index) {
  DialogLayer* layer = layers_[index];
  const bool wasOnTop = index + 1 == layers_.size();
  layers_.erase(layers_.begin() + static_cast<std::ptrdiff_t>(index));
  // After any close the flag tells whether the dialog now on top is a tracked one.
  trackedFlag_ = !layers_.empty() && layers_.back()->options().tracked;
  layer->hide();
  if (wasOnTop) returnFocus(layer->focusBefore);
  // The dialog may be closing itself from one of its own handlers.
  layer->deleteLater();
  restack();
  emit closed(layer->content());
}

// Hiding a dialog hands the focus on along the window's chain, to whichever field comes first;
// it goes back where it was before the dialog instead, or to the window itself. While the toast
// layer is up it holds the focus, and hands it back when it goes.
void DialogHost::returnFocus(QWidget* before) {
  if (keepAbove_ && keepAbove_->isVisible()) return;
  if (before && before->isVisible() && before->isEnabled()) {
    before->setFocus(Qt::OtherFocusReason);
  } else if (!layers_.empty()) {
    layers_.back()->content()->setFocus(Qt::OtherFocusReason);
  } else {
    parentWidget()->setFocus(Qt::OtherFocusReason);
  }
}

void DialogHost::restack() {
  setVisible(!layers_.empty());
  escape_->setEnabled(!layers_.empty());
  raise();
  if (keepAbove_) keepAbove_->raise();
}

QWidget* DialogHost::top() const { return layers_.empty() ? nullptr : layers_.back()->content(); }

std::vector<QWidget*> DialogHost::dialogs() const {
  std::vector<QWidget*> contents;
  for (auto* layer : layers_) contents.push_back(layer->content());
  return contents;
}

}  // namespace app
