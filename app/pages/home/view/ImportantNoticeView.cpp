/*
 * Lays out the notice card, wires its two buttons and paints its background. The title is read
 * from the controller once, when the card is built, while the buttons read the notice again when
 * pressed. Both hide the card through showImportantNotice; the cross then reports the notice as
 * read, and the link opens the message centre on it.
 */
#include "pages/home/view/ImportantNoticeView.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/viewModel/AlertViewModel.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

ImportantNoticeView::ImportantNoticeView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
  setObjectName(QStringLiteral("importantNotice"));
  setFixedWidth(kWidth);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 50));
  setGraphicsEffect(shadow);
  close_ = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  view_ = linkButton(context.tr("view"), true, HomeStyle::kBlue);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(18, 14, 14, 16);
  layout->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(imageLabel(QStringLiteral("images/messageCenter/importantNotice_icon.png")));
  header->addWidget(textLabel(context.tr("Notification"), 13, HomeStyle::kText, true));
  header->addStretch();
  header->addWidget(close_, 0, Qt::AlignTop);
  layout->addLayout(header);
  const auto& notice = context.home.importantNotice;
  // With no notice the card is still built, with an empty title.
  auto* title = textLabel(QString::fromStdString(notice ? notice->title : std::string()), 11, HomeStyle::kText);
  title->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(view_, 0, Qt::AlignRight);
  // The title's lines at the card's own width, however many the language and the notice need.
  setFixedHeight(layout->totalHeightForWidth(kWidth));

  connect(close_, &QPushButton::clicked, this, [this] {
    auto& home = context_.home;
    home.showImportantNotice.set(false);
    if (home.importantNotice) home.msgReadNoticeRequest(home.importantNotice->id);
  });
  connect(view_, &QPushButton::clicked, this, [this] {
    auto& alerts = context_.alerts;
    const auto& notice = context_.home.importantNotice;
    // The id is copied and alerts is taken before the card is hidden, so nothing after the set()
    // below reads a member of the card. Without a notice the message centre gets no id.
    const auto id = notice ? std::optional(notice->id) : std::nullopt;
    context_.home.showImportantNotice.set(false);
    alerts.showMessageCenterViewAlert(id);
  });
}

}  // namespace app

namespace app {

void ImportantNoticeView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  // The clip cuts both the white fill and the picture to the rounded corners.
  painter.setClipPath(card);
  painter.fillRect(rect(), Qt::white);
  // Fitted to the card's height, from the left edge.
  const QPixmap background = AppImages::pixmap(QStringLiteral("images/messageCenter/importantNotice_bg.png"));
  // The box is made so wide that only the height limits the fit. A 600 x 200 picture on a card 100
  // high becomes 300 x 100.
  const QSize fitted = background.size().scaled(background.width() * height(), height(), Qt::KeepAspectRatio);
  painter.drawPixmap(QRect(QPoint(0, 0), fitted), background);
}

}  // namespace app
