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
  body_->setContentsMargins(28, 0, 28, 0);
  body_->setSpacing(6);
  outer->addLayout(body_);
  outer->addStretch(1);
}

void SignInForm::addTitle(const QString& title, const QString& subtitle) {
  body_->addWidget(textLabel(title, 18, SignInStyle::kText, true));
  if (!subtitle.isEmpty()) {
    auto* line = textLabel(subtitle, 10, SignInStyle::kGrey);
    line->setWordWrap(true);
    body_->addWidget(line);
  }
  body_->addSpacing(10);
}

void SignInForm::addLabel(const QString& text, bool required, const QString& note) {
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  if (required) row->addWidget(textLabel(QStringLiteral("*"), 10, SignInStyle::kRed));
  row->addWidget(textLabel(text, 10, SignInStyle::kText));
  if (!note.isEmpty()) row->addWidget(textLabel(note, 8, SignInStyle::kGrey));
  row->addStretch(1);
  body_->addLayout(row);
}

void SignInForm::addField(QWidget* field) {
  body_->addWidget(field);
  body_->addSpacing(8);
}

void SignInForm::addButton(QPushButton* button) {
  body_->addSpacing(12);
  body_->addWidget(button);
  body_->addSpacing(8);
}

void SignInForm::addFooter(const QString& text, QPushButton* link) {
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  if (!text.isEmpty()) row->addWidget(textLabel(text, 10, SignInStyle::kGrey));
  row->addWidget(link);
  row->addStretch(1);
  body_->addLayout(row);
}

}  // namespace app
