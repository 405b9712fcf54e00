/*
 * Builds the pieces of a left navigation column: a brand row with logo and version, and entries
 * that repaint themselves from observables. The constructor lays out marker, dot and label once;
 * afterwards the watchers change only style sheets and opacity, so a change of selection moves
 * nothing. The caller supplies the observables and the tap callback, and an entry reports a press
 * through that callback without changing its own look.
 */
#include "pages/home/view/HomeNavigationEntry.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {

QHBoxLayout* navigationBrandRow(HomePageController& home, int indent, QLabel*& version, QWidget* parent) {
  auto* brand = new QHBoxLayout;
  brand->setContentsMargins(indent, 0, 8, 0);
  brand->setSpacing(6);
  auto* logo = new QLabel(parent);
  logo->setPixmap(AppImages::pixmap(QStringLiteral("images/home_logo.png"))
                      .scaled(113, 31, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  brand->addWidget(logo);
  version = textLabel(QString(), 9, HomeStyle::kGrey, false, parent);
  // The watcher outlives this call, so it captures a local copy of the pointer; capturing version
  // would keep a reference to the caller's variable.
  QLabel* shown = version;
  watchWhileAlive<std::string>(shown, home.appVersion, [shown](const std::string& text) {
    shown->setText(QStringLiteral("V") + QString::fromStdString(text));
  });
  brand->addWidget(version, 0, Qt::AlignBottom);
  brand->addStretch();
  return brand;
}

HomeNavigationEntry::HomeNavigationEntry(const QString& text, Look look, std::function<void()> tap, QWidget* parent)
    : QWidget(parent), tap_(std::move(tap)) {
  setCursor(Qt::PointingHandCursor);
  // A plain QWidget subclass paints a style sheet background only with this attribute set.
  setAttribute(Qt::WA_StyledBackground);
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 8, 0);
  row->setSpacing(10);
  auto* marker = new QLabel(this);
  marker->setPixmap(AppImages::pixmap(QStringLiteral("images/home_left_icon.png")));
  marker->setFixedSize(4, kHeight);
  // Fading the marker instead of hiding it keeps its 4 pixels in the row, so the label does not
  // shift on selection.
  auto* opacity = new QGraphicsOpacityEffect(marker);
  marker->setGraphicsEffect(opacity);
  row->addWidget(marker);
  row->addSpacing(8);
  auto* dot = new QWidget(this);
  dot->setFixedSize(6, 6);
  dot->setAttribute(Qt::WA_StyledBackground);
  row->addWidget(dot);
  label_ = textLabel(text, 10, HomeStyle::kText, false, this);
  // A long translation takes a second line of the same type; two fit the entry's height.
  label_->setWordWrap(true);
  row->addWidget(label_, 1);

  watchWhileAlive<std::string>(this, look.background, [this](const std::string& colour) {
    setStyleSheet(QStringLiteral("background: %1;").arg(QString::fromStdString(colour)));
  });
  watchWhileAlive<double>(this, look.markerOpacity, [opacity](double value) { opacity->setOpacity(value); });
  watchWhileAlive<std::string>(this, look.dotColor, [dot](const std::string& colour) {
    // A radius of 3 on the 6 by 6 square makes a circle. This sheet is the dot's own, so it wins
    // over the entry's background, which also cascades to the children.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(QString::fromStdString(colour)));
  });
}

void HomeNavigationEntry::mousePressEvent(QMouseEvent* event) {
  // Accepting the press keeps it from travelling on to the parent widget. An entry built with an
  // empty callback just swallows it.
  event->accept();
  if (tap_) tap_();
}

}  // namespace app
