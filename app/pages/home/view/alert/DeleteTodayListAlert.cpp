/*
 * Builds two dialogs through one shared layout routine. The confirming constructor prepares a
 * scrolling list and a count line and hands them to build() with an action; the message
 * constructor hands over neither, then finds its text label by name. build() makes the only
 * button, whose click runs the action, if there is one, and then closes the dialog through the
 * stored context.
 */
#include "pages/home/view/alert/DeleteTodayListAlert.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

namespace {

QLabel* wrapped(const std::string& text, const char* colour) {
  auto* label = textLabel(QString::fromStdString(text), 11, colour);
  label->setWordWrap(true);
  // By default a QLabel guesses the format, and text that looks like markup would be rendered as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

DeleteTodayListAlert::DeleteTodayListAlert(const HomeViewContext& context,
                                           const DeleteTodayListConfirmation& confirmation, std::function<void()> ok,
                                           QWidget* parent)
    : QFrame(parent), context_(context) {
  auto* middle = new QWidget;
  auto* column = new QVBoxLayout(middle);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* box = new QScrollArea;
  box->setFixedHeight(kIpBoxHeight);
  // The label follows the viewport's width, so long text wraps and only vertical scrolling is
  // left.
  box->setWidgetResizable(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setStyleSheet(thinScrollBarStyle());
  ips_ = wrapped(confirmation.ips, HomeStyle::kBlue);
  ips_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  box->setWidget(ips_);
  column->addWidget(box);
  count_ = wrapped(confirmation.countLine, HomeStyle::kText);
  column->addWidget(count_);
  build(confirmation.title, confirmation.question, middle, confirmation.okButton, std::move(ok));
}

DeleteTodayListAlert::DeleteTodayListAlert(const HomeViewContext& context, const std::string& title,
                                           const std::string& message, QWidget* parent)
    : QFrame(parent), context_(context) {
  build(title, message, nullptr, context.tr("OK").toStdString(), {});
  // build() gives the label this name, so the lookup works only after it has run.
  message_ = findChild<QLabel*>(QStringLiteral("question"));
  // A height hint of 140 gives 170, while one of 210 stays 210.
  setFixedHeight(std::max(kMessageHeight, sizeHint().height()));
}

void DeleteTodayListAlert::build(const std::string& title, const std::string& question, QWidget* middle,
                                 const std::string& okText, std::function<void()> ok) {
  styleAlertCard(this, kWidth);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(28, 24, 28, 24);
  layout->setSpacing(14);
  layout->addWidget(textLabel(QString::fromStdString(title), 15, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  auto* body = new QHBoxLayout;
  body->setSpacing(14);
  body->addWidget(imageLabel(QStringLiteral("images/tip_left.png")), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  auto* asked = wrapped(question, HomeStyle::kText);
  asked->setObjectName(QStringLiteral("question"));
  texts->addWidget(asked);
  if (middle) texts->addWidget(middle);
  body->addLayout(texts, 1);
  layout->addLayout(body);
  layout->addStretch();
  ok_ = primaryButton(QString::fromStdString(okText));
  ok_->setFixedHeight(36);
  fitToText(ok_, 120);
  layout->addWidget(ok_, 0, Qt::AlignRight);
  fitHeightToWidth(this);
  // The handler owns the action. It is tested before the call because an empty std::function
  // throws when called, and the message dialog passes one.
  connect(ok_, &QPushButton::clicked, this, [this, ok = std::move(ok)] {
    if (ok) ok();
    context_.host.close(this);
  });
}

}  // namespace app
