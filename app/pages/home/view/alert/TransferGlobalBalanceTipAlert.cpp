/*
 * Shows an HTML notice taken from the home controller's global balance model, with buttons to copy
 * it as plain text or open its page. The notice is read once, while the dialog is built, and that
 * same text is what gets copied. The target address is read from the model at the click instead.
 */
#include "pages/home/view/alert/TransferGlobalBalanceTipAlert.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "utils/ClipboardUtil.h"

namespace app {

TransferGlobalBalanceTipAlert::TransferGlobalBalanceTipAlert(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
  styleAlertCard(this, kWidth);
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  auto& home = context.home;
  // Links inside the notice go through the same jumpBrowser as the button. The handler refers to
  // the controller itself, which therefore has to outlive the view.
  content_ = new ServiceHtmlView([&home](const QUrl& url) { home.jumpBrowser(url.toString().toStdString()); });
  // A fixed height keeps the card the same size however long the notice is.
  content_->setFixedHeight(150);
  content_->setFrameShape(QFrame::NoFrame);
  content_->setStyleSheet(QStringLiteral("QTextBrowser { color: %1; font-size: 11pt; background: transparent; }")
                              .arg(QLatin1String(HomeStyle::kText)));
  // A model without content gives an empty notice, and the dialog still opens.
  const QString html = QString::fromStdString(home.globalBalanceModel().content.value_or(""));
  content_->setHtml(html);
  copy_ = secondaryButton(context.tr("Copy"), {120, 36});
  goTo_ = primaryButton(context.tr("Go to"));
  goTo_->setFixedHeight(36);
  fitToText(goTo_, 120);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 20, 24);
  layout->setSpacing(14);
  auto* title = new QHBoxLayout;
  title->addStretch();
  title->addWidget(textLabel(context.tr("Tips"), 15, HomeStyle::kText, true));
  title->addStretch();
  title->addWidget(close_, 0, Qt::AlignTop);
  layout->addLayout(title);
  auto* body = new QHBoxLayout;
  body->setSpacing(12);
  body->addWidget(imageLabel(QStringLiteral("images/tip_left.png")), 0, Qt::AlignTop);
  body->addWidget(content_, 1);
  layout->addLayout(body);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(20);
  buttons->addStretch();
  buttons->addWidget(copy_);
  buttons->addWidget(goTo_);
  buttons->addStretch();
  layout->addLayout(buttons);
  fitHeightToWidth(this);

  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
  connect(copy_, &QPushButton::clicked, this, [this, html] {
    ClipboardUtil::setData(plainTextOfHtml(html));
    // The toaster is optional: without one the text is still copied, just without a message.
    if (context_.toaster) context_.toaster->showToast(ToastKind::success, context_.tr("复制成功"));
  });
  connect(goTo_, &QPushButton::clicked, this, [this] {
    auto& home = context_.home;
    // The address is copied out before the close, so the jump depends neither on the dialog nor on
    // a later change of the model.
    const auto url = home.globalBalanceModel().url;
    context_.host.close(this);
    home.jumpBrowser(url);
  });
}

}  // namespace app
