/*
 * Stacks the rows of a dialog in one column below a right-aligned close icon. Rows appear in the
 * order of the calls, so a caller adds title, labels, fields, button and footer from top to
 * bottom. Plain rows pass through addInColumn, which keeps them out of the mark's strip, while
 * addFieldWithMark lets its row reach into it.
 */
#include "pages/login/view/SignInForm.h"

#include <QHBoxLayout>
#include <QLabel>

#include "pages/login/view/SignInWidgets.h"

namespace app {

SignInForm::SignInForm(QFrame* box)
    : body_(new QVBoxLayout), close_(iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16})) {
  auto* outer = new QVBoxLayout(box);
  outer->setContentsMargins(12, 12, 12, 24);
  outer->setSpacing(0);
  outer->addWidget(close_, 0, Qt::AlignRight);
  // The column is inset by the mark's room on the right; only a marked row reaches into it.
  body_->setContentsMargins(28, 0, 28 - kMarkRoom, 0);
  body_->setSpacing(6);
  outer->addLayout(body_, 1);
}

// body_ leaves 28 - 24 = 4 at the right and the wrapper adds 24, so the widget ends 28 from the
// edge, matching the left side.
void SignInForm::addInColumn(QWidget* widget) {
  auto* inset = new QHBoxLayout;
  inset->setContentsMargins(0, 0, kMarkRoom, 0);
  inset->addWidget(widget);
  body_->addLayout(inset);
}

// Overwrites the margins the layout came with, so set none before passing it in.
void SignInForm::addInColumn(QLayout* layout) {
  layout->setContentsMargins(0, 0, kMarkRoom, 0);
  body_->addLayout(layout);
}

// The spacing is the floor of the gap; the stretch, of factor 1 in each group, takes an equal
// share of spare height.
void SignInForm::addGroupGap(int minimum) {
  body_->addSpacing(minimum);
  body_->addStretch(1);
}

void SignInForm::addTitle(const QString& title, const QString& subtitle) {
  addInColumn(textLabel(title, 18, SignInStyle::kText, true));
  if (!subtitle.isEmpty()) {
    auto* line = textLabel(subtitle, 10, SignInStyle::kGrey);
    line->setWordWrap(true);
    addInColumn(line);
  }
  addGroupGap(10);
}

void SignInForm::addLabel(const QString& text, bool required, const QString& note) {
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  if (required) row->addWidget(textLabel(QStringLiteral("*"), 10, SignInStyle::kRed));
  row->addWidget(textLabel(text, 10, SignInStyle::kText));
  if (!note.isEmpty()) row->addWidget(textLabel(note, 8, SignInStyle::kGrey));
  row->addStretch(1);
  addInColumn(row);
}

void SignInForm::addField(QWidget* field) {
  addInColumn(field);
  addGroupGap(8);
}

void SignInForm::addFieldWithMark(QWidget* row) {
  body_->addWidget(row);
  addGroupGap(8);
}

void SignInForm::addButton(QPushButton* button) {
  body_->addSpacing(4);
  addInColumn(button);
  addGroupGap(8);
}

void SignInForm::addFooter(const QString& text, QPushButton* link) {
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  // With an empty text the link stands alone between the two equal stretches and is still centred.
  if (!text.isEmpty()) row->addWidget(textLabel(text, 10, SignInStyle::kGrey));
  row->addWidget(link);
  row->addStretch(1);
  addInColumn(row);
}

}  // namespace app
