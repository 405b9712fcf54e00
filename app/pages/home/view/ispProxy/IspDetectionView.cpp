/*
 * Lays out the detection dialog and keeps it in step with the home controller. The constructor
 * builds the blocks from top to bottom and then watches the controller's observables. Clicks call
 * the controller or set its flags, and the watches bring the outcome back through showMode,
 * showButtons and showCounters. The build order matters, since those methods use widgets that the
 * block methods create.
 */
#include "pages/home/view/ispProxy/IspDetectionView.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "common/DialogHost.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/HomeWidgets.h"
#include "pages/home/view/guide/GuideTestRecordStartTip.h"
#include "pages/home/view/ispProxy/IspDetectionParts.h"
#include "pages/home/view/ispProxy/IspDetectionTargetFields.h"
#include "pages/login/view/SignInWidgets.h"
#include "resources/AppImages.h"

namespace app {
namespace {

using namespace DetectionStyle;

// Start and Stop keep the ratio 72 : 40.
constexpr QSize kStartSize{144, kFieldHeight};
constexpr QSize kStopSize{80, kFieldHeight};
constexpr QSize kRadioSize{16, 16};

// The disabled rule comes last so that it wins over hover, and a disabled button under the mouse
// stays grey.
QString filledButtonStyle(const char* color, const char* hover) {
  return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; padding: 0 10px; }"
                        "QPushButton:hover { background: %2; }"
                        "QPushButton:disabled { background: #9BAFCC; }")
      .arg(QLatin1String(color), QLatin1String(hover));
}

// The layout is installed on owner, which then owns it. Margins start at 0; tipStrip and bottomBar
// set their own afterwards.
QHBoxLayout* hbox(QWidget* owner, int spacing) {
  auto* row = new QHBoxLayout(owner);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  return row;
}

}  // namespace

IspDetectionView::IspDetectionView(const HomeViewContext& context, QWidget* parent)
    : QFrame(parent), context_(context) {
  auto* column = detectionDialogColumn(this, context_);
  column->addWidget(informationBlock());
  column->addWidget(tipStrip());
  // The stretch of 1 gives the rows the height that the other blocks leave over.
  column->addWidget(rowsArea(), 1);
  column->addWidget(bottomBar());
  // Comes after informationBlock, which makes fields_ and puts it into this dialog; the lists are
  // anchored to those fields.
  fields_->showListsOver(this);

  auto& home = context_.home;
  // The guide is a child outside the layout, so resizeEvent has to size it.
  guide_ = new GuideTestRecordStartTip(context_, this);
  watchWhileAlive<bool>(this, home.showTestStartGuide, [this](bool on) {
    guide_->setVisible(on);
    if (on) guide_->raise();
  });
  watchWhileAlive<int>(this, home.extractType, [this](int type) { showMode(type); });
  // The three buttons depend on several values at once, so each of these watches works out all of
  // them again.
  auto buttons = [this](const auto&) { showButtons(); };
  watchWhileAlive<bool>(this, home.startEnabled, buttons);
  watchWhileAlive<bool>(this, home.stopEnabled, buttons);
  watchWhileAlive<bool>(this, home.isDetecting, buttons);
  // The table's model watches the same list for its cells. This watch picks the table or the empty
  // state and refreshes what else depends on the list: Start needs a row, and the extract count is
  // the list's size.
  watchWhileAlive<std::vector<LastIspLineModel>>(this, home.pendingLines, [this](const auto& rows) {
    rows_->setCurrentWidget(rows.empty() ? empty_ : table_);
    showButtons();
    showCounters();
  });
  auto counters = [this](int) { showCounters(); };
  watchWhileAlive<int>(this, home.availableCount, counters);
  watchWhileAlive<int>(this, home.unavailableCount, counters);
  watchWhileAlive<bool>(this, home.detectTipClosed, [this](bool closed) { tip_->setVisible(!closed); });
}

QWidget* IspDetectionView::informationBlock() {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("detectionInformation"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(kSideMargin, 4, kSideMargin, 14);
  column->setSpacing(14);
  column->addWidget(modeChoice());
  column->addWidget(targetLine());
  return block;
}

// A click just asks the controller for the mode. The icons change in showMode when extractType
// does, so they follow the mode in force and not the click.
QPushButton* IspDetectionView::modeRadio(int type) {
  auto* radio = iconButton(QStringLiteral("images/isp/detection_unselected.png"), kRadioSize);
  radio->setCursor(Qt::PointingHandCursor);
  auto& home = context_.home;
  connect(radio, &QPushButton::clicked, this, [&home, type] { home.chooseDetectionMode(type); });
  return radio;
}

QWidget* IspDetectionView::modeChoice() {
  const auto& tr = context_.tr;
  auto* line = new QWidget;
  auto* row = hbox(line, 6);
  row->addWidget(textLabel(tr("Detection information"), 11, kDark, true));
  row->addSpacing(18);
  // Mode 1 is accurate and 0 rapid, the same numbers that showMode compares with.
  accurate_ = modeRadio(1);
  accurateLabel_ = textLabel(tr("Accurate Detection"), 11, kDark);
  row->addWidget(accurate_);
  row->addWidget(accurateLabel_);
  row->addWidget(introduceIcon(tr("通過http檢測，檢測結果更精準")));
  row->addSpacing(24);
  rapid_ = modeRadio(0);
  rapidLabel_ = textLabel(tr("Rapid Detection"), 11, kDark);
  row->addWidget(rapid_);
  row->addWidget(rapidLabel_);
  row->addWidget(introduceIcon(tr("檢測速度更快")));
  row->addStretch(1);
  return line;
}

QWidget* IspDetectionView::targetLine() {
  const auto& tr = context_.tr;
  auto& home = context_.home;
  auto* line = new QWidget;
  auto* row = hbox(line, 8);
  row->addWidget(textLabel(tr("Target URL"), 11, kDark, true));
  row->addWidget(introduceIcon(tr("您可手動輸入或選建議網域名稱來檢查IP可用性。")));
  row->addSpacing(4);
  auto& search = home.searchViewModel;
  // The fields keep references to the two flags, so the controller's own observables are passed.
  // true puts the header row at the top of the host list, which deleteHost then allows for.
  fields_ = new IspDetectionTargetFields(context_,
                                         {search.showDetectUrlSearch, search.showDetectHttpSearch, true,
                                          [&home] { home.showDetectUrlSearchView(); }});
  row->addWidget(fields_);
  row->addSpacing(4);
  start_ = new QPushButton(tr("Start Extraction"));
  start_->setFixedSize(kStartSize);
  start_->setCursor(Qt::PointingHandCursor);
  start_->setStyleSheet(filledButtonStyle("#0D86FF", "#409FFF"));
  stop_ = new QPushButton(tr("Stop"));
  stop_->setCursor(Qt::PointingHandCursor);
  stop_->setStyleSheet(QStringLiteral(
      "QPushButton { background: white; color: #0086FF; border: 1px solid #0086FF; border-radius: 4px; }"
      "QPushButton:hover { background: #F2F8FF; }"
      "QPushButton:disabled { color: #9BAFCC; border-color: #C9D3E0; background: white; }"));
  // A longer word of some languages widens the button rather than touch its border.
  stop_->setFixedHeight(kStopSize.height());
  fitToText(stop_, kStopSize.width());
  row->addWidget(start_);
  row->addWidget(stop_);
  row->addWidget(introduceIcon(tr("終止提取時，僅扣除成功IP餘額，偵測失敗不扣費。")));
  row->addStretch(1);
  // The run takes the target as it stands: the lists have nothing more to offer.
  connect(start_, &QPushButton::clicked, this, [this, &home] {
    fields_->closeLists();
    home.startExtraction();
  });
  connect(stop_, &QPushButton::clicked, this, [&home] { home.stopDetection(); });
  return line;
}

// The close icon sets detectTipClosed and nothing else; the watch in the constructor hides the
// strip, and would show it again if the flag went back to false.
QWidget* IspDetectionView::tipStrip() {
  tip_ = new QWidget;
  tip_->setObjectName(QStringLiteral("detectionTip"));
  tip_->setAttribute(Qt::WA_StyledBackground);
  tip_->setStyleSheet(QStringLiteral("#detectionTip { background: #FFF7E8; }"));
  tip_->setFixedHeight(32);
  auto* row = hbox(tip_, 8);
  row->setContentsMargins(kSideMargin, 0, 18, 0);
  row->addWidget(imageLabel(QStringLiteral("images/home_tip_icon.png")));
  auto* text = textLabel(context_.tr("檢測中，IP檢測失敗不收取任何費用"), 10, "#FF7D00");
  row->addWidget(text, 1);
  tipClose_ = iconButton(QStringLiteral("images/home_tip_close.png"), {12, 12});
  row->addWidget(tipClose_);
  auto& home = context_.home;
  connect(tipClose_, &QPushButton::clicked, this, [&home] { home.detectTipClosed.set(true); });
  return tip_;
}

// Table and empty state share a stack, so one of them shows at a time, as the watch on
// pendingLines decides. The live kind keeps waiting and failed rows too.
QWidget* IspDetectionView::rowsArea() {
  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(kSideMargin, 8, kSideMargin, 0);
  rows_ = new QStackedWidget;
  auto* model = new IspDetectionTableModel(context_.home.pendingLines, IspDetectionTableModel::Kind::live, context_.tr);
  table_ = new IspDetectionTable(model);
  empty_ = detectionEmptyState(context_);
  rows_->addWidget(table_);
  rows_->addWidget(empty_);
  column->addWidget(rows_);
  return area;
}

// The counters are made without text; showCounters fills them, so this has to run before the
// watches are set up.
QWidget* IspDetectionView::bottomBar() {
  const auto& tr = context_.tr;
  auto* bar = new QWidget;
  bar->setFixedHeight(60);
  auto* row = hbox(bar, 6);
  row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
  extractCount_ = textLabel({}, 11, kLabel);
  available_ = textLabel({}, 11, kLabel);
  unavailable_ = textLabel({}, 11, kLabel);
  row->addWidget(extractCount_);
  row->addSpacing(24);
  row->addWidget(available_);
  row->addSpacing(24);
  row->addWidget(unavailable_);
  row->addStretch(1);
  portForwardList_ = app::portForwardListButton(context_, this);
  row->addWidget(portForwardList_);
  row->addSpacing(6);
  again_ = new QPushButton(tr("Get proxy again"));
  again_->setFixedHeight(32);
  fitToText(again_, 130);
  again_->setCursor(Qt::PointingHandCursor);
  again_->setStyleSheet(filledButtonStyle(HomeStyle::kBlue, "#409FFF"));
  row->addWidget(again_);
  row->addWidget(introduceIcon(tr("檢測失敗的IP可依現有條件重新分配IP，點選按鈕可更換並檢測重新分配的IP")));
  auto& home = context_.home;
  connect(again_, &QPushButton::clicked, this, [&home] { home.extractFailedAgain(); });
  return bar;
}

// Marks one choice for type 0 or 1, and neither for another value.
void IspDetectionView::showMode(int type) {
  const auto mark = [](bool selected) {
    return QIcon(AppImages::pixmap(selected ? QStringLiteral("images/isp/detection_selected.png")
                                            : QStringLiteral("images/isp/detection_unselected.png")));
  };
  accurate_->setIcon(mark(type == 1));
  rapid_->setIcon(mark(type == 0));
  const auto colour = [](bool selected) {
    // A new style sheet replaces the label's old one entirely, so the size is given again with the
    // colour.
    return QStringLiteral("color: %1; font-size: 11pt;").arg(QLatin1String(selected ? HomeStyle::kBlue : kDark));
  };
  accurateLabel_->setStyleSheet(colour(type == 1));
  rapidLabel_->setStyleSheet(colour(type == 0));
}

// Start needs at least one row besides startEnabled: with the flag on and no pending lines it
// stays disabled. Stop needs a run in progress as well as stopEnabled.
void IspDetectionView::showButtons() {
  const auto& home = context_.home;
  start_->setEnabled(home.startEnabled() && !home.pendingLines().empty());
  stop_->setEnabled(home.stopEnabled() && home.isDetecting());
  again_->setEnabled(home.canExtractAgain());
}

// The key "Available IP:" holds its colon, while the other two get theirs here, so changing a
// key's punctuation changes what tr is asked for. Untranslated, 10 pending lines read "Extract IP:
// 10".
void IspDetectionView::showCounters() {
  const auto& tr = context_.tr;
  const auto& home = context_.home;
  extractCount_->setText(tr("Extract IP") + QStringLiteral(": %1").arg(home.pendingLines().size()));
  available_->setText(tr("Available IP:") + QStringLiteral(" %1").arg(home.availableCount()));
  unavailable_->setText(tr("Unavailable IP") + QStringLiteral(": %1").arg(home.unavailableCount()));
}

// Presses on plain labels and bare areas pass up to the dialog, since those children do not take
// them, and so close the lists. Accepting the event keeps it from going on to the dialog's parent.
void IspDetectionView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  fields_->closeLists();
}

// Keeps the guide over the whole dialog at each size. guide_ is set in the constructor, before the
// dialog can be shown.
void IspDetectionView::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  guide_->setGeometry(rect());
}

}  // namespace app
