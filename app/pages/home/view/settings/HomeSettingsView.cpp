/*
 * Builds the settings screen from a fixed-width navigation column and an area that holds one pane
 * at a time. A click on a pane button only writes settingPageIndex; the button colours and the
 * shown pane follow from separate watches on that value, so setting it elsewhere has the same
 * effect. Each switch deletes the old pane and calls the matching builder again, which is why the
 * builders are kept for the life of the screen. What a pane must remember across switches
 * therefore has to live outside it.
 */
#include "pages/home/view/settings/HomeSettingsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeSupportBox.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/AnchoredDropDown.h"
#include "pages/login/view/SignInWidgets.h"

namespace app {

// ---- the left column ----

HomeSettingsLeftView::HomeSettingsLeftView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  setFixedWidth(kWidth);
  setObjectName(QStringLiteral("settingsLeft"));
  // A plain QWidget subclass paints no style sheet background without this attribute; the object
  // name in the selector keeps the white from spreading to the children.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#settingsLeft { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 24, 12, 20);
  column->setSpacing(8);

  auto* brand = new QHBoxLayout;
  brand->setSpacing(8);
  auto* logo = imageLabel(QStringLiteral("images/home_logo.png"));
  logo->setFixedSize(32, 32);
  logo->setScaledContents(true);
  brand->addWidget(logo);
  auto* version = textLabel(QString(), 11, HomeStyle::kGrey);
  watchWhileAlive<std::string>(version, context_.home.appVersion, [version](const std::string& text) {
    version->setText(QStringLiteral("V") + QString::fromStdString(text));
  });
  brand->addWidget(version);
  brand->addStretch(1);
  column->addLayout(brand);
  column->addSpacing(12);
  column->addWidget(textLabel(context_.tr("Settings"), 12, HomeStyle::kGrey));
  column->addWidget(makePaneButton(context_.tr("General Setting"), 0));
  column->addWidget(makePaneButton(context_.tr("Detection Settings"), 1));
  // The stretch takes the spare height, so the buttons stay at the top and the boxes at the
  // bottom.
  column->addStretch(1);
  // Both boxes must exist before the watch below, whose callback uses both pointers; afterwards
  // exactly one of them is set visible.
  helpBox_ = makeHelpBox();
  popupBox_ = makePopupBox();
  column->addWidget(helpBox_);
  column->addWidget(popupBox_);
  watchWhileAlive<bool>(this, context_.home.leftNavigationViewModel.popupClosed, [this](bool closed) {
    helpBox_->setVisible(!closed);
    popupBox_->setVisible(closed);
  });
}

QPushButton* HomeSettingsLeftView::makePaneButton(const QString& text, int index) {
  auto* button = new QPushButton;
  button->setFixedHeight(kPaneButtonHeight);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(button);
  // The column leaves 198 - 12 - 12 = 174 pixels for a button. The icon (4), the dot (8), two gaps
  // of 10 and this right margin of 8 take 40 of them, so the label has 134.
  row->setContentsMargins(0, 0, 8, 0);
  row->setSpacing(10);
  // The side icon at the button's left edge; hidden, it keeps its room so nothing moves.
  auto* icon = imageLabel(QStringLiteral("images/home_left_icon.png"));
  icon->setFixedSize(4, kPaneButtonHeight);
  icon->setScaledContents(true);
  QSizePolicy keepRoom = icon->sizePolicy();
  keepRoom.setRetainSizeWhenHidden(true);
  icon->setSizePolicy(keepRoom);
  auto* dot = new QLabel;
  dot->setFixedSize(8, 8);
  auto* label = textLabel(text, 11, HomeStyle::kText);
  // A long translation takes a second line; two fit the button's height.
  label->setWordWrap(true);
  // The children let the mouse through, so a press on the text or the dot lands on the button.
  for (QWidget* child : {static_cast<QWidget*>(icon), static_cast<QWidget*>(dot), static_cast<QWidget*>(label)}) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  row->addWidget(icon);
  row->addWidget(dot);
  row->addWidget(label, 1);
  auto& page = context_.home.settingViewModel.settingPageIndex;
  // Each button compares the shown index with its own: when it goes from 0 to 1, button 0 clears
  // its highlight and button 1 gains it, with neither knowing the other.
  watchWhileAlive<int>(button, page, [button, icon, dot, label, index](int shown) {
    const bool selected = shown == index;
    icon->setVisible(selected);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 6px; background: %1; }")
                              .arg(selected ? QStringLiteral("#F2F6FF") : QStringLiteral("transparent")));
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                           .arg(selected ? QLatin1String(HomeStyle::kBlue) : QLatin1String("#BFDFFF")));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(selected ? QLatin1String(HomeStyle::kBlue) : QLatin1String(HomeStyle::kText)));
  });
  // page names a member of the view model, not a local, so capturing it by reference stays valid
  // after this method returns.
  connect(button, &QPushButton::clicked, button, [&page, index] { page.set(index); });
  paneButtons_[index] = button;
  paneIcons_[index] = icon;
  return button;
}

QWidget* HomeSettingsLeftView::makeHelpBox() {
  auto* box = new HomeSupportBox(context_, QStringLiteral("images/home_tip_icon.png"));
  email_ = box->emailButton();
  return box;
}

QWidget* HomeSettingsLeftView::makePopupBox() { return new HomePopupSideBox(context_, 6); }

// ---- the screen ----

HomeSettingsView::HomeSettingsView(const HomeViewContext& context, BuildPane general, BuildPane detection,
                                   QWidget* parent)
    : QWidget(parent),
      context_(context),
      builders_{std::move(general), std::move(detection)},
      left_(new HomeSettingsLeftView(context)),
      paneArea_(new QWidget) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(left_);
  auto* divider = new QWidget;
  divider->setFixedWidth(1);
  divider->setAttribute(Qt::WA_StyledBackground);
  divider->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(HomeStyle::kBorder)));
  row->addWidget(divider);
  auto* paneLayout = new QVBoxLayout(paneArea_);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(paneArea_, 1);
  // The constructor never calls showPane itself; the first pane also comes through this watch.
  watchWhileAlive<int>(this, context_.home.settingViewModel.settingPageIndex, [this](int index) { showPane(index); });
}

// An index outside 0 and 1 leaves the current pane in place. The lists are closed while pane_
// still points to a live widget, and the delete takes effect at once, so a caller must not use the
// old pane after changing the index.
void HomeSettingsView::showPane(int index) {
  if (index < 0 || index > 1) return;
  AnchoredDropDown::closeListsIn(pane_);
  delete pane_;
  pane_ = builders_[index](context_);
  paneArea_->layout()->addWidget(pane_);
}

}  // namespace app
