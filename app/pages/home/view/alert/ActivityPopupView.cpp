/*
 * Lays a picture and a close button side by side and fixes the widget to their combined size. The
 * picture's address is read once, at construction, while a click reads the link from the model at
 * that moment. Both click handlers go through the stored context, since the constructor's
 * parameter may be gone by then.
 */
#include "pages/home/view/alert/ActivityPopupView.h"

#include <QHBoxLayout>

#include "common/DialogHost.h"
#include "common/NetworkImage.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"

namespace app {

ActivityPopupView::ActivityPopupView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      image_(new NetworkImageView(kImageSize, QStringLiteral("images/popup_placeholder.png"))),
      close_(new HoverIconButton(QStringLiteral("images/popup_close_nor.png"), {kCloseSize, kCloseSize},
                                 context.home.popupCloseHover)) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(image_);
  row->addWidget(close_, 0, Qt::AlignTop);
  setFixedSize(sizeHint());
  // A pop-up without a picture passes an empty address.
  image_->setAddress(QString::fromStdString(context.home.popupModel().img.value_or("")));
  image_->setCursor(Qt::PointingHandCursor);

  connect(image_, &NetworkImageView::clicked, this, [this] { context_.home.jumpBrowser(context_.home.popupModel().jump_url); });
  connect(close_, &QPushButton::clicked, this, [this] { context_.host.close(this); });
}

}  // namespace app
