/*
 * Builds the styled widgets of the sign-in dialogs and ties line edits to the controller's text
 * fields. The factories return plain Qt widgets that belong to the given parent or, without one,
 * to the layout's widget once they are added there. bindField copies text both ways between an
 * edit and its field, and each direction compares first so that a change does not circle back.
 */
#include "pages/login/view/SignInWidgets.h"

#include <QGraphicsDropShadowEffect>
#include <QLayout>

#include "resources/AppImages.h"

namespace app {

QFrame* dialogBox(QWidget* parent, QSize size) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("dialogBox"));
  box->setFixedSize(size);
  // The selector names this one object. QLabel derives from QFrame, so a bare QFrame rule would
  // give the labels inside the box the white background and round corners too.
  box->setStyleSheet(QStringLiteral("QFrame#dialogBox { background: white; border-radius: 12px; }"));
  auto* shadow = new QGraphicsDropShadowEffect(box);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 60));
  box->setGraphicsEffect(shadow);
  return box;
}

QLabel* textLabel(const QString& text, int pointSize, const char* color, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // For size 18 and bold with kText this yields "color: #1F2329; font-size: 18pt; font-weight:
  // 600;"; without bold the third part is empty.
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2pt; %3")
                           .arg(QLatin1String(color))
                           .arg(pointSize)
                           .arg(bold ? QStringLiteral("font-weight: 600;") : QString()));
  return label;
}

QLabel* imageLabel(const QString& imageName, QWidget* parent) {
  auto* label = new QLabel(parent);
  const QPixmap pixmap = AppImages::pixmap(imageName);
  label->setPixmap(pixmap);
  // An unknown image name gives a null pixmap, whose size is 0 x 0, so the label then takes no
  // room.
  label->setFixedSize(pixmap.size());
  return label;
}

QPushButton* iconButton(const QString& imageName, QSize size, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setIcon(QIcon(AppImages::pixmap(imageName)));
  button->setIconSize(size);
  button->setFixedSize(size);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
  return button;
}

void fitHeightToWidth(QWidget* box) {
  // The box's width must be fixed before this call, since the wrapped height is computed for it.
  // Without a layout, or with one whose height does not depend on width, the size hint is enough.
  const QLayout* layout = box->layout();
  box->setFixedHeight(layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(box->width())
                                                            : box->sizeHint().height());
}

QPushButton* linkButton(const QString& text, bool underlined, const char* color, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; color: %1;"
                                       " font-size: 10pt; text-decoration: %2; }")
                            .arg(QLatin1String(color), underlined ? QStringLiteral("underline") : QStringLiteral("none")));
  return button;
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFixedHeight(44);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                                       " font-size: 12pt; font-weight: 600; }"
                                       "QPushButton:pressed { background: #2457D6; }")
                            .arg(QLatin1String(SignInStyle::kBlue)));
  return button;
}

// Returns bare declarations without a selector, so a caller can place them inside its own rule, as
// boundField does.
QString fieldBoxStyle(bool alert) {
  return QStringLiteral("border: 1px solid %1; border-radius: 8px; background: white;")
      .arg(QLatin1String(alert ? SignInStyle::kRed : SignInStyle::kBorder));
}

// The field is held by reference, also by the handler that unwatches when the edit is destroyed,
// so it must outlive the edit.
void bindField(QLineEdit* edit, TextFieldController& field) {
  // The watcher runs at once, before textChanged is connected, so the field's present text fills
  // the edit and not the other way round.
  watchWhileAlive<QString>(edit, field, [edit](const QString& text) {
    // When the user types, the edit already holds the new text. Setting it again would move the
    // cursor to the end, so equal text is left alone.
    if (edit->text() != text) edit->setText(text);
  });
  QObject::connect(edit, &QLineEdit::textChanged, edit, [&field](const QString& text) {
    if (field() != text) field.set(text);
  });
}

QLineEdit* boundField(TextFieldController& field, const QString& hint, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setPlaceholderText(hint);
  edit->setFixedHeight(44);
  edit->setStyleSheet(QStringLiteral("QLineEdit { %1 padding: 0 12px; font-size: 11pt; color: %2; }")
                          .arg(fieldBoxStyle(), QLatin1String(SignInStyle::kText)));
  bindField(edit, field);
  return edit;
}

}  // namespace app
