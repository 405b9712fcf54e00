#pragma once
// The pieces the sign-in dialogs share: the white box, texts and links, the buttons, fields
// bound to the controller's text fields, and watches that end with the widget.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "common/Observable.h"
#include "pages/login/controller/TextFieldController.h"

namespace app {

namespace SignInStyle {
inline constexpr const char* kBlue = "#2F6BFF";
inline constexpr const char* kText = "#1F2329";
inline constexpr const char* kGrey = "#8A8F99";
inline constexpr const char* kRed = "#F5483B";
inline constexpr const char* kBorder = "#DCDFE6";
}  // namespace SignInStyle

// Watches value while owner lives; the watcher runs once at once with the current value.
template <class T>
void watchWhileAlive(QObject* owner, Observable<T>& value, std::function<void(const T&)> watcher) {
  watcher(value());
  const auto handle = value.watch(std::move(watcher));
  QObject::connect(owner, &QObject::destroyed, [&value, handle] { value.unwatch(handle); });
}

// A white box with rounded corners and a soft shadow.
QFrame* dialogBox(QWidget* parent, QSize size);
QLabel* textLabel(const QString& text, int pointSize, const char* color, bool bold = false, QWidget* parent = nullptr);
// Fixes a box of fixed width at the height its content needs at that width, so that a wrapped
// text keeps every line a longer language gives it.
void fitHeightToWidth(QWidget* box);
QLabel* imageLabel(const QString& imageName, QWidget* parent = nullptr);
QPushButton* iconButton(const QString& imageName, QSize size, QWidget* parent = nullptr);
QPushButton* linkButton(const QString& text, bool underlined, const char* color = SignInStyle::kBlue,
                        QWidget* parent = nullptr);
QPushButton* primaryButton(const QString& text, QWidget* parent = nullptr);
// A one-line field that shows and edits field's text.
QLineEdit* boundField(TextFieldController& field, const QString& hint, QWidget* parent = nullptr);
void bindField(QLineEdit* edit, TextFieldController& field);
// The frame style of a field box; red with alert.
QString fieldBoxStyle(bool alert = false);

}  // namespace app
