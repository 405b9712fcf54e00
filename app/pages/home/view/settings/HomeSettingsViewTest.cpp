// The Settings mode's general pane as a user meets it, against the sandbox and the in-process
// engine.
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "pages/home/view/HomeWindowFixture.h"
#include "pages/home/view/ispProxy/HomeSearchView.h"
#include "pages/home/view/ispProxy/SearchDropDownField.h"
#include "pages/home/view/settings/HomeSettingRightView.h"
#include "pages/home/view/settings/HomeSettingsView.h"

namespace app {
namespace {

using testing::waitFor;

class SettingsPaneTest : public testing::HomeWindowFixture {
 protected:
  HomeSettingRightView& openGeneralPane() {
    storeSignIn();
    start();
    home().showImportantNotice.set(false);
    click(topBar().tab(3));
    QApplication::processEvents();
    auto* pane = page().modePanel()->findChild<HomeSettingRightView*>();
    EXPECT_NE(pane, nullptr);
    return *pane;
  }

  static void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
  }

  QPushButton* dialogButton(const std::string& key) {
    for (auto* button : dialogs().findChildren<QPushButton*>()) {
      if (button->isVisible() && button->text().toStdString() == tr(key)) return button;
    }
    return nullptr;
  }
};

TEST_F(SettingsPaneTest, AnInvalidEditIsRefusedInPlaceAndNeverBecomesTheLimit) {
  auto& pane = openGeneralPane();
  struct Case {
    const char* what;
    QLineEdit* field;
    const char* typed;
    const char* shown;
  };
  for (const Case& c : {Case{"a sixth digit", pane.beginPortField(), "123456", "12345"},
                        Case{"a letter", pane.endPortField(), "3a1", "31"},
                        Case{"above the highest port", pane.beginPortField(), "70000", "7000"},
                        Case{"a third digit", pane.freezeField(), "489", "48"},
                        Case{"a letter in the hours", pane.freezeField(), "4a", "4"}}) {
    SCOPED_TRACE(c.what);
    type(c.field, QString::fromLatin1(c.typed));
    EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown));
  }
  EXPECT_EQ(home().settingViewModel.beginPortController(), "7000") << "the view model holds what the field shows";

  // A paste that holds anything but digits is refused as a whole.
  type(pane.endPortField(), QStringLiteral("300"));
  QApplication::clipboard()->setText(QStringLiteral("12-4"));
  QTest::keyClick(pane.endPortField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.endPortField()->text(), QStringLiteral("300"));
  QApplication::clipboard()->setText(QStringLiteral("49"));
  QTest::keyClick(pane.endPortField(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(pane.endPortField()->text(), QStringLiteral("30049"));

  // Emptied fields stay empty, and Used says which one is missing.
  pane.beginPortField()->clear();
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Please enter begin port"));
}

TEST_F(SettingsPaneTest, UsedStoresAValidRangeAndPublishesItsPortsWhileARefusedOneStoresNothing) {
  auto& pane = openGeneralPane();
  const std::string storedBegin = appConfig().getBeginPort();
  type(pane.beginPortField(), QStringLiteral("1024"));
  type(pane.endPortField(), QStringLiteral("1100"));
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Start port not less than 1025!"));
  EXPECT_EQ(appConfig().getBeginPort(), storedBegin);

  const int begin = host::testing::freeLowRange(10);
  if (begin == 0) GTEST_SKIP() << "no ten free ports in a row";
  type(pane.beginPortField(), QString::number(begin));
  type(pane.endPortField(), QString::number(begin + 9));
  click(pane.usedButton());
  EXPECT_TRUE(toastShown("Port Set succeeded"));
  EXPECT_EQ(appConfig().getBeginPort(), std::to_string(begin));
  EXPECT_EQ(appConfig().getEndPort(), std::to_string(begin + 9));
  ASSERT_EQ(home().portForwardList().size(), 10u);
  EXPECT_EQ(home().portForwardList().front().port, std::to_string(begin));
}

TEST_F(SettingsPaneTest, TheFormatListOpensFromItsFieldAndAPickIsStoredAtOnce) {
  auto& pane = openGeneralPane();
  home().showPersonalCenterView();
  ASSERT_TRUE(home().showPersonalCenter());
  click(pane.formatField()->edit());
  EXPECT_TRUE(home().settingViewModel.isShowFormatView());
  EXPECT_FALSE(home().showPersonalCenter()) << "the field's list closes the rest of the pop-up family";
  ASSERT_TRUE(pane.formatList()->isVisible());
  home().showImportantNotice.set(false);
  shot("settings-format-list");

  QListView* list = pane.formatList()->listView();
  const QRect row = list->visualRect(list->model()->index(1, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  EXPECT_FALSE(home().settingViewModel.isShowFormatView());
  EXPECT_FALSE(pane.formatList()->isVisible());
  EXPECT_EQ(appConfig().getStaticDirectConnectionFormat(), 2);
  EXPECT_EQ(pane.formatField()->edit()->text(), QStringLiteral("username:password:hostname:port"));
}

TEST_F(SettingsPaneTest, ABrowserAddressOnAnotherMachineIsSavedOnlyOnceTheUserConfirms) {
  auto& pane = openGeneralPane();
  type(pane.adsField(), QStringLiteral("http://192.0.2.10:50325"));
  click(pane.adsSave());
  ASSERT_EQ(dialogs().count(), 1) << "a warning first";
  EXPECT_EQ(appConfig().getAdsApiDomain(), "");
  shot("settings-remote-browser-address");
  click(dialogButton("Cancel"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(appConfig().getAdsApiDomain(), "");

  click(pane.adsSave());
  click(dialogButton("Confirm"));
  EXPECT_EQ(dialogs().count(), 0);
  EXPECT_EQ(appConfig().getAdsApiDomain(), "http://192.0.2.10:50325");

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
  type(pane.adsKeyField(), QStringLiteral("  key-7f3a  "));
  click(pane.adsKeySave());
  EXPECT_TRUE(toastShown("save succeeded"));
  EXPECT_EQ(appConfig().getAdsApiKey(), "key-7f3a");
  EXPECT_EQ(pane.adsKeyField()->text(), QStringLiteral("key-7f3a"));

  type(pane.adsKeyField(), QString());
  click(pane.adsKeySave());
  EXPECT_EQ(appConfig().getAdsApiKey(), "");
}

TEST_F(SettingsPaneTest, TheLaunchToggleShowsTheStateReadBackAndThePaneButtonsSwitchPanes) {
  auto& pane = openGeneralPane();
  auto& settings = home().settingViewModel;
  const bool before = settings.isLaunchAtStartup();
  click(pane.launchToggle());
  EXPECT_NE(settings.isLaunchAtStartup(), before);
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
  EXPECT_EQ(left->paneIcon(0)->geometry().left(), 0) << "at the button's edge";
  pane.beginPortField()->setText(QStringLiteral("31000"));
  click(screen->leftView()->paneButton(1));
  EXPECT_EQ(settings.settingPageIndex(), 1);
  EXPECT_EQ(iconsShown(), (std::vector<bool>{false, true}));
  shot("settings-detection-pane");
  EXPECT_EQ(page().modePanel()->findChild<HomeSettingRightView*>(), nullptr) << "the hidden pane is removed";
  click(screen->leftView()->paneButton(0));
  auto* rebuilt = page().modePanel()->findChild<HomeSettingRightView*>();
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->beginPortField()->text(), QStringLiteral("31000")) << "an unsaved edit survives";
}

class SettingsPaneLocalesTest : public SettingsPaneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SettingsPaneLocalesTest, TheGeneralPaneShowsEveryTextWhole) {
  storeLanguage(GetParam());
  auto& pane = openGeneralPane();
  EXPECT_EQ(pane.beginPortField()->text().toStdString(), appConfig().getBeginPort());
  shot("settings-general");
  pane.verticalScrollBar()->setValue(pane.verticalScrollBar()->maximum());
  shot("settings-general-end");
}

INSTANTIATE_TEST_SUITE_P(Locales, SettingsPaneLocalesTest, ::testing::Values("en", "zh-tw", "th", "ru"));

}  // namespace
}  // namespace app
