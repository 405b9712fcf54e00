/*
 * Builds the two boxes that can stand at the foot of a left column, both ending in the same
 * website link. The widgets read the controller's configuration and pop-up model when they are
 * clicked, so data that arrives after construction is still used. Texts taken from the context are
 * fixed at construction. The help box also adjusts its message height whenever its width changes.
 */
#include "pages/home/view/HomeSupportBox.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/NetworkImage.h"
#include "common/Toaster.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "utils/ClipboardUtil.h"

namespace app {

QPushButton* homeWebsiteLink(const HomeViewContext& context, QWidget* parent) {
  HomePageController& home = context.home;
  auto* link = linkButton(QString::fromStdString(home.servicePages().websiteName), true, HomeStyle::kBlue, parent);
  // The address is read at the click and not when the link is built, so a configuration loaded
  // later takes effect; the link's text does not change.
  QObject::connect(link, &QPushButton::clicked, link, [&home] { home.jumpBrowser(home.configModel().website); });
  return link;
}

HomeSupportBox::HomeSupportBox(const HomeViewContext& context, const QString& icon, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("helpBox"));
  setStyleSheet(QStringLiteral("QFrame#helpBox { background: %1; border-radius: 8px; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 12, 10, 12);
  column->setSpacing(6);
  auto* title = new QHBoxLayout;
  title->setSpacing(6);
  title->addWidget(imageLabel(icon), 0, Qt::AlignTop);
  // Some languages need two lines in the narrow column.
  auto* heading = textLabel(context.tr("Need help?"), 10, HomeStyle::kText, true);
  heading->setWordWrap(true);
  title->addWidget(heading, 1);
  column->addLayout(title);
  message_ = textLabel(context.tr("Our support team is at your disposal"), 10, HomeStyle::kGrey);
  message_->setWordWrap(true);
  column->addWidget(message_);
  email_ = linkButton(context.supportEmail, false, HomeStyle::kBlue);
  column->addWidget(email_, 0, Qt::AlignLeft);
  // The address is copied and the toaster pointer taken out, because the handler runs long after
  // the context reference may have ended.
  const QString address = context.supportEmail;
  Toaster* toaster = context.toaster;
  connect(email_, &QPushButton::clicked, email_, [address, toaster] {
    ClipboardUtil::setData(address);
    // Without a toaster the address is still copied, just without a message.
    if (toaster) toaster->showToast(ToastKind::success, QStringLiteral("复制成功"));
  });
  website_ = homeWebsiteLink(context);
  column->addWidget(website_, 0, Qt::AlignLeft);
}

// The box's own layout sits inside others, which give a wrapped label the height of its
// preferred width; at the box's narrower width a sentence without blanks (Chinese) needs a
// line more, and the box asks for it.
void HomeSupportBox::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  const QMargins margins = layout()->contentsMargins();
  // The label gets the box width less the side margins: at 170 wide, 170 - 10 - 10 = 150. The
  // result is negative when no height for width applies, hence the check for a positive value.
  // Setting the minimum only when it differs keeps the resulting layout pass from triggering
  // further ones, and also lets the height shrink again when the box widens.
  const int needed = message_->heightForWidth(width() - margins.left() - margins.right());
  if (needed > 0 && message_->minimumHeight() != needed) message_->setMinimumHeight(needed);
}

HomePopupSideBox::HomePopupSideBox(const HomeViewContext& context, int gap, QWidget* parent)
    : QWidget(parent), image_(new NetworkImageView(kImageSize, QString())), website_(homeWebsiteLink(context)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(gap);
  HomePageController& home = context.home;
  image_->setCursor(Qt::PointingHandCursor);
  // The watch ends with image_, a child of this box, so the captured this stays valid for as long
  // as it can run. A pop-up without a left picture gives an empty address.
  watchWhileAlive<PopupModel>(image_, home.popupModel, [this](const PopupModel& popup) {
    image_->setAddress(QString::fromStdString(popup.left_img.value_or("")));
  });
  connect(image_, &NetworkImageView::clicked, image_, [&home] { home.jumpBrowser(home.popupModel().jump_url); });
  column->addWidget(image_, 0, Qt::AlignHCenter);
  column->addWidget(website_, 0, Qt::AlignHCenter);
}

}  // namespace app
