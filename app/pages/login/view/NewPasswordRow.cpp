/*
 * Joins a password box to the shared rule state and shows the result as a border colour and a
 * mark. Typing runs the rules, and focus changes set passwordFocused; neither touches the display
 * directly. Watches on rulesMet and passwordFocused call refresh(), which derives both signs from
 * the current state.
 */
#include "pages/login/view/NewPasswordRow.h"

#include <QEvent>
#include <QHBoxLayout>

#include "pages/login/view/InputFilters.h"
#include "resources/AppImages.h"

namespace app {

NewPasswordRow::NewPasswordRow(TextFieldController& field, const QString& hint, PasswordRules& rules, QWidget* parent)
    : QWidget(parent), rules_(rules), field_(new PasswordField(field, hint, rules.passwordObscured, this)), mark_(new QLabel(this)) {
  applyPasswordFilter(field_->edit());
  mark_->setFixedSize(16, 16);
  // Never squeezed by a full dialog: a shorter row would cut the box's lower border.
  setFixedHeight(field_->minimumHeight());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(field_, 1);
  row->addWidget(mark_);
  field_->edit()->installEventFilter(this);
  // textEdited fires for the user's edits but not for setText(), so text set by the program does
  // not run the rules.
  connect(field_->edit(), &QLineEdit::textEdited, this, [this](const QString& text) { rules_.evaluate(text); });
  // The rules and the row belong to the same dialog and end together.
  rules_.rulesMet.watch([this](const bool&) { refresh(); });
  rules_.passwordFocused.watch([this](const bool&) { refresh(); });
  refresh();
}

bool NewPasswordRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_->edit() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    rules_.passwordFocused.set(event->type() == QEvent::FocusIn);
  }
  // The focus event is only observed: passing it to the base class lets the edit still receive it,
  // which it needs for its cursor.
  return QWidget::eventFilter(watched, event);
}

void NewPasswordRow::refresh() {
  // Without focus there is neither alert nor mark, whatever the rules say. With focus on a
  // three-character text, rulesMet is false, so the border turns red and the not-passed mark
  // appears.
  const bool focused = rules_.passwordFocused();
  field_->setAlert(focused && !rules_.rulesMet());
  markImage_ = !focused ? QString()
               : rules_.rulesMet() ? QStringLiteral("images/login/passwordPass.png")
                                   : QStringLiteral("images/login/passwordNotPass.png");
  if (markImage_.isEmpty()) {
    mark_->clear();
  } else {
    mark_->setPixmap(AppImages::pixmap(markImage_));
  }
}

}  // namespace app
