#include "pages/home/view/PlaceholderPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

PlaceholderPanel::PlaceholderPanel(const QString& name, QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("placeholderPanel"));
  setStyleSheet(QStringLiteral("QWidget#placeholderPanel { background: %1; }").arg(QLatin1String(HomeStyle::kBand)));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(textLabel(name, 16, HomeStyle::kGrey, true), 0, Qt::AlignCenter);
}

PlaceholderCard::PlaceholderCard(const QString& title, QSize size, std::function<void()> close, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("placeholderCard"));
  setFixedSize(size);
  setStyleSheet(QStringLiteral("QFrame#placeholderCard { background: white; border: 1px solid %1; border-radius: 10px; }")
                    .arg(QLatin1String(HomeStyle::kBorder)));
  auto* cross = iconButton(QStringLiteral("images/PortForwardList_close.png"), {16, 16});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 16, 16, 16);
  auto* top = new QHBoxLayout;
  auto* name = textLabel(title, 13, HomeStyle::kText, true);
  name->setWordWrap(true);
  top->addWidget(name, 1);
  top->addWidget(cross, 0, Qt::AlignTop);
  layout->addLayout(top);
  layout->addStretch();
  QObject::connect(cross, &QPushButton::clicked, this, [close = std::move(close)] {
    if (close) close();
  });
}

}  // namespace app
