#pragma once
// The white cards of the strips over the proxy lists, and the card with this client's public
// IP and "Check" that every strip shows.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "pages/home/view/HomeViewContext.h"

namespace app::homeStrip {

inline constexpr int kCardHeight = 52;

// An empty white card of the strip's height.
QFrame* card();
// The card's row: its icon and grey label, then a stretch; the caller adds the rest.
QHBoxLayout* cardRow(QFrame* card, const QString& icon, const QString& label);

// The public IP in bold (redrawn when the controller's localIp changes) and "Check".
struct LocalIpCard {
  QFrame* card;
  QLabel* ip;
  QPushButton* check;
};
LocalIpCard localIpCard(const HomeViewContext& context);

}  // namespace app::homeStrip
