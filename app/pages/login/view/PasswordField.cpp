/*
 * Puts a frameless line edit and an eye button inside one styled frame, so that the two look like
 * a single box. The text is bound to the given controller, while the obscured flag decides the
 * echo mode and the icon. A click changes only the flag, and the watch on it updates the display.
 */
#include "pages/login/view/PasswordField.h"

#include <QHBoxLayout>

#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

PasswordField::PasswordField(TextFieldController& field, const QString& hint, Observable<bool>& obscured,
                             QWidget* parent)
    : QFrame(parent), edit_(new QLineEdit(this)), eye_(iconButton(QStringLiteral("images/hide_password.png"), {20, 20}, this)) {
  setObjectName(QStringLiteral("passwordBox"));
  setFixedHeight(44);
  setAlert(false);
  edit_->setPlaceholderText(hint);
  edit_->setFrame(false);
  // "•" whatever the platform style would use.
  edit_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; font-size: 11pt; color: %1;"
                                      " lineedit-password-character: 8226; }")
                           .arg(QLatin1String(SignInStyle::kText)));
  bindField(edit_, field);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->addWidget(edit_, 1);
  row->addWidget(eye_);
  watchWhileAlive<bool>(this, obscured, [this](const bool& hidden) {
    edit_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    const QString image = hidden ? QStringLiteral("images/hide_password.png") : QStringLiteral("images/show_password.png");
    eye_->setIcon(QIcon(AppImages::pixmap(image)));
    // The path is kept as a property because a QIcon does not tell which image it was made from.
    eye_->setProperty("image", image);
  });
  connect(eye_, &QPushButton::clicked, this, [&obscured] { obscured.set(!obscured()); });
}

void PasswordField::setAlert(bool alert) {
  // Replaces the frame's whole style sheet, so an alert leaves nothing behind when it ends. The
  // selector relies on the object name set in the constructor, and the edit's own style sheet is
  // untouched.
  setStyleSheet(QStringLiteral("QFrame#passwordBox { %1 }").arg(fieldBoxStyle(alert)));
}

}  // namespace app
