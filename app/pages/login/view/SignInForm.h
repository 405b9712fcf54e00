#pragma once
// Lays out the box of the registration and reset dialogs from top to bottom: the close icon
// at the top right, the title, labelled fields, the button and the footer line.
#include <QBoxLayout>
#include <QFrame>
#include <QPushButton>


namespace app {

class SignInForm {
 public:
  explicit SignInForm(QFrame* box);

  QPushButton* closeButton() const { return close_; }

  void addTitle(const QString& title, const QString& subtitle = {});
  // required: a red "*" before the text; note: a smaller text after it.
  void addLabel(const QString& text, bool required = false, const QString& note = {});
  void addField(QWidget* field);
  void addButton(QPushButton* button);
  void addFooter(const QString& text, QPushButton* link);

 private:
  QVBoxLayout* body_;
  QPushButton* close_;
};

}  // namespace app
