/*
 * Builds the cards as plain widget trees. An empty frame gets a row with icon, label and stretch,
 * and whatever a caller adds afterwards lands at the right edge. The IP card is made this way and
 * then tied to the controller, which supplies its text and handles its check.
 */
#include "pages/home/view/HomeStripCards.h"

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app::homeStrip {

QFrame* card() {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("stripCard"));
  card->setFixedHeight(kCardHeight);
  // The selector names the object, so labels and other frames inside the card do not inherit the
  // background and corners.
  card->setStyleSheet(QStringLiteral("QFrame#stripCard { background: white; border-radius: 8px; }"));
  return card;
}

QHBoxLayout* cardRow(QFrame* card, const QString& icon, const QString& label) {
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 0, 16, 0);
  row->setSpacing(8);
  row->addWidget(imageLabel(icon));
  row->addWidget(textLabel(label, 11, HomeStyle::kGrey));
  row->addStretch();
  return row;
}

LocalIpCard localIpCard(const HomeViewContext& context) {
  LocalIpCard parts{card(), textLabel({}, 13, HomeStyle::kText, true), linkButton(context.tr("Check"), true, HomeStyle::kBlue)};
  auto* row = cardRow(parts.card, QStringLiteral("images/local_ip.png"), context.tr("Local IP "));
  parts.ip->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(parts.ip);
  row->addSpacing(10);
  row->addWidget(parts.check);
  // The callbacks keep the controller and the label pointer, not the context or the local struct,
  // which need not outlive this call. The controller must outlive the widgets.
  HomePageController& home = context.home;
  QLabel* ip = parts.ip;
  watchWhileAlive<std::string>(ip, home.localIp, [ip](const std::string& text) { ip->setText(QString::fromStdString(text)); });
  QObject::connect(parts.check, &QPushButton::clicked, parts.check, [&home] { home.checkIp(true); });
  return parts;
}

}  // namespace app::homeStrip
