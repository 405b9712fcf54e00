// The fingerprint-browser dialog on an offscreen main window, opened the way the list pages
// open it, against the stand-ins of both browsers' local APIs and the sandbox service.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTest>

#include <algorithm>

#include "BrowserStandIn.h"
#include "TranslationMgr.h"
#include "common/DialogHost.h"
#include "http/HttpCall.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "pages/home/view/FingerprintProfileTable.h"
#include "pages/home/view/HomeSetFingerprintBrowserAlert.h"
#include "utils/Macro.h"
#include "utils/TestApplication.h"
#include "utils/store/PreferenceKeys.h"

namespace app::testing {
namespace {

using sandbox::ApiServer;
using sandbox::BrowserStandIn;
using Column = FingerprintProfileTableModel::Column;

// The tables are loaded on the first call and shared by all tests of the process, so a locale set
// by one test stays in force until something sets another; SetUp puts it back to "en" for that
// reason.
TranslationMgr& translations() {
  static TranslationMgr mgr = [] {
    std::string error;
    auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
    return std::move(*loaded);
  }();
  return mgr;
}

// The widgets need their application before the sandbox world makes a core one.
struct WidgetApplication {
  WidgetApplication() { testApplication<QApplication>(); }
};

// Bases are constructed in the order listed, so WidgetApplication creates the QApplication before
// HomeControllerFixture and before window_, a QWidget that cannot be built without one. Swapping
// the two bases would break that.
class FingerprintDialogTest : private WidgetApplication, public HomeControllerFixture {
 protected:
  void SetUp() override {
    translations().setCurrentLocale("en");
    bit_ = startStandIn(ApiServer::bitBrowser);
    ads_ = startStandIn(ApiServer::adsPower);
    config().saveBitApiDomain(bit_->baseUrl());
    config().saveAdsApiDomain(ads_->baseUrl());
    window_.resize(1250, 810);
    QPalette page = window_.palette();
    page.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF8));
    window_.setPalette(page);
    window_.setAutoFillBackground(true);
    host_ = new DialogHost(&window_);
    // The view model opens its dialog through this launcher, so openDialog() takes the same path
    // as the application. The key is looked up when the dialog asks for it and therefore follows
    // the locale set at that moment.
    vm().setDialogLauncher([this] {
      HomeSetFingerprintBrowserAlert::open(controller(), *host_, [](std::string_view key) {
        return QString::fromStdString(translations().tr(key));
      });
    });
    window_.show();
    QApplication::processEvents();
  }

  ~FingerprintDialogTest() override {
    waitFor([] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return QCoreApplication::instance()->findChildren<HttpCall*>().isEmpty();
    });
  }

  static std::unique_ptr<BrowserStandIn> startStandIn(ApiServer browser) {
    sandbox::BrowserStandInOptions options;
    options.browser = browser;
    auto started = BrowserStandIn::start(options);
    EXPECT_TRUE(started.standIn) << started.error;
    return std::move(started.standIn);
  }

  FingerprintBrowserViewModel& vm() { return controller().fingerprintBrowserViewModel; }
  // Null when no dialog is open or when the top one is of another class. table() dereferences the
  // result, so it may be called only while this dialog is on top.
  HomeSetFingerprintBrowserAlert* dialog() const { return dynamic_cast<HomeSetFingerprintBrowserAlert*>(host_->top()); }
  FingerprintProfileTableModel& table() const { return *dialog()->tableModel(); }

  // Opens the dialog and waits for both browsers' lists.
  HomeSetFingerprintBrowserAlert* openDialog(std::size_t expectedProfiles = 106) {
    vm().showFingerprintBrowserList();
    // The view model's list holds the profiles of both browsers together, so waiting for its full
    // size covers both answers. The size is independent of the detection switch, which affects
    // only the rows shown.
    EXPECT_TRUE(waitFor([&] { return vm().browserList().size() == expectedProfiles; }));
    QApplication::processEvents();
    return dialog();
  }

  void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Gives the position in the view model's list, which the tests use directly as the table row;
  // this holds as long as the table keeps the list's order. An unknown key gives -1.
  int rowOf(const std::string& key) const {
    const auto& list = controller_->fingerprintBrowserViewModel.browserList();
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return profileKey(p) == key; });
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
  }

  // A click on the switch of that row, as the user makes it.
  void clickRowSwitch(int row) {
    auto* view = dialog()->table();
    const QModelIndex index = table().index(row, Column::operate);
    // The switch is an area within the cell and not a widget, so the click goes to the viewport at
    // the point the delegate computes. Scrolling comes first because a row outside the visible
    // part has a rectangle outside the viewport, where the click would miss.
    view->scrollTo(index);
    QApplication::processEvents();
    const QRect cell = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, FingerprintProfileDelegate::switchRect(cell).center());
    QApplication::processEvents();
  }

  QString cell(int row, Column column) const { return table().index(row, column).data().toString(); }

  std::vector<std::string> openListKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : controller_->fingerprintBrowserViewModel.getFingerprintBrowserOpenList()) {
      keys.push_back(profileKey(entry));
    }
    return keys;
  }

  std::vector<std::pair<std::string, std::string>> operateLogs() const {
    std::vector<std::pair<std::string, std::string>> logs;
    for (const auto& record : sandbox_.recordsOf("/log/operate")) {
      logs.emplace_back(record.formValue("operate"), record.formValue("param"));
    }
    return logs;
  }
  bool logged(const std::string& operate, const std::string& param = {}) {
    // Log requests arrive asynchronously, hence the wait. Any matching record since the start of
    // the test counts, so a second identical entry cannot be told from the first; the tests use
    // distinct pairs such as "true" and then "false".
    return waitFor([&] {
      const auto logs = operateLogs();
      return std::find(logs.begin(), logs.end(), std::pair(operate, param)) != logs.end();
    });
  }

  void shoot(const char* screen, const char* locale) {
    const QString directory = QStringLiteral(QUENBY_SHOTS_DIR);
    // A failed ASSERT leaves only this helper, not the calling test, which carries on with its
    // next step.
    ASSERT_TRUE(QDir().mkpath(directory));
    // Pending layout and repaint work is finished before the grab. Screen "fingerprint-browser"
    // with locale "en" gives fingerprint-browser-en.png.
    QApplication::processEvents();
    const QString path = QStringLiteral("%1/%2-%3.png").arg(directory, QLatin1String(screen), QLatin1String(locale));
    EXPECT_TRUE(window_.grab().save(path)) << path.toStdString();
  }

  QWidget window_;
  DialogHost* host_ = nullptr;
  std::unique_ptr<BrowserStandIn> bit_;
  std::unique_ptr<BrowserStandIn> ads_;
};

TEST_F(FingerprintDialogTest, DetectionOffShowsTheHeaderButNoRowsAndRefreshStillAsksBoth) {
  auto* shown = openDialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->size(), HomeSetFingerprintBrowserAlert::kSize);
  EXPECT_TRUE(logged("FingerprintBrowser", "Init"));
  // The 106 profiles are already in the view model here; no rows appear because detection is off,
  // not because nothing was loaded.
  EXPECT_EQ(table().rowCount(), 0);
  EXPECT_TRUE(shown->table()->horizontalHeader()->isVisible());
  // The texts are translation keys in column order, and both sides go through the same table, so
  // the comparison does not depend on the English wording.
  const QStringList headers{"Sequence", "Group", "Window Name", "Local IP", "Port", "Country", "Remark", "Operate"};
  for (int column = 0; column < headers.size(); ++column) {
    EXPECT_EQ(table().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(),
              QString::fromStdString(translations().tr(headers[column].toStdString())));
  }

  click(shown->refreshLink());
  EXPECT_TRUE(logged("FingerprintBrowserRefresh"));
  // Two requests each: one from the opening and one from the refresh. The list may still hold 106
  // entries from the first load, so its size alone would not prove that the refresh reached both
  // browsers.
  ASSERT_TRUE(waitFor([&] { return bit_->recordsOf("/browser/list").size() == 2 && ads_->recordsOf("/api/v1/user/list").size() == 2; }));
  ASSERT_TRUE(waitFor([&] { return vm().browserList().size() == 106; }));
  EXPECT_EQ(table().rowCount(), 0);

  // Switching detection on shows what was listed, without asking again.
  click(shown->detectionSwitch());
  EXPECT_TRUE(vm().isOpenDetection());
  EXPECT_EQ(sandbox_.stores_->preferences().boolValue(prefs::kFingerprintBrowserSwitch), true);
  EXPECT_TRUE(logged("FingerprintBrowserDetection", "true"));
  EXPECT_EQ(table().rowCount(), 106);
  // Still two requests, so the rows came from the list already held.
  EXPECT_EQ(bit_->recordsOf("/browser/list").size(), 2u);
  // Off again hides the rows only.
  click(shown->detectionSwitch());
  EXPECT_TRUE(logged("FingerprintBrowserDetection", "false"));
  EXPECT_EQ(table().rowCount(), 0);

  click(shown->closeButton());
  QApplication::processEvents();
  EXPECT_EQ(host_->count(), 0);
}

TEST_F(FingerprintDialogTest, RowsShowEachBrowsersOwnFieldsAndTheirSwitchesFillTheOpenList) {
  vm().saveFingerprintBrowserSwitch(true);
  vm().isOpenDetection.set(true);
  // The start-up found no address (the network came up later); the opening finds it.
  controller().deviceIp.set("");
  // The expected address is looked up separately from the controller. On a machine without one,
  // the cells are expected to be empty.
  const QString machine = getDeviceIP().address.value_or(QString());
  openDialog();
  ASSERT_EQ(table().rowCount(), 106);

  // The index counts within one browser's own profiles, and the sequence is the text expected in
  // the table: index 0 shows "1", index 6 shows "7", and index 3 shows nothing.
  struct RowCase {
    ApiServer browser;
    std::size_t index;
    QString sequence;
  } cases[] = {
      {ApiServer::bitBrowser, 0, "1"},
      {ApiServer::bitBrowser, 3, ""},  // imported without a number
      {ApiServer::adsPower, 6, "7"},
  };
  for (const auto& c : cases) {
    const auto& standIn = c.browser == ApiServer::bitBrowser ? bit_ : ads_;
    const auto profile = standIn->profiles().at(c.index);
    const int row = rowOf(profile.key);
    ASSERT_GE(row, 0) << profile.key;
    EXPECT_EQ(cell(row, Column::sequence), c.sequence) << profile.key;
    EXPECT_EQ(cell(row, Column::group), QString::fromStdString(profile.group)) << profile.key;
    EXPECT_EQ(cell(row, Column::windowName), QString::fromStdString(profile.name)) << profile.key;
    EXPECT_EQ(cell(row, Column::localIp), machine);
    EXPECT_EQ(cell(row, Column::country), "");
    EXPECT_EQ(cell(row, Column::remark), QString::fromStdString(profile.remark.value_or("")));
  }
  // Even rows white, odd rows grey, the row under the pointer light blue.
  EXPECT_EQ(table().index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  // Only a difference from white is required, so the exact grey can change without touching this
  // test.
  EXPECT_NE(table().index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
  auto* view = dialog()->table();
  QTest::mouseMove(view->viewport(), view->visualRect(table().index(2, Column::group)).center());
  QApplication::processEvents();
  EXPECT_EQ(table().hoveredRow(), 2);

  // One profile of each browser on: the one switched on last stands first.
  const std::string bitKey = bit_->profiles()[1].key;
  const std::string adsKey = ads_->profiles()[4].key;
  // Each switch puts its profile in front: after the first click the list is {bit}, after the
  // second {ads, bit}. Row numbers are looked up anew for each click.
  clickRowSwitch(rowOf(bitKey));
  clickRowSwitch(rowOf(adsKey));
  EXPECT_EQ(openListKeys(), (std::vector<std::string>{adsKey, bitKey}));
  EXPECT_TRUE(table().index(rowOf(bitKey), Column::operate).data(FingerprintProfileTableModel::kIsOpenRole).toBool());
  // Off and on again: one entry, in front.
  clickRowSwitch(rowOf(bitKey));
  EXPECT_EQ(openListKeys(), (std::vector<std::string>{adsKey}));
  clickRowSwitch(rowOf(bitKey));
  EXPECT_EQ(openListKeys(), (std::vector<std::string>{bitKey, adsKey}));
}

TEST_F(FingerprintDialogTest, TheRestartBoxIsTheTargetAndTutorialsAreLogged) {
  auto* shown = openDialog();
  // The text is clicked while the option is still off, so a label that toggled it would show up as
  // true in the next check.
  click(shown->restartText());
  EXPECT_FALSE(vm().isAutoRestart());
  click(shown->restartBox());
  EXPECT_TRUE(vm().isAutoRestart());
  // The live value and the stored preference are checked separately, because the view could change
  // one without the other.
  EXPECT_EQ(sandbox_.stores_->preferences().boolValue(prefs::kFingerprintBrowserRestart), true);
  EXPECT_TRUE(logged("FingerprintBrowserRestart", "true"));
  click(shown->bitTutorial());
  EXPECT_TRUE(logged("FingerprintBrowserHelp", "BitBrowser"));
  click(shown->adsTutorial());
  EXPECT_TRUE(logged("FingerprintBrowserHelp", "AdsPower"));
  // A click outside the dialog closes it; every change was stored when it was made.
  QTest::mouseClick(host_->top()->parentWidget(), Qt::LeftButton, {}, QPoint(20, 20));
  QApplication::processEvents();
  EXPECT_EQ(host_->count(), 0);
  EXPECT_TRUE(vm().getFingerprintBrowserRestart());
}

// Pictures for review: the dialog with profiles (some switched on) and switched off.
TEST_F(FingerprintDialogTest, Shots) {
  // The two kinds keep their key in different fields: type 1 in the second field, filled by
  // position here, and type 2 in user_id. Reordering the model's fields would break the positional
  // form.
  vm().addFingerprintBrowserOnID(FingerprintBrowserModel{1, bit_->profiles()[0].key, {}, {}, {}, {}, {}, {}, {}, {}});
  FingerprintBrowserModel adsProfile;
  adsProfile.type = 2;
  adsProfile.user_id = ads_->profiles()[1].key;
  vm().addFingerprintBrowserOnID(adsProfile);
  for (const char* locale : {"en", "zh-tw"}) {
    // The locale is set before the dialog is opened, so each picture shows a dialog built in its
    // own language.
    translations().setCurrentLocale(locale);
    vm().isOpenDetection.set(true);
    vm().isAutoRestart.set(true);
    openDialog();
    shoot("fingerprint-browser", locale);
    // The second picture reuses the open dialog, which has to follow these values without being
    // reopened.
    vm().isOpenDetection.set(false);
    vm().isAutoRestart.set(false);
    shoot("fingerprint-browser-off", locale);
    // Pops until nothing is left, so the next locale starts with an empty host.
    while (host_->pop()) {
    }
  }
  translations().setCurrentLocale("en");
}

}  // namespace
}  // namespace app::testing
