// The detection dialog, its pick lists and the last record as a user meets them: real clicks
// in the offscreen window, runs through the in-process engine and the stand-in exit.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "CryptoUtils.h"
#include "Engine.h"
#include "EntryPoints.h"
#include "pages/home/view/guide/GuideTestRecordStartTip.h"
#include "pages/home/view/ispProxy/HomeIspProxyView.h"
#include "pages/home/view/ispProxy/HomeRightProxyListView.h"
#include "pages/home/view/ispProxy/IspDetectionFinishView.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/IspDetectionParts.h"
#include "pages/home/view/ispProxy/IspDetectionSearchView.h"
#include "pages/home/view/ispProxy/IspDetectionTargetFields.h"
#include "pages/home/view/ispProxy/IspDetectionTestFixture.h"
#include "pages/home/view/ispProxy/IspDetectionView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"

namespace app {
namespace {

using testing::kDetectHost;
using testing::waitFor;

// ---- what a row shows ----

TEST(DetectionRowText, MasksTheIpUntilTheRowPassed) {
  // One row of the table: the address a line carries, whether its row passed, and the text the IP
  // column must show for it.
  struct Case {
    const char* ip;
    bool passed;
    const char* shown;
  };
  for (const Case& c : {Case{"203.0.113.7", false, "203.0.***.***"}, Case{"203.0.113.7", true, "203.0.113.7"},
                        Case{"10.1.2", false, "10.1.***.***"}, Case{"10.1", false, "10.1"}, Case{"", false, ""},
                        Case{"2001:db8::1", false, "2001:db8::1"}}) {
    EXPECT_EQ(shownDetectionIp(c.ip, c.passed), c.shown) << c.ip;
  }
}

TEST(DetectionRowText, StatusColumnsFollowStateAndResult) {
  // A state and result pair as the engine run leaves it on a row, with the translation keys,
  // colour and dot both status columns must derive from it.
  struct Case {
    std::int64_t state, result;
    const char* test;
    const char* deduction;
    const char* color;
    bool dot;
  };
  using M = IspDetectionTableModel;
  // The result counts only in state 2, where 1 gives "successful" and "Deducted" and 0 gives
  // "failed" and "Not deducted". States 0 and 3 are paired with result 1 here to show that it is
  // ignored there, and the unknown state 7 must yield blank texts and no colour instead of falling
  // into one of the others.
  for (const Case& c : {Case{0, 1, "awaiting", "awaiting", M::kGrey, true}, Case{1, 0, "testing…", "testing…", M::kBlue, true},
                        Case{2, 1, "successful", "Deducted", M::kGreen, false},
                        Case{2, 0, "failed", "Not deducted", M::kRed, false}, Case{3, 1, "stop", "stop", M::kText, false},
                        Case{7, 0, "", "", "", false}}) {
    // Called without the third argument, so the row counts as one nobody has asked to stop.
    const auto status = detectionStatus(c.state, c.result);
    EXPECT_EQ(status.testKey, c.test) << c.state << c.result;
    EXPECT_EQ(status.deductionKey, c.deduction);
    // The colour is a C string, so its characters are compared and not its address.
    EXPECT_STREQ(status.color, c.color);
    EXPECT_EQ(status.dot, c.dot);
  }
  // The third argument says a stop was asked for while the row is under test; it replaces
  // "testing…" with "stopping".
  EXPECT_EQ(detectionStatus(1, 0, true).testKey, "stopping");
  EXPECT_TRUE(detectionStatus(1, 0, true).ellipsis);
  // The flag tells the table to add "…" after the translated text. The keys "awaiting" and
  // "stopping" carry none and need it; "testing…" has its own and would otherwise show two.
  EXPECT_TRUE(detectionStatus(0, 0).ellipsis);
  EXPECT_FALSE(detectionStatus(1, 0).ellipsis) << "the key holds its ellipsis";
}

// ---- the dialog over a real run ----

class DetectionDialogTest : public testing::DetectionWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Looks the dialog up afresh at each call and gives null when the topmost dialog is of another
  // type or none is open. Call it again after a close and reopen, since a pointer kept from before
  // belongs to the closed dialog.
  IspDetectionView* dialog() { return top<IspDetectionView>(); }
  // The text the model gives for a cell, already translated. Column 0 is the IP, 5 the test status
  // and 6 the deduction status in this table; the record's table is laid out differently.
  QString cell(int row, int column) {
    auto* model = dialog()->table()->model();
    return model->data(model->index(row, column)).toString();
  }
  QColor cellColor(int row, int column) {
    auto* model = dialog()->table()->model();
    return model->data(model->index(row, column), Qt::ForegroundRole).value<QColor>();
  }
  // Packs each row into one number, state times ten plus result, so that a whole run compares as
  // one list: 21 is tested and passed, 20 tested and failed, 30 stopped.
  std::vector<std::int64_t> states() {
    std::vector<std::int64_t> found;
    for (const auto& row : home().pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
    return found;
  }
  // Both conditions are needed: the phase must have reached its end and the run must have let go.
  // A wait for this right after a click relies on the click itself having started the run;
  // otherwise the end of the run before would satisfy it at once.
  bool finished() { return home().detectPhase == 2 && !home().isDetecting(); }
  std::string trs(const std::string& key) { return tr(key); }
};

TEST_P(DetectionDialogTest, RunsFromStartThroughGetProxyAgainToTheRecord) {
  // The expected texts go through tr() at run time, so the same assertions serve each language the
  // suite is instantiated with.
  storeLanguage(GetParam());
  startSignedIn(6);
  armRows(6);
  // This pointer serves for both the run and the re-test because the dialog stays open through
  // them; it must not be used after "Port Forward List" has closed the dialog.
  auto* view = dialog();
  ASSERT_NE(view, nullptr);
  // The first use shows the guide's layer (its own test is with the guides).
  EXPECT_TRUE(view->guideLayer()->isVisible());
  EXPECT_TRUE(view->startButton()->isEnabled());
  EXPECT_FALSE(view->stopButton()->isEnabled()) << "inactive until the run starts";
  EXPECT_FALSE(view->extractAgainButton()->isEnabled());
  EXPECT_EQ(view->table()->model()->rowCount(), 6);
  EXPECT_EQ(view->extractCount()->text().toStdString(), trs("Extract IP") + ": 6");
  // A copy taken before the run, so later changes to the home controller's list don't shift it.
  // Row i of the table stands on lines[i], which the refusals and the IP checks below rely on.
  const auto lines = home().lineList();
  const std::string ip0 = plainIp(lines[0]);
  EXPECT_EQ(cell(0, 0).toStdString(), shownDetectionIp(ip0, false));
  EXPECT_EQ(cell(0, 5).toStdString(), trs("awaiting") + "…");

  // The mode radios: the event on every tap, the mode stored.
  const auto events = logged("DetectionMode");
  // The second tap changes no mode, yet it must be counted: two taps give two events.
  click(view->rapidRadio());
  click(view->rapidRadio());
  EXPECT_EQ(home().extractType(), 0);
  EXPECT_TRUE(waitFor([&] { return logged("DetectionMode") == events + 2; }));
  EXPECT_TRUE(view->rapidLabel()->styleSheet().contains(QLatin1String("#0086FF")));
  // The host is typed but not confirmed with Enter, so finding it in the saved list after the run
  // proves that Start stored it.
  click(view->targetFields()->hostField()->edit());
  typeInto(view->targetFields()->hostField()->edit(), QString::fromLatin1(kDetectHost));
  // The click in the host field opened its list. It has to be closed here because the arrow used
  // further down flips the list: with the flag still on, that click would close the list instead
  // of opening it.
  home().searchViewModel.showDetectUrlSearch.set(false);
  home().showTestStartGuide.set(false);
  shot("detection-armed");

  // Rows 1 and 4 of the six are to fail, which fixes the later numbers: 4 available, 2 unavailable
  // and two IPs to return.
  std::vector<std::string> refused{plainIp(lines[1]), plainIp(lines[4])};
  exit_->refuseIps(refused);
  // Without a held login a row could pass through its testing state between two polls, and the
  // wait for row 2 to be under test would miss it.
  exit_->delayLogins(std::chrono::milliseconds(250));
  // Start takes the target as it stands: the lists over it close.
  click(view->targetFields()->protocolField()->arrow());
  click(view->targetFields()->hostField()->arrow());
  ASSERT_TRUE(view->targetFields()->protocolList()->isVisible());
  ASSERT_TRUE(view->targetFields()->hostList()->isVisible());
  click(view->startButton());
  EXPECT_FALSE(view->targetFields()->protocolList()->isVisible());
  EXPECT_FALSE(view->targetFields()->hostList()->isVisible());
  EXPECT_FALSE(view->startButton()->isEnabled()) << "a second press starts nothing";
  // A click on the greyed button. Had it started another run, the count of extraction logs checked
  // at the end would exceed the six of one run.
  click(view->startButton());
  EXPECT_TRUE(view->stopButton()->isEnabled());
  // Rows are tested one after another, so once row 2 is under test row 0 has passed and row 1 has
  // been refused; the three assertions below each look at one of these rows.
  ASSERT_TRUE(waitFor([&] { return home().pendingLines()[2].detectState == 1; }, 30000));
  EXPECT_EQ(cell(0, 0).toStdString(), ip0) << "a passed row shows its full IP";
  EXPECT_EQ(cell(2, 5).toStdString(), trs("testing…"));
  EXPECT_EQ(cellColor(1, 6), QColor(IspDetectionTableModel::kRed));
  shot("detection-running");

  ASSERT_TRUE(waitFor([&] { return finished(); }, 60000));
  // Refused rows 1 and 4 end as 20, the other four as 21. A failed row doesn't end the run.
  EXPECT_EQ(states(), (std::vector<std::int64_t>{21, 20, 21, 21, 20, 21}));
  EXPECT_EQ(cell(1, 0).toStdString(), shownDetectionIp(refused[0], false));
  EXPECT_EQ(cell(1, 5).toStdString(), trs("failed"));
  EXPECT_EQ(cell(1, 6).toStdString(), trs("Not deducted"));
  // The engine's reason, in the row's tool tip.
  const QString why = view->table()->model()->index(1, 5).data(Qt::ToolTipRole).toString();
  // Only the two ends of the tool tip are fixed, the translated prefix and the code; the engine's
  // own wording in between is left open.
  EXPECT_TRUE(why.startsWith(QString::fromStdString(trs("The line failed its check") + ": "))) << why.toStdString();
  EXPECT_TRUE(why.endsWith(QString::fromStdString(" (" + trs("Code") + " -1)"))) << why.toStdString();
  EXPECT_EQ(cell(3, 6).toStdString(), trs("Deducted"));
  EXPECT_EQ(view->availableCount()->text().toStdString(), trs("Available IP:") + " 4");
  EXPECT_EQ(view->unavailableCount()->text().toStdString(), trs("Unavailable IP") + ": 2");
  EXPECT_FALSE(view->startButton()->isEnabled());
  EXPECT_FALSE(view->stopButton()->isEnabled());
  EXPECT_TRUE(view->extractAgainButton()->isEnabled());
  EXPECT_TRUE(waitFor([&] { return sent("/v2/log/tiqu") >= 6; }));
  // Both failed lines go back in a single request, their IPs joined by a comma in row order, and
  // not in one request per row.
  ASSERT_TRUE(waitFor([&] { return sent("/check/return") == 1; }));
  EXPECT_EQ(sandbox_.recordsOf("/check/return").front().formValue("ips"), refused[0] + "," + refused[1]);
  // Start kept the typed host.
  ASSERT_FALSE(home().detectUrlList().empty());
  EXPECT_EQ(home().detectUrlList().back().url, kDetectHost);
  // The highlighted row stays highlighted while rows change.
  QTest::mouseClick(view->table()->viewport(), Qt::LeftButton, {}, view->table()->visualRect(view->table()->model()->index(1, 0)).center());
  EXPECT_EQ(view->table()->highlightedRow(), 1);
  shot("detection-finished");

  // The failed rows on fresh lines, which the exit lets through.
  exit_->refuseIps({});
  // Six rows plus two replacements make eight lines, so the re-test is started only once the list
  // holds more than that and fresh ones are at hand.
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() > 8; }, 30000));
  click(view->extractAgainButton());
  ASSERT_TRUE(waitFor([&] { return finished(); }, 60000));
  // The four rows that had passed keep their 21 and the two failed ones turn from 20 to 21. Row 1
  // therefore shows its full IP now, which makes the comparison with the refused address below
  // meaningful.
  EXPECT_EQ(states(), std::vector<std::int64_t>(6, 21));
  EXPECT_NE(cell(1, 0).toStdString(), refused[0]);
  EXPECT_EQ(view->availableCount()->text().toStdString(), trs("Available IP:") + " 6");
  EXPECT_EQ(view->unavailableCount()->text().toStdString(), trs("Unavailable IP") + ": 0");
  EXPECT_FALSE(view->extractAgainButton()->isEnabled());
  EXPECT_EQ(view->table()->highlightedRow(), 1);
  EXPECT_EQ(sent("/v2/log/tiqu"), 6u) << "one run; the re-test logs nothing";

  // On to the port-forward list.
  click(view->portForwardListButton());
  // Going to the list closes the dialog; from here on the view pointer is not used again.
  EXPECT_TRUE(waitFor([&] { return dialogs().count() == 0; }));
  EXPECT_TRUE(home().showPortForwardList());
  home().showPortForwardList.set(false);
  // Runs the event loop for a moment so that the window can act on the cleared flag before the
  // proxy list panel is looked up.
  QTest::qWait(100);

  // "Test Records" after the run: the last record.
  auto* list = proxyListPanel();
  ASSERT_NE(list, nullptr);
  click(list->testRecordsLink());
  ASSERT_TRUE(waitFor([&] { return top<IspDetectionFinishView>() != nullptr; })) << dialogs().count();
  auto* record = top<IspDetectionFinishView>();
  // All six rows are in the record, so the re-test has updated it: with the first run's result
  // alone there would be four.
  EXPECT_EQ(record->table()->model()->rowCount(), 6);
  EXPECT_EQ(record->availableCount()->text().toStdString(), trs("Available IP:") + " 6");
  EXPECT_EQ(record->table()->model()->data(record->table()->model()->index(0, 0)).toString().toStdString(), ip0);
  // The record shows the test status in column 6, where the live table has the deduction status.
  EXPECT_EQ(record->table()->model()->data(record->table()->model()->index(0, 6)).toString().toStdString(),
            trs("successful"));
  EXPECT_EQ(record->modeText()->text().toStdString(), trs("Rapid Detection"));
  EXPECT_EQ(record->hostField()->text().toStdString(), kDetectHost);
  EXPECT_FALSE(record->emptyState()->isVisible());
  shot("detection-record");
}

// The record before any run of this application's run, and one whose every row failed: no
// rows either way, but only the first says there is no record.
TEST_P(DetectionDialogTest, TheRecordIsEmptyBeforeAnyRunAndBlankWhenEveryRowFailed) {
  storeLanguage(GetParam());
  startSignedIn(3);
  // Mode and host are set on the controller directly, as the radios and the field are not what
  // this test is about.
  home().selectExtractType(0);
  home().detectUrlController.set(kDetectHost);
  auto* list = proxyListPanel();
  ASSERT_NE(list, nullptr);
  click(list->testRecordsLink());
  ASSERT_TRUE(waitFor([&] { return top<IspDetectionFinishView>() != nullptr; }));
  // Valid only until the click outside closes this dialog; the record opened after the run is
  // fetched anew.
  auto* record = top<IspDetectionFinishView>();
  EXPECT_EQ(record->table()->model()->rowCount(), 0);
  EXPECT_TRUE(record->emptyState()->isVisible());
  EXPECT_EQ(record->availableCount()->text().toStdString(), trs("Available IP:") + " 0");
  shot("detection-record-none");
  clickOutside();
  ASSERT_TRUE(waitFor([&] { return dialogs().count() == 0; }));

  // A run in which the exit refuses every line.
  armRows(3);
  std::vector<std::string> every;
  // Collected after arming, so the addresses of the armed rows are among those refused. A line
  // added to the list later would not be covered.
  for (const auto& line : home().lineList()) every.push_back(plainIp(line));
  exit_->refuseIps(every);
  ASSERT_NE(dialog(), nullptr);
  home().showTestStartGuide.set(false);
  click(dialog()->startButton());
  ASSERT_TRUE(waitFor([&] { return finished(); }, 60000));
  EXPECT_EQ(states(), (std::vector<std::int64_t>{20, 20, 20}));
  // The view offers no accessor for its close button, so it is found by its object name.
  click(dialog()->findChild<QPushButton*>(QStringLiteral("detectionClose")));
  ASSERT_TRUE(waitFor([&] { return dialogs().count() == 0; }));

  click(list->testRecordsLink());
  ASSERT_TRUE(waitFor([&] { return top<IspDetectionFinishView>() != nullptr; }));
  record = top<IspDetectionFinishView>();
  // The record does hold the three failed rows; it is the table that leaves them out. The empty
  // state therefore follows from whether a record exists and not from the number of rows listed.
  EXPECT_EQ(home().testRecordLines().size(), 3u);
  EXPECT_EQ(record->table()->model()->rowCount(), 0) << "only rows that passed are listed";
  EXPECT_FALSE(record->emptyState()->isVisible()) << "a record whose rows all failed is blank";
  EXPECT_EQ(record->availableCount()->text().toStdString(), trs("Available IP:") + " 0");
  shot("detection-record-all-failed");
  exit_->refuseIps({});
}

// Test names may hold only letters, digits and underscores, so "zh-tw" has to be given a name
// without its hyphen.
INSTANTIATE_TEST_SUITE_P(Locales, DetectionDialogTest, ::testing::Values("en", "zh-tw"),
                         [](const auto& info) { return std::string(info.param) == "en" ? "en" : "zhTw"; });

class DetectionStopTest : public testing::DetectionWindowFixture {
 protected:
  IspDetectionView* dialog() { return top<IspDetectionView>(); }
};

TEST_F(DetectionStopTest, StopEndsTheRunAfterTheRowUnderTestAndAOneRowRunCannotStop) {
  startSignedIn(5);
  home().selectExtractType(0);
  home().detectUrlController.set(kDetectHost);
  // Holds each login long enough for the state of Stop to be looked at while the single row is
  // still running.
  exit_->delayLogins(std::chrono::milliseconds(200));

  // One row: Stop stays grey throughout.
  armRows(1);
  auto* view = dialog();
  ASSERT_NE(view, nullptr);
  click(view->startButton());
  EXPECT_TRUE(home().isDetecting());
  EXPECT_FALSE(view->stopButton()->isEnabled());
  // A click on the greyed button must have no effect, which the row shows by ending as 21 and not
  // as 30.
  click(view->stopButton());
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 30000));
  EXPECT_EQ(home().pendingLines()[0].detectState * 10 + home().pendingLines()[0].detectResult, 21);

  // Five rows, Stop while the second is under test: its check ends there, unbound. Its login is
  // held long enough for the stop to reach it however loaded the machine is.
  exit_->delayLogins(std::chrono::seconds(2));
  armRows(5);
  // Arming while the dialog is open refills the same view, so the pointer taken for the first run
  // still holds.
  EXPECT_EQ(dialog(), view) << "the open dialog shows the new rows; none stacks over it";
  EXPECT_EQ(dialogs().count(), 1);
  click(view->startButton());
  ASSERT_TRUE(waitFor([&] { return home().pendingLines()[1].detectState == 1; }, 30000));
  click(view->stopButton());
  // Read right after the click with no wait: the button greys as the stop is asked for, not when
  // the run has ended.
  EXPECT_FALSE(view->stopButton()->isEnabled());
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 30000));
  std::vector<std::int64_t> found;
  for (const auto& row : home().pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
  // Row 0 had passed before the stop and keeps its 21. Row 1, cut off in its check, and rows 2 to
  // 4, which never began, all end as 30.
  EXPECT_EQ(found, (std::vector<std::int64_t>{21, 30, 30, 30, 30}));
  auto* model = view->table()->model();
  EXPECT_EQ(model->data(model->index(4, 5)).toString().toStdString(), tr("stop"));
  EXPECT_EQ(model->data(model->index(4, 6)).toString().toStdString(), tr("stop"));
  // "Get proxy again" is for failed rows; a stopped row does not count as one.
  EXPECT_FALSE(view->extractAgainButton()->isEnabled()) << "no row failed";
  // The dialog has to be closed, reopened and inspected while the next run still goes on. Three
  // rows held for at least 200 ms each leave some 600 ms for that, without the six seconds the
  // previous delay would cost.
  exit_->delayLogins(std::chrono::milliseconds(200));

  // Closing and reopening from "Test Records" during a run keeps its state, and the host list
  // left open stands under its field again.
  armRows(3);
  click(view->startButton());
  click(dialog()->targetFields()->hostField()->edit());
  ASSERT_TRUE(home().searchViewModel.showDetectUrlSearch());
  click(dialog()->findChild<QPushButton*>(QStringLiteral("detectionClose")));
  EXPECT_EQ(dialogs().count(), 0);
  auto* list = proxyListPanel();
  ASSERT_NE(list, nullptr);
  // During a run the link leads back to the live dialog; after one, it opens the last record.
  click(list->testRecordsLink());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->startButton()->isEnabled());
  EXPECT_TRUE(dialog()->stopButton()->isEnabled());
  // Lets the new dialog finish its layout, on which the place of the open list depends.
  QApplication::processEvents();
  auto* fields = dialog()->targetFields();
  ASSERT_TRUE(fields->hostList()->isVisible());
  // The point under the field's lower left corner, plus the gap, turned into the dialog's
  // coordinates, because the list is placed relative to the dialog and not to the field.
  const QPoint underField =
      fields->hostField()->mapTo(dialog(), QPoint(0, fields->hostField()->height() + AnchoredDropDown::kGap));
  EXPECT_EQ(fields->hostList()->pos(), underField);
  EXPECT_EQ(fields->hostList()->width(), fields->hostField()->width());
  shot("detection-reopened-hostlist");
  // The run goes on behind the dialog, so its end is awaited before the test leaves it.
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 30000));
}

// The login is held for 20 seconds while the run must end within 8, so a stop that merely waited
// for the login would time out here.
TEST_F(DetectionStopTest, StopShowsAtOnceAndCancelsTheCheckUnderWayLeavingItsPortFree) {
  startSignedIn(3);
  home().selectExtractType(0);
  home().detectUrlController.set(kDetectHost);
  armRows(2);
  auto* view = dialog();
  ASSERT_NE(view, nullptr);
  // The upstream holds every login far longer than a stop may take.
  exit_->delayLogins(std::chrono::seconds(20));
  click(view->startButton());
  ASSERT_TRUE(waitFor([&] { return home().pendingLines()[0].detectState == 1; }, 30000));
  click(view->stopButton());
  auto* model = view->table()->model();
  // Both columns change in the same turn as the click, before the engine has given up the check.
  EXPECT_EQ(model->data(model->index(0, 5)).toString().toStdString(), tr("stopping") + "…");
  EXPECT_EQ(model->data(model->index(0, 6)).toString().toStdString(), tr("stopping") + "…");
  home().showTestStartGuide.set(false);
  shot("detection-stopping");
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 8000))
      << "the check under way went on after Stop";
  std::vector<std::int64_t> found;
  for (const auto& row : home().pendingLines()) found.push_back(row.detectState * 10 + row.detectResult);
  EXPECT_EQ(found, (std::vector<std::int64_t>{30, 30}));
  EXPECT_EQ(model->data(model->index(0, 5)).toString().toStdString(), tr("stop"));
  const std::string port = home().pendingLines()[0].port;
  // Freeing a port goes through a queue of its own that can outlast the run; looking earlier could
  // still find the port taken.
  ASSERT_TRUE(waitFor([&] { return home().engineFrees().idle(); }));
  const auto entry = home().portForwards().entry(port);
  // Passes when the port has no entry, an entry without an IP or one with an empty IP; all of
  // these mean unbound.
  EXPECT_FALSE(entry && entry->bindIP && !entry->bindIP->empty());
  // The controller keeps ports as text and the engine as numbers. A missing session is as good as
  // an unbound one.
  const auto session = ::engine::processEngine().session(std::stoi(port));
  EXPECT_FALSE(session && session->isBound());
  // The stopped line was never bound: it goes back to the balance.
  ASSERT_TRUE(waitFor([&] { return sent("/check/return") == 1; }));
  // Only row 0's IP is in the request. Row 1 was never tested, so its line is not returned.
  EXPECT_EQ(sandbox_.recordsOf("/check/return").front().formValue("ips"), plainIp(home().pendingLines()[0].line));
  exit_->delayLogins(std::chrono::milliseconds(0));
}

// Stop over a port bound before the run, in two languages: the row says it stopped and, in
// its tool tip, that the port keeps its previous IP; the engine still holds that binding.
class DetectionStopKeepsTest : public testing::DetectionWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  IspDetectionView* dialog() { return top<IspDetectionView>(); }
  // The tool tip the table shows while the pointer rests on the cell; null when none shows.
  static QWidget* hoverTip(QTableView* table, const QModelIndex& index) {
    const QPoint at = table->visualRect(index).center();
    QHelpEvent hover(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &hover);
    QApplication::processEvents();
    for (QWidget* shown : QApplication::topLevelWidgets()) {
      if (shown->inherits("QTipLabel") && shown->isVisible()) return shown;
    }
    return nullptr;
  }
};

TEST_P(DetectionStopKeepsTest, StopOverABoundPortSaysThePortKeepsItsPreviousIp) {
  storeLanguage(GetParam());
  startSignedIn(3);
  home().selectExtractType(0);
  home().detectUrlController.set(kDetectHost);
  armRows(1);
  // This first run exists only to bind the port, so that the second one finds a binding it could
  // lose.
  click(dialog()->startButton());
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 30000));
  const std::string port = std::to_string(beginPort());
  // Both values are read now because arming the second run replaces the pending rows.
  const std::string kept = plainIp(home().pendingLines()[0].line);
  const std::string keptSn = CryptoUtils::brindleDecrypto(home().pendingLines()[0].line.sn);
  ASSERT_EQ(*home().portForwards().entry(port)->bindIP, kept);

  // Other lines on the bound port and on a free one; the exit holds every login far longer
  // than a stop may take.
  ASSERT_TRUE(waitFor([&] { return home().lineList().size() >= 4; }, 30000));
  // With the same IP on both lines, a port that had changed over would look as if it had kept its
  // binding.
  ASSERT_NE(plainIp(home().lineList().at(2)), kept);
  // Armed by hand so that row 0 falls on the bound port and row 1 on the free one next to it. The
  // second row is also what makes Stop available, since a run of one row cannot be stopped.
  ASSERT_TRUE(home().armDetection({LastIspLineModel(port, home().lineList().at(2)),
                                   LastIspLineModel(std::to_string(beginPort() + 1), home().lineList().at(3))}));
  exit_->delayLogins(std::chrono::seconds(20));
  click(dialog()->startButton());
  ASSERT_TRUE(waitFor([&] { return home().pendingLines()[0].detectState == 1; }, 30000));
  click(dialog()->stopButton());
  ASSERT_TRUE(waitFor([&] { return home().detectPhase == 2 && !home().isDetecting(); }, 8000))
      << "the check under way went on after Stop";
  exit_->delayLogins(std::chrono::milliseconds(0));
  auto* table = dialog()->table();
  auto* model = table->model();
  EXPECT_EQ(model->data(model->index(0, 5)).toString().toStdString(), tr("stop"));
  const QString keptText = QString::fromStdString(tr("The port keeps its previous IP:") + " " + kept);
  // The status text stays a plain "stop"; that the port still has its old IP is told in the tool
  // tip of both status columns.
  EXPECT_EQ(model->index(0, 5).data(Qt::ToolTipRole).toString(), keptText);
  EXPECT_EQ(model->index(0, 6).data(Qt::ToolTipRole).toString(), keptText);
  EXPECT_TRUE(model->index(1, 5).data(Qt::ToolTipRole).toString().isEmpty()) << "a port free before keeps nothing";
  EXPECT_EQ(*home().portForwards().entry(port)->bindIP, kept);
  ASSERT_TRUE(waitFor([&] { return home().engineFrees().idle(); }));
  const auto session = ::engine::processEngine().session(beginPort());
  // The opposite of a stop on a free port: there the session must be gone or unbound, here it must
  // be bound, and to the serial of the first run's line.
  ASSERT_TRUE(session && session->isBound()) << "the engine let go of the port's binding";
  EXPECT_EQ(session->Sn, keptSn) << "the port relays another line than before the run";
  // Also holds when nothing was reported at all; what must not appear is a report whose reason is
  // the cancelled binding.
  for (const auto& record : sandbox_.recordsOf("/log/error")) {
    EXPECT_EQ(record.formValue("reason").find("Binding cancelled"), std::string::npos) << "a stop is no error";
  }

  home().showTestStartGuide.set(false);
  QWidget* tip = hoverTip(table, model->index(0, 5));
  ASSERT_NE(tip, nullptr);
  // The tool tip is a window of its own, so it is handed over separately to appear in the picture.
  shot("detection-stopped-kept-ip", {tip});
}

INSTANTIATE_TEST_SUITE_P(Locales, DetectionStopKeepsTest, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

// ---- the target fields and their pick lists ----

class DetectionPickListTest : public testing::DetectionWindowFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // Section headers are cells too, so they come out as entries and count in the indexes used
  // below.
  std::vector<std::string> rowsOf(IspDetectionSearchView* list) {
    std::vector<std::string> urls;
    for (auto* cell : list->cells()) urls.push_back(cell->entry().url);
    return urls;
  }
  // A list's box is as tall as its rows: its last row shows whole, and under it the box leaves
  // no more than its frame.
  static constexpr int kFrameBelowRows = HomeSearchView::kFrame + 2 * HomeSearchView::kBorder;
  // Delivers the pending layout requests first, as the heights are stale until then. The visible
  // region is clipped by the parents, so a cut row shows up as one lower than its full height.
  static void expectFitsItsRows(IspDetectionSearchView* list) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QWidget* last = list->cells().back();
    EXPECT_EQ(last->visibleRegion().boundingRect().height(), last->height()) << "the last row is cut";
    EXPECT_LE(list->height() - last->mapTo(list, QPoint(0, last->height())).y(), kFrameBelowRows);
  }
  // The same check for the list whose rows are painted and not widgets, so the last row's place
  // comes from visualRect(). QRect::bottom() is the last pixel inside, hence the added 1: a row at
  // 30 with height 20 has its bottom at 49 and ends at 50.
  static void expectFitsItsRows(HomeSearchView* list) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QListView* rows = list->listView();
    const QRect last = rows->visualRect(rows->model()->index(rows->model()->rowCount() - 1, 0));
    EXPECT_LE(last.bottom() + 1, rows->viewport()->height()) << "the last row is cut";
    EXPECT_LE(list->height() - rows->viewport()->mapTo(list, QPoint(0, last.bottom() + 1)).y(), kFrameBelowRows);
  }
};

TEST_P(DetectionPickListTest, HostListPicksSavesAndDeletesAndProtocolListKeepsItsFlag) {
  storeLanguage(GetParam());
  startSignedIn(3);
  armRows(2);
  auto* view = top<IspDetectionView>();
  ASSERT_NE(view, nullptr);
  home().showTestStartGuide.set(false);
  auto* fields = view->targetFields();
  auto& search = home().searchViewModel;
  const std::string first = HomePageController::kFirstDefaultHost;
  const std::string second = HomePageController::kSecondDefaultHost;
  EXPECT_EQ(fields->protocolField()->edit()->text(), QStringLiteral("https://"));
  EXPECT_EQ(fields->hostField()->edit()->text().toStdString(), first);

  // A tap in the host field opens its list and closes the protocol list.
  search.showDetectHttpSearch.set(true);
  // Unlike the arrows, which leave the other list alone, a tap in the text closes the protocol
  // list as it opens its own.
  click(fields->hostField()->edit());
  EXPECT_TRUE(search.showDetectUrlSearch());
  EXPECT_FALSE(search.showDetectHttpSearch());
  EXPECT_TRUE(fields->hostList()->isVisible());
  // Both headers stand even while the history is empty, so "Recommend" is at index 1 here.
  EXPECT_EQ(rowsOf(fields->hostList()), (std::vector<std::string>{"Search history", "Recommend", first, second}));
  expectFitsItsRows(fields->hostList());
  // Headers neither highlight nor pick.
  auto* header = fields->hostList()->cells()[1];
  QTest::mouseMove(header);
  click(header);
  EXPECT_FALSE(header->isHovered());
  EXPECT_TRUE(search.showDetectUrlSearch());

  // Enter keeps a new host (Chinese characters dropped from a paste); the same host again stores nothing.
  typeInto(fields->hostField()->edit(), QString());
  QApplication::clipboard()->setText(QStringLiteral("my中.host-1.example:8080"));
  QTest::keyClick(fields->hostField()->edit(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(home().detectUrlController(), "my.host-1.example:8080");
  QTest::keyClick(fields->hostField()->edit(), Qt::Key_Return);
  QTest::keyClick(fields->hostField()->edit(), Qt::Key_Return);
  // This host is already recommended, yet entering it saves it as well, so it shows in both
  // sections.
  typeInto(fields->hostField()->edit(), QString::fromStdString(second));
  QTest::keyClick(fields->hostField()->edit(), Qt::Key_Return);
  EXPECT_EQ(rowsOf(fields->hostList()),
            (std::vector<std::string>{"Search history", "my.host-1.example:8080", second, "Recommend", first, second}));
  // Taken after the two additions, which moved the recommended hosts: index 1 is now the first
  // saved host, 3 the "Recommend" header and 4 the first recommended host.
  auto cells = fields->hostList()->cells();
  EXPECT_NE(cells[1]->deleteButton(), nullptr);
  EXPECT_EQ(cells[4]->deleteButton(), nullptr) << "a recommended host cannot be deleted";
  shot("detection-hostlist");

  // A pick fills the field, stores it and closes both lists; it adds nothing.
  click(fields->hostList()->cells()[4]);
  EXPECT_EQ(home().detectUrlController(), first);
  EXPECT_FALSE(search.showDetectUrlSearch());
  EXPECT_EQ(home().detectUrlList().size(), 2u);

  // The delete mark removes only the entry; the field keeps its text.
  home().detectUrlController.set("my.host-1.example:8080");
  click(fields->hostField()->edit());
  click(fields->hostList()->cells()[1]->deleteButton());
  // Lets the list take over the changed entries before its cells are read.
  QApplication::processEvents();
  EXPECT_EQ(rowsOf(fields->hostList()), (std::vector<std::string>{"Search history", second, "Recommend", first, second}));
  EXPECT_EQ(home().detectUrlController(), "my.host-1.example:8080");
  EXPECT_TRUE(search.showDetectUrlSearch()) << "deleting picks nothing";

  // Each arrow flips only its own list, so both can be open.
  click(fields->protocolField()->arrow());
  EXPECT_TRUE(search.showDetectHttpSearch());
  EXPECT_TRUE(search.showDetectUrlSearch());
  click(fields->hostField()->arrow());
  EXPECT_FALSE(search.showDetectUrlSearch());
  EXPECT_TRUE(search.showDetectHttpSearch());
  EXPECT_TRUE(fields->protocolList()->isVisible());
  EXPECT_EQ(fields->protocolList()->texts(), (QStringList{QStringLiteral("http://"), QStringLiteral("https://")}));

  // Escape closes the open list before the dialog; the dialog stays.
  pressEscape();
  EXPECT_FALSE(search.showDetectHttpSearch());
  EXPECT_FALSE(fields->protocolList()->isVisible());
  EXPECT_EQ(top<IspDetectionView>(), view);
  click(fields->protocolField()->arrow());
  ASSERT_TRUE(search.showDetectHttpSearch());

  // The protocol list open at closing is open again at the next opening.
  clickOutside();
  // The dialog is gone but the flag of its list is held by the home controller's search model, so
  // it survives the closing.
  EXPECT_EQ(top<IspDetectionView>(), nullptr);
  // Arming opens a new dialog, so the view and everything fetched from it must be looked up again.
  home().armDetection({LastIspLineModel(std::to_string(beginPort()), home().lineList().at(0))});
  QApplication::processEvents();
  view = top<IspDetectionView>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->targetFields()->protocolList()->isVisible());
  expectFitsItsRows(view->targetFields()->protocolList());
  auto* protocolField = view->targetFields()->protocolField();
  EXPECT_EQ(view->targetFields()->protocolList()->pos(),
            protocolField->mapTo(view, QPoint(0, protocolField->height() + AnchoredDropDown::kGap)))
      << "under its field, not where the field stood before the dialog was laid out";
  auto* protocols = view->targetFields()->protocolList()->listView();
  QTest::mouseClick(protocols->viewport(), Qt::LeftButton, {}, protocols->visualRect(protocols->model()->index(0, 0)).center());
  EXPECT_EQ(home().detectHttpController(), "http://");
  EXPECT_FALSE(search.showDetectHttpSearch());

  // A tap on the dialog's free area closes both lists.
  search.showDetectHttpSearch.set(true);
  search.showDetectUrlSearch.set(true);
  // A point five pixels above the lower edge at mid-width, where no control takes the press and it
  // reaches the dialog itself.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 5));
  EXPECT_FALSE(search.showDetectHttpSearch());
  EXPECT_FALSE(search.showDetectUrlSearch());
}

INSTANTIATE_TEST_SUITE_P(Locales, DetectionPickListTest, ::testing::Values("en", "zh-tw"),
                         [](const auto& info) { return std::string(info.param) == "en" ? "en" : "zhTw"; });

}  // namespace
}  // namespace app
