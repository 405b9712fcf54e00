/*
 * Builds the detection pane and keeps its two mode options in step with the controller's
 * extractType. A click on a radio does not redraw anything itself: it calls selectExtractType, and
 * the watch on extractType runs showMode, so a change made elsewhere shows here as well. The
 * target fields work on the controller's list flags, and a press on the free area closes their
 * lists.
 */
#include "pages/home/view/settings/HomeDetectionSettingRightView.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/ispProxy/IspDetectionTargetFields.h"
#include "pages/home/view/settings/SettingsWidgets.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

constexpr int kDetectionPaneSideMargin = 30;
constexpr QSize kDetectionPaneRadioSize{16, 16};

QString radioImage(bool selected) {
  return selected ? QStringLiteral("images/isp/detection_selected.png")
                  : QStringLiteral("images/isp/detection_unselected.png");
}

}  // namespace

HomeDetectionSettingRightView::HomeDetectionSettingRightView(const HomeViewContext& context, QWidget* parent)
    : QWidget(parent), context_(context) {
  const auto& tr = context_.tr;
  auto& home = context_.home;
  setObjectName(QStringLiteral("settingsDetection"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("QWidget#settingsDetection { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kDetectionPaneSideMargin, 24, kDetectionPaneSideMargin, 24);
  column->setSpacing(18);
  column->addWidget(settingsSectionHeader(tr("Detection Settings")));

  column->addWidget(settingsLabel(tr("Detection mode")));
  column->addWidget(modeOption(0, tr("Rapid Detection"),
                               tr("Suitable for rapid screening of IP proxies, with fast detection speed.")));
  column->addWidget(modeOption(1, tr("Accurate Detection"),
                               tr("Suitable for in-depth analysis of IP proxies, with more accurate detection results.")));

  column->addSpacing(6);
  column->addWidget(settingsLabel(tr("Target URL")));
  auto& search = home.searchViewModel;
  // Refers to the controller's own flag, not to a local copy, so the callback below can still use
  // it after the constructor has returned.
  Observable<bool>& hostOpen = search.showSettingDetectUrlSearch;
  fields_ = new IspDetectionTargetFields(context_,
                                         {hostOpen, search.showSettingDetectHttpSearch, false,
                                          [&hostOpen] { hostOpen.set(true); }});
  column->addWidget(fields_, 0, Qt::AlignLeft);
  column->addWidget(settingsNote(tr("您可手動輸入或選建議網域名稱來檢查IP可用性。检测中，IP检测失败不收取任何费用。")));
  column->addStretch(1);
  fields_->showListsOver(this);

  // Comes after both modeOption calls, because showMode writes to the radios and labels they
  // create.
  watchWhileAlive<int>(this, home.extractType, [this](int type) { showMode(type); });
}

// type is the mode passed to selectExtractType as well as the index into radios_ and labels_, so
// it must be 0 or 1. The option is made without a parent and gets one when the caller adds it to
// the column.
QWidget* HomeDetectionSettingRightView::modeOption(int type, const QString& title, const QString& note) {
  auto* option = new QWidget;
  auto* grid = new QGridLayout(option);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(4);
  radios_[type] = iconButton(radioImage(false), kDetectionPaneRadioSize);
  radios_[type]->setCursor(Qt::PointingHandCursor);
  labels_[type] = textLabel(title, 11, HomeStyle::kText, true);
  grid->addWidget(radios_[type], 0, 0, Qt::AlignVCenter);
  grid->addWidget(labels_[type], 0, 1);
  // Row 1, column 1 puts the note under the title and leaves the space below the radio empty.
  grid->addWidget(settingsNote(note), 1, 1);
  grid->setColumnStretch(1, 1);
  auto& home = context_.home;
  // The pane's choice sends no usage event: only the detection dialog's radios do.
  connect(radios_[type], &QPushButton::clicked, this, [&home, type] { home.selectExtractType(type); });
  return option;
}

// Both options are redrawn each time, so the one left behind loses its mark. A type other than 0
// or 1 leaves both unselected.
void HomeDetectionSettingRightView::showMode(int type) {
  for (int each : {0, 1}) {
    const bool selected = each == type;
    radios_[each]->setIcon(QIcon(AppImages::pixmap(radioImage(selected))));
    // This replaces the label's whole sheet, so size and weight are given again along with the
    // colour.
    labels_[each]->setStyleSheet(QStringLiteral("color: %1; font-size: 11pt; font-weight: 600;")
                                     .arg(QLatin1String(selected ? HomeStyle::kBlue : HomeStyle::kText)));
  }
}

// Qt passes a press up from a child only if the child ignores it, so presses the controls handle
// do not arrive here. Accepting it keeps it from going on to the pane's parents.
void HomeDetectionSettingRightView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  fields_->closeLists();
}

}  // namespace app
