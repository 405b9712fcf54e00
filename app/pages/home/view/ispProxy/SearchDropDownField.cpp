/*
 * Ties a line edit and an arrow label to three observables: the text, the open flag and the
 * arrow's hover flag. Typing goes from the edit into the text and then to the typed callback,
 * while a text set elsewhere comes back through the watch into the edit. The field does not show
 * the drop-down itself: it flips the open flag or calls opened, and redraws the arrow when the
 * flags change.
 */
#include "pages/home/view/ispProxy/SearchDropDownField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>

#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/DropDownValueEdit.h"
#include "pages/login/view/InputFilters.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

SearchDropDownField::SearchDropDownField(int width, const QString& hint, Binding binding, QWidget* parent)
    : QFrame(parent),
      widest_(width),
      binding_(std::move(binding)),
      edit_(new DropDownValueEdit(this)),
      arrow_(new QLabel(this)) {
  setObjectName(QStringLiteral("searchDropDownField"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The minimum and maximum leave the layout free to shrink the field: one made 200 wide can go
  // down to 110, while one made 90 wide stays at 90.
  setMinimumSize(minimumSizeHint());
  setMaximumSize(width, kHeight);
  resize(width, kHeight);
  setStyleSheet(QStringLiteral("#searchDropDownField { background: white; border: 1px solid #DCDFE6; border-radius: 4px; }"
                               "QLineEdit { border: none; background: transparent; color: #1F2329; font-size: 10pt; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(6);
  row->addWidget(edit_, 1);
  row->addWidget(arrow_);
  edit_->setPlaceholderText(hint);
  // A chosen text may be any language's; only typing is kept to the filter's characters.
  if (binding_.typed) {
    applyNoIdeographFilter(edit_);
  } else {
    edit_->setReadOnly(true);
  }
  // The label is 20 by 28 around a 12-point picture, which gives the pointer a larger target and
  // leaves one point above and below for the frame's border.
  arrow_->setFixedSize(kArrowSize.width() + 8, kHeight - 2);
  arrow_->setAlignment(Qt::AlignCenter);
  arrow_->setCursor(Qt::PointingHandCursor);
  arrow_->installEventFilter(this);
  edit_->installEventFilter(this);

  watchWhileAlive<std::string>(this, binding_.text, [this](const std::string& text) {
    if (!passingTyped_) edit_->showValue(QString::fromStdString(text));
  });
  // QLineEdit emits textEdited for the user's edits and not for setText, so a value set by code
  // does not come back through here.
  connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) {
    const std::string value = text.toStdString();
    // The flag covers only the set, so the watch above does not rewrite the edit under the user's
    // cursor. It is down again before typed runs, so a text that typed itself sets is shown.
    passingTyped_ = true;
    binding_.text.set(value);
    passingTyped_ = false;
    if (binding_.typed) binding_.typed(value);
  });
  watchWhileAlive<bool>(this, binding_.open, [this](bool) { showArrow(); });
  watchWhileAlive<bool>(this, binding_.arrowHover, [this](bool) { showArrow(); });
}

QLineEdit* SearchDropDownField::edit() const { return edit_; }

void SearchDropDownField::fitTexts(const QStringList& texts) {
  int edit = 0;
  for (const QString& each : texts) edit = std::max(edit, lineEditWidthFor(edit_, each));
  // Beside the edit: the frame's border, the row's margins, the gap and the arrow.
  ensurePolished();
  // Pending layout work must be done first, or the edit's width read below could be out of date.
  layout()->activate();
  // The field's width less the edit's is what stands beside the edit. With a field of 150, an edit
  // of 102 and a longest text of 130, that is 48, so 178 is needed.
  const int needed = edit + width() - edit_->width();
  if (needed <= widest_) return;
  widest_ = needed;
  setMaximumSize(widest_, kHeight);
  // The minimum hint depends on widest_, so a field made narrower than 110 gets a higher minimum
  // once it is widened.
  setMinimumSize(minimumSizeHint());
  updateGeometry();
}

void SearchDropDownField::showArrow() {
  const bool open = binding_.open();
  const bool hover = binding_.arrowHover();
  arrowImage_ = QStringLiteral("images/%1_%2.png").arg(open ? QStringLiteral("up") : QStringLiteral("down"),
                                                      hover ? QStringLiteral("blue") : QStringLiteral("gray"));
  arrow_->setPixmap(AppImages::pixmap(arrowImage_));
}

bool SearchDropDownField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == arrow_) {
    switch (event->type()) {
      case QEvent::Enter: binding_.arrowHover.set(true); break;
      case QEvent::Leave: binding_.arrowHover.set(false); break;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) binding_.open.set(!binding_.open());
        // Every button's press ends here. Passed on, a left press that had just closed the
        // drop-down would reach mousePressEvent, which would find it closed and open it again.
        return true;
      default: break;
    }
  }
  // The press is not taken, so the edit still gets it and can place its cursor.
  if (watched == edit_ && event->type() == QEvent::MouseButtonPress && !binding_.open() && binding_.opened) {
    binding_.opened();
  }
  return QFrame::eventFilter(watched, event);
}

// The frame around the input belongs to the field: a press there is a tap into it.
void SearchDropDownField::mousePressEvent(QMouseEvent* event) {
  event->accept();
  edit_->setFocus(Qt::MouseFocusReason);
  if (!binding_.open() && binding_.opened) binding_.opened();
}

}  // namespace app
