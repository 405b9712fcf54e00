/*
 * Shows the update notice as a card centred on a dimmed layer that swallows mouse presses. The
 * update model is read once at construction for the texts and for whether the update is forced,
 * while the download address is read at the click. An optional update can be dismissed through the
 * controller's showUpdate; a forced one gets no close button and stays up after the download page
 * is opened.
 */
#include "pages/home/view/HomeUpdateView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

HomeUpdateView::HomeUpdateView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context), card_(new QFrame(this)) {
  const UpdateModel& model = context.home.updateModel();
  const bool forced = HomePageController::isForcedUpdate(model);
  card_->setObjectName(QStringLiteral("updateCard"));
  card_->setFixedSize(kCardSize);
  card_->setStyleSheet(QStringLiteral("QFrame#updateCard { background: white; border-radius: 12px; }"));
  update_ = primaryButton(context.tr("Update Now"));
  update_->setFixedSize(220, 44);

  auto* layout = new QVBoxLayout(card_);
  layout->setContentsMargins(28, 22, 22, 28);
  layout->setSpacing(10);
  auto* top = new QHBoxLayout;
  top->addWidget(imageLabel(QStringLiteral("images/update/update_logo.png")));
  top->addStretch();
  // The close button exists only for an optional update, which is why its connection further down
  // is guarded by a null check.
  if (!forced) {
    close_ = iconButton(QStringLiteral("images/update/update_close.png"), {20, 20});
    top->addWidget(close_, 0, Qt::AlignTop);
  }
  layout->addLayout(top);
  layout->addWidget(imageLabel(QStringLiteral("images/update/update_icon.png")), 0, Qt::AlignHCenter);
  layout->addWidget(textLabel(context.tr("New Version Found"), 17, HomeStyle::kText, true), 0, Qt::AlignHCenter);
  // A version of 1.2.0 reads "V1.2.0"; with no version in the model only the "V" remains.
  layout->addWidget(textLabel(QStringLiteral("V") + QString::fromStdString(model.show_version.value_or("")), 12,
                              HomeStyle::kBlue, true),
                    0, Qt::AlignHCenter);
  layout->addSpacing(4);
  layout->addWidget(textLabel(context.tr("Update Information"), 11, HomeStyle::kText, true));
  auto* description = new ServiceHtmlView({});
  // Set as plain text, so any markup in the description appears literally and is not rendered.
  description->setPlainText(QString::fromStdString(model.desc.value_or("")));
  description->setStyleSheet(QStringLiteral("QTextBrowser { border: 1px solid %1; border-radius: 6px; padding: 6px;"
                                            " color: %2; font-size: 10pt; background: white; }")
                                 .arg(QLatin1String(HomeStyle::kBorder), QLatin1String(HomeStyle::kGrey)));
  layout->addWidget(description, 1);
  layout->addSpacing(6);
  layout->addWidget(update_, 0, Qt::AlignHCenter);

  if (close_) connect(close_, &QPushButton::clicked, this, [this] { context_.home.showUpdate.set(false); });
  connect(update_, &QPushButton::clicked, this, [this, forced] {
    auto& home = context_.home;
    if (home.request) home.request->logOperateRequest("click_to_update");
    // The address is copied and the controller reference taken before showUpdate changes. Whatever
    // that change does to this view, the lines after it use only these locals.
    const auto address = home.updateModel().down_url;
    if (!forced) home.showUpdate.set(false);
    home.jumpBrowser(address);
  });
}

void HomeUpdateView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Black at alpha 77 of 255, about 30 percent, so the window behind stays visible.
  painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

void HomeUpdateView::resizeEvent(QResizeEvent*) {
  // The card is placed by hand because no layout manages it: a card 400 wide in a view 1000 wide
  // would start at x = 300.
  card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
}

// Keeps presses beside the card from being passed to the parent; they do not close the notice.
void HomeUpdateView::mousePressEvent(QMouseEvent* event) { event->accept(); }

}  // namespace app
