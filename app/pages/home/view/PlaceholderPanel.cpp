/*
 * Fills a panel with the band colour and centres a bold grey name in it.
 */
#include "pages/home/view/PlaceholderPanel.h"

#include <QVBoxLayout>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

PlaceholderPanel::PlaceholderPanel(const QString& name, QWidget* parent) : QWidget(parent) {
  // A plain QWidget subclass paints a style sheet's background only with this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("placeholderPanel"));
  setStyleSheet(QStringLiteral("QWidget#placeholderPanel { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textLabel(name, 16, HomeStyle::kGrey, true), 0, Qt::AlignCenter);
}

}  // namespace app
