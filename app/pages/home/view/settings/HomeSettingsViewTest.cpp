// The Settings mode's general pane as a user meets it, against the sandbox and the in-process
// engine.
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine.h"
#include "EntryPoints.h"
#include "HostTestSupport.h"
#include "common/JsonFields.h"
#include "common/JsonText.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/settings/HomeSettingRightView.h"
#include "pages/home/view/settings/HomeSettingsView.h"

namespace app {
namespace {

using testing::waitFor;

// Adds the steps these tests share to the window fixture: opening the pane, typing over a field
// and finding a button of an open dialog. Input goes through key presses and clicks, so the checks
// cover the fields' own filtering as well as the view model behind them.
class SettingsPaneTest : public testing::HomeWindowFixture {
 protected:
  // Starts the program, so whatever a test wants in the store at startup, such as the language,
  // has to be written before this call. The returned reference is good only until the mode
  // switches to another pane.
  HomeSettingRightView& openGeneralPane() {
    storeSignIn();
    start();
    home().showImportantNotice.set(false);
    click(topBar().tab(3));
    QApplication::processEvents();
    auto* pane = page().modePanel()->findChild<HomeSettingRightView*>();
    // An ASSERT macro leaves with a plain return, which a function that returns a reference cannot
    // do, hence EXPECT.
    EXPECT_NE(pane, nullptr);
    return *pane;
  }

  // Sends one key at a time because setText would bypass a validator. With an empty text it only
  // clears the field.
  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  // Matches the translated text, so key is the untranslated one, and skips hidden buttons. The
  // result is null while no such button is shown, which lets callers poll it with waitFor.
  QPushButton* dialogButton(const std::string& key) {
    for (auto* button : dialogs().findChildren<QPushButton*>()) {
      if (button->isVisible() && button->text().toStdString() == tr(key)) return button;
    }
    return nullptr;
  }
};

TEST_F(SettingsPaneTest, ThePortFieldsKeepEveryKeystrokeWhileTheHoursFieldRefusesAnInvalidEdit) {
  auto& pane = openGeneralPane();
  // typed is what the keys send and shown is what must remain: the hours field takes 4 and 8 of
  // "489" and drops the 9, while a port field keeps all of "3a1".
  struct Case {
    const char* what;
    QLineEdit* field;
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"a sixth digit", pane.beginPortField(), "123456", "123456"},
                        Case{"a letter", pane.endPortField(), "3a1", "3a1"},
                        Case{"above the highest port", pane.beginPortField(), "70000", "70000"},
                        Case{"a third digit", pane.freezeField(), "489", "48"},
                        Case{"a letter in the hours", pane.freezeField(), "4a", "4"}}) {
    SCOPED_TRACE(c.what);
    type(c.field, QString::fromLatin1(c.typed));
    EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown));
  }
  // Relies on "70000" being the last text typed into the begin field by the cases above.
  EXPECT_EQ(home().settingViewModel.beginPortController(), "70000") << "the view model holds what the field shows";

  // A paste lands whole in a port field; in the hours field one that holds anything but
  // digits is refused as a whole.
  type(pane.endPortField(), QStringLiteral("300"));
  // The paste goes in at the cursor, after "300", which gives "30012-4".
  QApplication::clipboard()->setText(QStringLiteral("12-4"));
  QTest::keyClick(pane.endPortField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.endPortField()->text(), QStringLiteral("30012-4"));
  type(pane.freezeField(), QStringLiteral("1"));
  // The same clipboard text must leave "1" alone; taking just its digits would have changed the
  // field.
  QTest::keyClick(pane.freezeField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.freezeField()->text(), QStringLiteral("1"));
  // One digit more still fits the two the field allows, so "1" becomes "12".
  QApplication::clipboard()->setText(QStringLiteral("2"));
  QTest::keyClick(pane.freezeField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.freezeField()->text(), QStringLiteral("12"));

  // Emptied fields stay empty, and Used says which one is missing.
  pane.beginPortField()->clear();
  // The end field still holds "30012-4", which is no port either, so this also fixes the order of
  // the checks: a missing begin port is reported first.
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Please enter begin port"));
}

// "Used" tells what is wrong with a range in the fields and applies none it refuses: the
// stored range, the engine's listeners and the port list stay, and the fields keep what was
// typed beside the message.
TEST_F(SettingsPaneTest, UsedRefusesARangeBeyondThePortValuesWithTheRangeTextAndAppliesNothing) {
  auto& pane = openGeneralPane();
  auto& engine = ::engine::processEngine();
  // Turns the stored range and the whole port list into text, so a single comparison notices a
  // change in any of them.
  const auto inEffect = [&] {
    return std::vector<std::string>{appConfig().getBeginPort(), appConfig().getEndPort(),
                                    toJsonText(writeModelList(home().portForwardList()))};
  };
  const auto before = inEffect();
  // Taken once before the loop, so a change made by any case shows up against the state before the
  // first one.
  const auto listening = engine.state().listeningPorts.snapshot();
  const char* rangeText = "[Ps: The range of port values is 1025-65535]";
  struct Case {
    const char* begin;
    const char* end;
    const char* toast;
  };
  // No two cases in a row with one message: the toast of the one before would pass for it.
  for (const Case& c : {Case{"70000", "70004", rangeText}, Case{"1024", "1030", "Start port not less than 1025!"},
                        Case{"65500", "65600", rangeText}, Case{"", "30049", "Please enter begin port"},
                        Case{"3a000", "30049", rangeText}, Case{"30000", "", "Please enter end port"},
                        Case{"30000", "300b9", rangeText}}) {
    SCOPED_TRACE(std::string(c.begin) + "-" + c.end);
    type(pane.beginPortField(), QString::fromLatin1(c.begin));
    type(pane.endPortField(), QString::fromLatin1(c.end));
    click(pane.usedButton());
    EXPECT_TRUE(toastShown(c.toast));
    // These ranges are turned down before any question about freeing bound ports is asked.
    EXPECT_EQ(dialogs().count(), 0);
    EXPECT_EQ(pane.beginPortField()->text(), QString::fromLatin1(c.begin));
    EXPECT_EQ(pane.endPortField()->text(), QString::fromLatin1(c.end));
    EXPECT_EQ(inEffect(), before);
    EXPECT_EQ(engine.state().listeningPorts.snapshot(), listening);
  }

  // The highest port is a port like any other.
  if (!host::testing::portIsFree(65535)) GTEST_SKIP() << "another program holds port 65535";
  // Begin and end may be equal: both ends belong to the range, so this one holds a single port.
  type(pane.beginPortField(), QStringLiteral("65535"));
  type(pane.endPortField(), QStringLiteral("65535"));
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Port Set succeeded"));
  EXPECT_EQ(appConfig().getBeginPort(), "65535");
  EXPECT_EQ(appConfig().getEndPort(), "65535");
  // ASSERT stops the test here if the size is wrong, so front() is not called on an empty list.
  ASSERT_EQ(home().portForwardList().size(), 1u);
  EXPECT_EQ(home().portForwardList().front().port, "65535");
  EXPECT_TRUE(engine.state().listeningPorts.snapshot().contains(65535));
}

// Runs the refused range first, while the stored begin port is still the one read at the start,
// and then a valid range through the same fields.
TEST_F(SettingsPaneTest, UsedStoresAValidRangeAndPublishesItsPortsWhileARefusedOneStoresNothing) {
  auto& pane = openGeneralPane();
  const std::string storedBegin = appConfig().getBeginPort();
  type(pane.beginPortField(), QStringLiteral("1024"));
  type(pane.endPortField(), QStringLiteral("1100"));
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Start port not less than 1025!"));
  EXPECT_EQ(appConfig().getBeginPort(), storedBegin);

  // Zero means that no such run of ports was found, and the test is then skipped rather than
  // failed.
  const int begin = host::testing::freeLowRange(10);
  if (begin == 0) GTEST_SKIP() << "no ten free ports in a row";
  type(pane.beginPortField(), QString::number(begin));
  // Both ends count, so begin to begin + 9 is ten ports, the number of list entries expected
  // below.
  type(pane.endPortField(), QString::number(begin + 9));
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Port Set succeeded"));
  EXPECT_EQ(appConfig().getBeginPort(), std::to_string(begin));
  EXPECT_EQ(appConfig().getEndPort(), std::to_string(begin + 9));
  ASSERT_EQ(home().portForwardList().size(), 10u);
  EXPECT_EQ(home().portForwardList().front().port, std::to_string(begin));
}

// What a refused edit must leave as it was: every stored value of the pane, the engine's
// listeners and bindings, and the port-forward list.
struct PaneState {
  // Holds raw preference texts, with a marker for a key that is not stored, so writing an empty
  // value where there was none counts as a change.
  std::vector<std::string> stored;
  std::set<int> listening;
  // One entry for each listening port, with whether its session is bound. The set is walked in
  // ascending order, so equal states give equal vectors.
  std::vector<std::pair<int, bool>> bindings;
  std::string list;
  // Compares every member, so a field added here is checked after each case without further work.
  bool operator==(const PaneState&) const = default;
};

// Runs a table of edits that are refused or declined, and after each one compares the whole state
// and the field texts with those taken before the first. The bindings are made up front, so that a
// narrower range has something to free and the question about it appears.
TEST_F(SettingsPaneTest, EveryRefusedEditLeavesTheStoredValuesTheEngineAndThePortListAsTheyWere) {
  auto& pane = openGeneralPane();
  // A port of the range bound in the engine and the list alike, and one outside the range.
  const int first = std::stoi(appConfig().getBeginPort());
  const int outside = host::testing::freeLowRange(1);
  ASSERT_GT(outside, 0);
  auto& engine = ::engine::processEngine();
  const ::engine::Session line{"US00001", "us.s5.1", "US", "Texas", "sess", "21600", "127.0.0.1", 9, "1", "192.0.2.1"};
  // Each port is bound in the engine and in the list, because a refused range must disturb
  // neither. The remainder keeps the last part of the made-up address between 0 and 199: port
  // 30017 gives 17.
  for (int port : {first, outside}) {
    ASSERT_EQ(engine.setPortSession(port, line), "");
    home().portForwards().bind({1, std::to_string(port), "192.0.2." + std::to_string(port % 200), "1700000000",
                                "Austin", {}, {}, {}, {}});
  }
  // Reads everything afresh on each call, so its result can be compared with an earlier one.
  const auto state = [&] {
    PaneState now;
    for (const char* key : {"BeginPort", "EndPort", "Limit Country", "AdsAPIDomain", "BitAPIDomain"}) {
      now.stored.push_back(appConfig().preferences().textValue(key).value_or("(none)"));
    }
    now.listening = engine.state().listeningPorts.snapshot();
    for (int port : now.listening) {
      const auto session = engine.session(port);
      // A listening port without a session counts as unbound.
      now.bindings.emplace_back(port, session && session->isBound());
    }
    now.list = toJsonText(writeModelList(home().portForwardList()));
    return now;
  };
  // The fields of those values, which show the values in effect again after a refusal.
  const auto shown = [&] {
    // The port fields have to stay first and second: the loop below overwrites entries 0 and 1
    // with the texts a case expects to be kept.
    std::vector<std::string> texts;
    for (const QLineEdit* field : {pane.beginPortField(), pane.endPortField(), pane.limitCountryField(),
                                   pane.adsField(), pane.bitField()}) {
      texts.push_back(field->text().toStdString());
    }
    return texts;
  };
  // Returns the edit instead of running it, so the table can hold it. begin and end are captured
  // by copy because the parameters are gone by the time it runs.
  const auto range = [&](const QString& begin, const QString& end) {
    return [&, begin, end] {
      type(pane.beginPortField(), begin);
      type(pane.endPortField(), end);
      click(pane.usedButton());
    };
  };
  // For a range that passes the pane's own checks but would free bound ports: it answers the
  // question with Confirm, so that the refusal comes from the engine.
  const auto freeingRange = [&](int begin, int end) {
    return [&, begin, end] {
      // The second pair of parentheses runs the edit that range has just built.
      range(QString::number(begin), QString::number(end))();
      ASSERT_TRUE(waitFor([&] { return dialogButton("Confirm") != nullptr; }));
      click(dialogButton("Confirm"));
    };
  };
  // The edit asks first, and the user says no by the button or by a tap beside the question.
  const auto declined = [&](std::function<void()> edit, bool byButton) {
    // edit is captured by copy, since the wrapped function runs long after the parameter is gone.
    return [&, edit, byButton] {
      edit();
      ASSERT_TRUE(waitFor([&] { return dialogButton("Cancel") != nullptr; }));
      if (byButton) {
        click(dialogButton("Cancel"));
      } else {
        clickOutside();
      }
      EXPECT_EQ(dialogs().count(), 0);
    };
  };
  // Keeps its port occupied until the test ends, so the port is still taken when its case runs.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost, host::testing::freeLowPort()));
  const int heldPort = other.serverPort();
  const QString from = QString::number(first);
  struct Case {
    const char* what;
    std::function<void()> edit;
    const char* toast;  // nullptr: a question that the user declines
    // A range that fails its checks stays in the port fields beside its message.
    std::optional<std::pair<QString, QString>> kept = std::nullopt;
  };
  // Uses the message as the case's name too, and expects the typed pair to stay in the port
  // fields.
  const auto refused = [&](const QString& begin, const QString& end, const char* toast) {
    return Case{toast, range(begin, end), toast, std::pair{begin, end}};
  };
  // In the length case, 1025 to 1525 counts both ends and makes 501 ports, one more than allowed.
  // The range around the API port has that port in its middle, two ports either side. The range of
  // only the first port leaves the other bound port outside, which is what raises the question.
  const std::vector<Case> cases{
      refused({}, from, "Please enter begin port"),
      refused(from, {}, "Please enter end port"),
      refused("1024", "1100", "Start port not less than 1025!"),
      refused("1025", "1525", "The port range cannot exceed 500!"),
      refused("30049", "30000", "The end port number should not be less than the start port number, please re-enter"),
      // The user agrees to free the bound ports; the engine then refuses the range whole.
      {"a range holding the engine's API port", freeingRange(apiPort_ - 2, apiPort_ + 2),
       "The port you entered is occupied, please change another port to input!"},
      {"a range holding a port another program holds", freeingRange(heldPort, heldPort),
       "The port you entered is occupied, please change another port to input!"},
      {"a range that would free a bound port, cancelled", declined(range(from, from), true), nullptr},
      {"a range that would free a bound port, dismissed", declined(range(from, from), false), nullptr},
      {"a country code that names no country",
       [&] {
         // The first code is valid, so this also shows that a list with one bad entry is refused
         // whole and not saved in part.
         type(pane.limitCountryField(), QStringLiteral("US,ZZ"));
         click(pane.limitCountrySave());
       },
       "Save failed, please enter the country code correctly!"},
      {"an anti-detect browser address that is no web address",
       [&] {
         type(pane.adsField(), QStringLiteral("ftp://127.0.0.1:50325"));
         click(pane.adsSave());
       },
       "The domain name you entered is not in the correct format, please try again!"},
      {"a browser address on another machine, cancelled",
       declined(
           [&] {
             type(pane.bitField(), QStringLiteral("http://192.0.2.10:54345"));
             click(pane.bitSave());
           },
           true),
       nullptr},
  };
  // Taken after the ports are bound and before any edit; every case is held to this one state, so
  // a case must not rely on what an earlier one did.
  const PaneState before = state();
  const auto shownBefore = shown();
  // Keeps the message of the last case that had one; a declined question leaves it unchanged. The
  // comparison below is by text, so the two cases about an occupied port count as the same message
  // and the second waits for the first toast to go.
  const char* lastToast = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same toast still shown from the case before would pass for this one's.
    if (c.toast && lastToast && std::string_view(c.toast) == lastToast) {
      ASSERT_TRUE(waitFor([&] { return !overlay().toastShown().has_value(); }, 5000));
    }
    c.edit();
    if (c.toast) {
      // Stores the message for the next round and checks it in the same step.
      EXPECT_TRUE(toastShown(lastToast = c.toast));
    }
    EXPECT_EQ(state(), before);
    // Starts from the texts in effect. Only a range that fails the pane's own checks replaces the
    // first two; after a refusal by the engine or a declined question the fields must be back at
    // the old values.
    auto expected = shownBefore;
    if (c.kept) {
      expected[0] = c.kept->first.toStdString();
      expected[1] = c.kept->second.toStdString();
    }
    EXPECT_EQ(shown(), expected);
  }
}

TEST_F(SettingsPaneTest, TheFormatListOpensFromItsFieldAndAPickIsStoredAtOnce) {
  auto& pane = openGeneralPane();
  // Opens another pop-up first, so that the list has something to close.
  home().showPersonalCenterView();
  ASSERT_TRUE(home().showPersonalCenter());
  click(pane.formatField()->edit());
  EXPECT_TRUE(home().settingViewModel.isShowFormatView());
  EXPECT_FALSE(home().showPersonalCenter()) << "the field's list closes the rest of the pop-up family";
  ASSERT_TRUE(pane.formatList()->isVisible());
  home().showImportantNotice.set(false);
  shot("settings-format-list");

  QListView* list = pane.formatList()->listView();
  // visualRect is in viewport coordinates, and an item view takes its mouse input through the
  // viewport, so the click below goes there rather than to the list.
  const QRect row = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  EXPECT_FALSE(home().settingViewModel.isShowFormatView());
  EXPECT_FALSE(pane.formatList()->isVisible());
  // The stored number is one above the row: row 1, the second in the list, is stored as 2.
  EXPECT_EQ(appConfig().getStaticDirectConnectionFormat(), 2);
  EXPECT_EQ(pane.formatField()->edit()->text(), QStringLiteral("username:password:hostname:port"));
}

// Takes one field through the three outcomes for an address: asked and cancelled, asked and
// confirmed, and refused without a question. The other browser's field then shows an address on
// this machine being saved at once.
TEST_F(SettingsPaneTest, ABrowserAddressOnAnotherMachineIsSavedOnlyOnceTheUserConfirms) {
  auto& pane = openGeneralPane();
  type(pane.adsField(), QStringLiteral("http://192.0.2.10:50325"));
  click(pane.adsSave());
  ASSERT_EQ(dialogs().count(), 1) << "a warning first";
  // Nothing may be stored while the question is still open.
  EXPECT_EQ(appConfig().getAdsApiDomain(), "");
  shot("settings-remote-browser-address");
  click(dialogButton("Cancel"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(appConfig().getAdsApiDomain(), "");
  EXPECT_EQ(pane.adsField()->text(), QString()) << "the field shows the address in effect";

  // Typed again because Cancel put the field back to the stored address, which was empty.
  type(pane.adsField(), QStringLiteral("http://192.0.2.10:50325"));
  click(pane.adsSave());
  click(dialogButton("Confirm"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(appConfig().getAdsApiDomain(), "http://192.0.2.10:50325");

  // The scheme is wrong, so the edit ends with a toast instead of a question, and the address
  // confirmed above must survive it.
  type(pane.adsField(), QStringLiteral("ftp://127.0.0.1:50325"));
  click(pane.adsSave());
  EXPECT_TRUE(toastShown("The domain name you entered is not in the correct format, please try again!"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(appConfig().getAdsApiDomain(), "http://192.0.2.10:50325") << "a refused address stores nothing";

  type(pane.bitField(), QStringLiteral("http://127.0.0.1:54399"));
  click(pane.bitSave());
  EXPECT_EQ(dialogs().count(), 0) << "this machine: no warning";
  EXPECT_EQ(appConfig().getBitApiDomain(), "http://127.0.0.1:54399");
}

TEST_F(SettingsPaneTest, TheAdsPowerKeyIsKeptWithTheSecretsShownMaskedAndRemovedWhenEmptied) {
  auto& pane = openGeneralPane();
  EXPECT_EQ(pane.adsKeyField()->echoMode(), QLineEdit::Password);
  // The spaces around the key are dropped on saving, and the field then shows the trimmed text.
  type(pane.adsKeyField(), QStringLiteral("  key-7f3a  "));
  click(pane.adsKeySave());
  EXPECT_TRUE(toastShown("save succeeded"));
  EXPECT_EQ(appConfig().getAdsApiKey(), "key-7f3a");
  // text() returns the real content even though the field displays it masked.
  EXPECT_EQ(pane.adsKeyField()->text(), QStringLiteral("key-7f3a"));

  // There is no separate way to remove the key here; saving the empty field does it.
  type(pane.adsKeyField(), QString());
  click(pane.adsKeySave());
  EXPECT_EQ(appConfig().getAdsApiKey(), "");
}

TEST_F(SettingsPaneTest, TheLaunchToggleShowsTheStateReadBackAndThePaneButtonsSwitchPanes) {
  auto& pane = openGeneralPane();
  auto& settings = home().settingViewModel;
  // The starting state is read rather than assumed, so the test works from either one, and the
  // second click puts it back.
  const bool before = settings.isLaunchAtStartup();
  click(pane.launchToggle());
  EXPECT_NE(settings.isLaunchAtStartup(), before);
  // Only the start of the name is compared, because its ending depends on whether the pointer is
  // over the switch. The two prefixes differ right after "launch_", so one cannot pass for the
  // other.
  EXPECT_TRUE(pane.launchToggle()->image().startsWith(before ? "images/launch_unselect" : "images/launch_select"));
  click(pane.launchToggle());
  EXPECT_EQ(settings.isLaunchAtStartup(), before);

  auto* screen = qobject_cast<HomeSettingsView*>(page().modePanel());
  ASSERT_NE(screen, nullptr);
  HomeSettingsLeftView* left = screen->leftView();
  // The shown pane's button shows its side icon, the other one hides it.
  const auto iconsShown = [left] {
    return std::vector<bool>{left->paneIcon(0)->isVisible(), left->paneIcon(1)->isVisible()};
  };
  EXPECT_EQ(iconsShown(), (std::vector<bool>{true, false}));
  EXPECT_FALSE(left->paneIcon(0)->pixmap().isNull());
  // geometry is relative to the parent, here the button, so 0 means its left edge.
  EXPECT_EQ(left->paneIcon(0)->geometry().left(), 0) << "at the button's edge";
  // Used is not pressed, so this text stays in the field and never reaches the stored range.
  pane.beginPortField()->setText(QStringLiteral("31000"));
  click(screen->leftView()->paneButton(1));
  EXPECT_EQ(settings.settingPageIndex(), 1);
  EXPECT_EQ(iconsShown(), (std::vector<bool>{false, true}));
  shot("settings-detection-pane");
  // The pane is deleted during the click itself, so no event loop turn is needed before this
  // check, and the pane reference must not be used from here on.
  EXPECT_EQ(page().modePanel()->findChild<HomeSettingRightView*>(), nullptr) << "the hidden pane is removed";
  click(screen->leftView()->paneButton(0));
  auto* rebuilt = page().modePanel()->findChild<HomeSettingRightView*>();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->beginPortField()->text().toStdString(), appConfig().getBeginPort())
      << "an edit never applied ends with the pane";
}

// A class of its own for the parameter, so that the tests above run once and not once for each
// language.
class SettingsPaneLocalesTest : public SettingsPaneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettingsPaneLocalesTest, TheGeneralPaneShowsEveryTextWhole) {
  // Stored before the pane is opened, because opening it also starts the program.
  storeLanguage(GetParam());
  auto& pane = openGeneralPane();
  EXPECT_EQ(pane.beginPortField()->text().toStdString(), appConfig().getBeginPort());
  shot("settings-general");
  // The pane scrolls, so a second picture is taken from the bottom to cover what the first may
  // leave out.
  pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
  shot("settings-general-end");
}

// Each value makes a separate run of the test, four in all.
INSTANTIATE_TEST_SUITE_P(Locales, SettingsPaneLocalesTest, ::testing::Values("en", "zh-tw", "th", "ru"));

}  // namespace
}  // namespace app
