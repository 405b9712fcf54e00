#pragma once
// Lays out the box of the registration and reset dialogs from top to bottom: the close icon
// at the top right, the title, labelled fields, the button and the footer line. Room the
// content leaves is shared out between the groups, so the footer sits at the bottom margin
// and no empty band is left below it; content never shrinks below its own height.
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
  // A field with a mark at its right: the field keeps the column's width and the mark stands
  // in the box's right margin.
  void addFieldWithMark(QWidget* row);
  void addButton(QPushButton* button);
  void addFooter(const QString& text, QPushButton* link);

  // The margin a mark stands in: its width and its gap to the field.
  static constexpr int kMarkRoom = 24;

 private:
  void addInColumn(QWidget* widget);
  void addInColumn(QLayout* layout);
  void addGroupGap(int minimum);

  QVBoxLayout* body_;
  QPushButton* close_;
};

}  // namespace app
