// The settings view model through the home controller that owns it, against the sandbox
// service, a recording engine channel and a scripted engine API.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TranslationMgr.h"
#include "pages/home/controller/HomeControllerFixture.h"
#include "utils/LaunchAtLogin.h"
#include "utils/store/FileStoreKeys.h"

namespace app {
namespace {

using testing::borrowed;
using testing::waitFor;

// Only the code is filled in. That is enough here, since these tests tell countries apart by code
// alone.
CountryModel country(const std::string& code) {
  CountryModel model;
  model.code = code;
  return model;
}

// Keeps the list's order, so comparing the result with portRange also checks that the ports come
// out ascending and without gaps.
std::vector<std::string> portsOf(const std::vector<PortForwardModel>& list) {
  std::vector<std::string> ports;
  for (const auto& entry : list) ports.push_back(entry.port);
  return ports;
}

// Both ends are included and a first above last gives an empty list. The ports are plain decimals,
// so a range typed as "031000" still has to match "31000".
std::vector<std::string> portRange(int first, int last) {
  std::vector<std::string> ports;
  for (int port = first; port <= last; ++port) ports.push_back(std::to_string(port));
  return ports;
}

// isSelected is not set here, so a mark that a test finds was put there by the view model.
SettingLanguageModel language(const std::string& code, const std::string& name) {
  SettingLanguageModel model;
  model.code = code;
  model.name = name;
  return model;
}

// Each test starts with the English locale, a loaded port-forward list and an engine channel that
// accepts a port range. Tests that need another engine answer overwrite the "SetPortRange" entry
// before they call used().
class HomeSettingViewModelTest : public testing::HomeControllerFixture {
 protected:
  // The order matters: the translations and the request UI are in the registry before the settings
  // are initialised, and initializeSettings() stores the default range before load() builds the
  // port-forward list from it.
  HomeSettingViewModelTest() {
    std::string error;
    auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
    EXPECT_TRUE(loaded) << error;
    // A failed load is reported by the expectation above, and an empty table takes its place so
    // that the empty optional is not dereferenced.
    translations_ = std::make_shared<TranslationMgr>(loaded ? std::move(*loaded) : TranslationMgr({}));
    translations_->setCurrentLocale("en");
    // Installed after the switch to "en", so localeChanges_ starts at 0 and counts only the
    // switches a test causes.
    translations_->setLocaleChangedHandler([this](const auto&) { ++localeChanges_; });
    registry_.put<TranslationMgr>(translations_);
    registry_.put<RequestUi>(borrowed<RequestUi>(ui_));
    // "0" is the answer on which the view model reports success. The tests below also use "2" for
    // occupied ports, "-2" for an engine that does not run yet and "error" for a failed call.
    channel_.answers[QStringLiteral("SetPortRange")] = QStringLiteral("0");
    controller().settingViewModel.initializeSettings();
    controller().portForwards().load();
  }

  HomeSettingViewModel& settings() { return controller().settingViewModel; }
  PreferencesStore& preferences() { return sandbox_.stores_->preferences(); }

  // "Used" with these texts (confirmed: the user agreed to free bound ports outside them); the
  // list it hands back, when it does.
  std::optional<std::vector<PortForwardModel>> used(const std::string& begin, const std::string& end,
                                                    bool confirmed = false) {
    // portUpdateUsed() takes no range; it reads these two fields, so they have to be set first, as
    // typing would do.
    settings().beginPortController.set(begin);
    settings().endPortController.set(end);
    std::optional<std::vector<PortForwardModel>> result;
    // Both counts are taken before the call, so that the wait below can tell this call's engine
    // request and toast from earlier ones.
    const int asked = channel_.count("SetPortRange");
    const auto toasts = toaster_.events.size();
    // The callback writes into this function's local result, which is why the helper waits for the
    // engine's toast before it returns.
    settings().portUpdateUsed([&](const auto& list) { result = list; }, confirmed);
    // A range refused here never reaches the engine; the engine's answer always says how it went.
    if (channel_.count("SetPortRange") > asked) waitFor([&] { return toaster_.events.size() > toasts; });
    // Still empty when the callback did not run: the range was refused, or it would free bound
    // ports and confirmed was false.
    return result;
  }

  void bindPort(const std::string& port, const std::string& ip) {
    // Goes straight to the port-forward book, without the settings view model, so the binding adds
    // no "SetPortRange" call to the counts the tests check.
    controller().portForwards().bind({1, port, ip, "1700000000", "Austin", line(ip), {}, {}, {}});
  }

  // Events read "kind:text". With none recorded the result is "", which lets a table case expect
  // silence.
  std::string lastToast() const { return toaster_.events.empty() ? "" : toaster_.events.back(); }

  // Shared with the registry, so a test reads the very object in which the view model switches the
  // locale.
  std::shared_ptr<TranslationMgr> translations_;
  int localeChanges_ = 0;
};

// Several cases break more than one rule and so fix the order of the checks: with both fields
// empty the begin port is named, and 70000 to 30000 gets the message about port values, not the
// one about the order. 1025 to 1525 is 501 ports, one more than kMostPorts.
TEST_F(HomeSettingViewModelTest, UsedValidatesInOrderAndStoresNothingOnARefusal) {
  const struct {
    std::string begin, end, toast;
  } cases[] = {
      {"", "30049", "info:Please enter begin port"},
      {"30000", "", "info:Please enter end port"},
      {"", "", "info:Please enter begin port"},
      {"1024", "1100", "info:Start port not less than 1025!"},
      {"1025", "1525", "info:The port range cannot exceed 500!"},
      {"30049", "30000", "info:The end port number should not be less than the start port number, please re-enter"},
      {"65530", "65540", "info:[Ps: The range of port values is 1025-65535]"},
      {"70000", "70004", "info:[Ps: The range of port values is 1025-65535]"},
      {"70000", "30000", "info:[Ps: The range of port values is 1025-65535]"},
      {"99999", "99999", "info:[Ps: The range of port values is 1025-65535]"},
      {"3x000", "30049", "info:[Ps: The range of port values is 1025-65535]"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(used(c.begin, c.end).has_value()) << c.begin << "-" << c.end;
    EXPECT_EQ(lastToast(), c.toast) << c.begin << "-" << c.end;
    EXPECT_EQ(config().getBeginPort(), "30000");
    EXPECT_EQ(config().getEndPort(), "30049");
    // The default range is still in place: 30049 - 30000 + 1 = 50 entries.
    EXPECT_EQ(controller().portForwardList().size(), 50u);
    // The fields keep what the user typed, for the message to be about.
    EXPECT_EQ(settings().beginPortController(), c.begin);
    EXPECT_EQ(settings().endPortController(), c.end);
    EXPECT_EQ(settings().beginPortInEffect(), "30000");
    EXPECT_EQ(settings().endPortInEffect(), "30049");
  }
  // These checks all run before the engine is asked, so none of the refused ranges reached it.
  EXPECT_EQ(channel_.count("SetPortRange"), 0);
}

// 1025 to 1524 and 65036 to 65535 are both exactly 500 ports, the largest range allowed, at the
// two ends of the permitted values. "031000" shows that the text is stored as typed while the
// engine and the list work with the number 31000.
TEST_F(HomeSettingViewModelTest, UsedStoresTheRangeAsTypedAndMovesTheEngineToIt) {
  const struct {
    std::string begin, end;
    int first, last;
  } cases[] = {
      {"31000", "31009", 31000, 31009},
      {"40000", "40000", 40000, 40000},
      {"1025", "1524", 1025, 1524},
      {"65036", "65535", 65036, 65535},
      {"031000", "31001", 31000, 31001},
  };
  for (const auto& c : cases) {
    const auto list = used(c.begin, c.end);
    ASSERT_TRUE(list.has_value()) << c.begin;
    EXPECT_EQ(lastToast(), "success:Port Set succeeded");
    EXPECT_EQ(config().getBeginPort(), c.begin);
    EXPECT_EQ(config().getEndPort(), c.end);
    EXPECT_EQ(portsOf(*list), portRange(c.first, c.last));
    EXPECT_EQ(portsOf(controller().portForwardList()), portRange(c.first, c.last));
    // The engine is told the first port and a count, not the last port: 31000 to 31009 goes out as
    // startPort "31000" and portNum "10".
    const MethodCall& call = channel_.calls.back();
    EXPECT_EQ(call.method, "SetPortRange");
    EXPECT_EQ(call.arguments.value("startPort"), QString::number(c.first));
    EXPECT_EQ(call.arguments.value("portNum"), QString::number(c.last - c.first + 1));
  }
  // The stored list is the shown one: the next run starts from it.
  ASSERT_TRUE(controller().portForwards().load() == std::nullopt);
  // The last table case ran from 031000 to 31001, so the reloaded list holds two ports.
  EXPECT_EQ(portsOf(controller().portForwardList()), portRange(31000, 31001));
}

TEST_F(HomeSettingViewModelTest, ANewRangeKeepsBindingsInsideItAndFreesThoseOutsideOnceTheUserAgrees) {
  bindPort("30005", "203.0.113.5");
  // 30005 is the first port of the new range and both ends count as inside, so no confirmation is
  // needed.
  auto list = used("30005", "30014");
  ASSERT_TRUE(list);
  EXPECT_EQ(portsOf(*list), portRange(30005, 30014));
  EXPECT_EQ(list->front().bindIP.value_or(""), "203.0.113.5");

  // Moving away from 30005 asks first, naming how many bound ports it frees; nothing changes yet.
  settings().beginPortController.set("31000");
  settings().endPortController.set("31009");
  // The count works on the text in the fields, before anything is stored: 30005 is bound and lies
  // below 31000.
  EXPECT_EQ(settings().boundPortsOutsideFields(), 1);
  // Called without a callback or confirmation. The question comes back as the return value, and
  // the engine is not asked until a second call passes confirmedFrees.
  EXPECT_EQ(settings().portUpdateUsed(), HomeSettingViewModel::PortRangeSave::needsConfirmation);
  EXPECT_EQ(config().getBeginPort(), "30005");
  // The one call is the earlier move to 30005-30014.
  EXPECT_EQ(channel_.count("SetPortRange"), 1);
  EXPECT_TRUE(controller().portForwards().entry("30005"));

  list = used("31000", "31009", true);
  ASSERT_TRUE(list);
  EXPECT_EQ(portsOf(*list), portRange(31000, 31009)) << "the engine freed 30005 with the old range";
  EXPECT_FALSE(controller().portForwards().entry("30005"));
}

// A failed engine call is not a refusal: the range is stored and the callback runs, but the toast
// asks for a restart. An answer that reports occupied ports stores nothing.
TEST_F(HomeSettingViewModelTest, WhenTheEngineCannotTakeTheRangeTheScreenSaysARestartIsNeeded) {
  bindPort("30005", "203.0.113.5");
  channel_.answers[QStringLiteral("SetPortRange")] = QStringLiteral("error");
  const auto list = used("31000", "31009", true);
  ASSERT_TRUE(list);
  EXPECT_EQ(lastToast(), std::string("plain:") + HomeSettingViewModel::kRestartForPortRange);
  // The engine still relays 30005: the list keeps it until it is freed.
  std::vector<std::string> expected{"30005"};
  // The result is eleven entries, the kept 30005 followed by the ten new ports, still in ascending
  // order.
  for (const auto& port : portRange(31000, 31009)) expected.push_back(port);
  EXPECT_EQ(portsOf(*list), expected);
  EXPECT_EQ(config().getBeginPort(), "31000");
}

TEST_F(HomeSettingViewModelTest, ARangeWithPortsAnotherProgramHoldsIsRefusedAndChangesNothing) {
  bindPort("30005", "203.0.113.5");
  const auto before = controller().portForwardList();
  channel_.answers[QStringLiteral("SetPortRange")] = QStringLiteral("2");
  // 30005 lies inside 30000-30059, so the call gets past the question about freed ports and the
  // refusal comes from the engine's answer.
  EXPECT_FALSE(used("30000", "30059"));
  EXPECT_EQ(lastToast(), "plain:The port you entered is occupied, please change another port to input!");
  EXPECT_EQ(config().getBeginPort(), "30000");
  EXPECT_EQ(config().getEndPort(), "30049");
  // After the engine's refusal the field goes back from 30059 to 30049, whereas a range that fails
  // the view model's own checks stays as typed.
  EXPECT_EQ(settings().endPortController(), "30049") << "the field shows the range in effect";
  EXPECT_EQ(portsOf(controller().portForwardList()), portsOf(before));
  EXPECT_EQ(controller().portForwards().entry("30005")->bindIP.value_or(""), "203.0.113.5");
  // "-2" counts as accepted: with no engine running yet there is nothing to move, so the range is
  // simply stored. The confirmation is needed because 30005 is bound outside 31000-31009.
  channel_.answers[QStringLiteral("SetPortRange")] = QStringLiteral("-2");
  ASSERT_TRUE(used("31000", "31009", true));
  EXPECT_EQ(lastToast(), "success:Port Set succeeded") << "before the engine's start the range waits for it";
}

// Codes are put in upper case and repeats dropped, so "us,ca,us" becomes "US,CA", and "ca" in the
// country list matches as well. A space, an empty item or a code outside the list refuses the
// whole text, while an empty text is stored and lifts the limit.
TEST_F(HomeSettingViewModelTest, CountryLimitIsNormalisedValidatedStoredAndApplied) {
  const std::vector<CountryModel> countries{country("US"), country("ca"), country("GB")};
  const struct {
    std::string typed;
    std::optional<std::string> stored;  // nullopt: refused, nothing stored
  } cases[] = {
      {"us,ca,us", "US,CA"}, {"gb", "GB"},         {"us, ca", std::nullopt}, {"us,", std::nullopt},
      {",us", std::nullopt}, {"xx", std::nullopt}, {"ALL", std::nullopt},    {"", ""},
  };
  for (const auto& c : cases) {
    // Without this, a limit left by the previous case could pass for one stored by a refused case,
    // and the field would fall back to that limit instead of "".
    preferences().remove("Limit Country");
    settings().limitCountryController.set(c.typed);
    settings().limitCountryUsed(countries);
    if (c.stored) {
      EXPECT_EQ(preferences().textValue("Limit Country"), c.stored) << c.typed;
      EXPECT_EQ(settings().limitCountryController(), *c.stored);
      EXPECT_EQ(lastToast(), "success:Limit Country save succeeded");
    } else {
      EXPECT_FALSE(preferences().textValue("Limit Country")) << c.typed;
      EXPECT_EQ(settings().limitCountryController(), "") << "the field shows the limit in effect: none";
      EXPECT_EQ(lastToast(), "plain:Save failed, please enter the country code correctly!");
    }
  }

  auto& search = controller().searchViewModel;
  search.setAllCountryModels({country("GB"), country("US"), country("CA"), country("FR")});
  settings().limitCountryController.set("ca,us");
  // The full list is passed, not the limited countryModels(); otherwise a limit in force would
  // narrow the codes that the next one may use.
  settings().limitCountryUsed(search.allCountryModels());
  std::vector<std::string> offered;
  for (const auto& c : search.countryModels()) offered.push_back(c.code);
  // The offered countries come out as CA, US although the loaded list has US before CA, and GB and
  // FR are gone.
  EXPECT_EQ(offered, (std::vector<std::string>{"CA", "US"}));
}

// The hours are checked as a number but sent as text, so "05" reaches the service unchanged. 49 is
// refused with a message; text that is empty or not a number is dropped silently.
TEST_F(HomeSettingViewModelTest, FreezeTimeSendsTheHoursAsTypedWithinZeroToFortyEight) {
  storeSignIn();
  const struct {
    std::string typed;
    bool sent;
    std::string toast;
  } cases[] = {
      {"0", true, "success:Freeze time save succeeded"},
      {"48", true, "success:Freeze time save succeeded"},
      {"05", true, "success:Freeze time save succeeded"},
      {"49", false, "info:0-48Hour"},
      {"4a", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the wait below sees only a new toast and a silent case really
    // ends with "".
    toaster_.events.clear();
    const auto before = sandbox_.recordsOf("/v2/user/set_frozen").size();
    settings().freezeTimeController.set(c.typed);
    settings().setFreezeTime();
    if (c.sent) {
      ASSERT_TRUE(waitFor([&] { return !toaster_.events.empty(); })) << c.typed;
    }
    const auto records = sandbox_.recordsOf("/v2/user/set_frozen");
    ASSERT_EQ(records.size(), before + (c.sent ? 1 : 0)) << c.typed;
    if (c.sent) {
      EXPECT_EQ(records.back().formValue("hour"), c.typed);
    }
    EXPECT_EQ(lastToast(), c.toast) << c.typed;
  }

  // A refusal by the service shows up in two places: the view model's own "Save failed" in
  // toaster_ and the service's message in ui_. Each is waited for separately, so their order does
  // not matter.
  sandbox::ScriptedReply refusal;
  refusal.code = 1;
  refusal.msg = "Busy";
  sandbox_.api().script("/v2/user/set_frozen", refusal);
  settings().freezeTimeController.set("12");
  settings().setFreezeTime();
  ASSERT_TRUE(waitFor([&] { return toaster_.has("plain:Save failed"); }));
  EXPECT_TRUE(waitFor([&] { return std::count(ui_.events.begin(), ui_.events.end(), "toast:Busy") == 1; }));
}

// "x y" is dropped because of its space, so the remaining rows are 0 "en", 1 "zh-tw" and 2 "th".
// The indexes given to pickLanguage() refer to this filtered list.
TEST_F(HomeSettingViewModelTest, PickingALanguageSwitchesOnceStoresItAndRetranslatesTheStaticType) {
  settings().setLanguageList({language("en", "English"), language("zh-tw", "繁體中文"), language("x y", "Broken"),
                              language("th", "ไทย")});
  ASSERT_EQ(settings().languageList().size(), 3u) << "a code that is not one is left out";
  auto& search = controller().searchViewModel;
  // Index 2 is the type whose label is looked up under the key used below. The switch has to
  // rebuild both the shown and the stored text from the index, since the old text is in the old
  // language.
  search.staticIpTypeIndex = 2;

  settings().pickLanguage(1);

  EXPECT_EQ(localeChanges_, 1);
  EXPECT_EQ(translations_->currentLocale(), "zh-tw");
  EXPECT_EQ(config().getLanguageModel()->code, "zh-tw");
  EXPECT_EQ(translations_->tr("Language"), "語言") << "the dialog's title follows at once";
  const std::vector<bool> marks{settings().languageList()[0].isSelected, settings().languageList()[1].isSelected,
                                settings().languageList()[2].isSelected};
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
  // Looked up while the locale is "zh-tw" and kept as a string, so it can later show that the
  // switch to "th" left the stored text alone.
  const std::string dualIsp = translations_->tr("双ISP");
  EXPECT_EQ(search.staticIpTypeController(), dualIsp);
  EXPECT_EQ(fileStore_.text(filekeys::kStaticIpType), dualIsp);

  // With no type chosen yet, no static-IP text changes.
  search.staticIpTypeIndex = 0;
  search.staticIpTypeController.set("kept");
  settings().pickLanguage(2);
  EXPECT_EQ(localeChanges_, 2);
  EXPECT_EQ(search.staticIpTypeController(), "kept");
  EXPECT_EQ(fileStore_.text(filekeys::kStaticIpType), dualIsp);

  // A code the service should never send reaches neither the locale nor the headers.
  settings().selectLanguage(language("../en", "Bad"));
  // selectLanguage() is called directly here, past the filter of setLanguageList(), so it has to
  // check the code itself. "../en" fails on the dots and the slash, and "th" stays in force.
  EXPECT_EQ(localeChanges_, 2);
  EXPECT_EQ(config().getLanguageModel()->code, "th");
}

// The mark comes from the saved code, compared when the list arrives, so saving has to come before
// setLanguageList() here.
TEST_F(HomeSettingViewModelTest, TheSavedLanguageIsMarkedWhenTheListArrives) {
  config().saveLanguageModel(language("th", "ไทย"));
  settings().setLanguageList({language("en", "English"), language("th", "ไทย")});
  EXPECT_FALSE(settings().languageList()[0].isSelected);
  EXPECT_TRUE(settings().languageList()[1].isSelected);
}

// The good list ends at exactly ten characters and the bad one has eleven. "en\n" matters because
// the code goes into a request header, where a line break must not get in, and a pattern ending in
// "$" can let a final newline through.
TEST(LanguageCode, OnlyLettersDashesAndUnderscoresTwoToTen) {
  for (const char* good : {"en", "zh-tw", "zh_TW", "abcdefghij"}) EXPECT_TRUE(HomeSettingViewModel::isUsableLanguageCode(good)) << good;
  for (const char* bad : {"", "e", "abcdefghijk", "en ", "zh/tw", "../x", "en\n", "日本", "e1"}) {
    EXPECT_FALSE(HomeSettingViewModel::isUsableLanguageCode(bad)) << bad;
  }
}

TEST_F(HomeSettingViewModelTest, LaunchAtLoginWritesAndRemovesTheAutostartFile) {
  // The autostart directory is placed under the sandbox's home, so the test does not touch the
  // real user's login entries.
  const QString autostart = sandbox_.home_.path() + "/xdg/autostart";
  auto launch = std::make_shared<LaunchAtLogin>();
  launch->setup("Quenby S5 Proxy", "/opt/quenby/Quenby S5 Proxy", {}, autostart);
  registry_.put<LaunchAtLogin>(launch);
  // The expected file name is the application name in lower case, with dashes for spaces and
  // ".desktop" added.
  const QString file = autostart + "/quenby-s5-proxy.desktop";

  // Set beforehand so that the test can see the toggle clear it.
  settings().isLaunchHover.set(true);
  settings().toggleLaunchAtStartup();
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(settings().isLaunchAtStartup());
  EXPECT_FALSE(settings().isLaunchHover());

  settings().toggleLaunchAtStartup();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(settings().isLaunchAtStartup());

  // A directory that cannot be made: the toggle shows what the platform reads back.
  QFile blocker(sandbox_.home_.path() + "/blocked");
  // An ordinary file now sits where a parent directory is needed, so creating "blocked/autostart"
  // fails whatever rights the test runs with.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Changes the object already in the registry, so the view model uses the new directory without a
  // second put().
  launch->setup("Quenby S5 Proxy", "/opt/quenby/Quenby S5 Proxy", {}, sandbox_.home_.path() + "/blocked/autostart");
  settings().toggleLaunchAtStartup();
  // The state was false before the click. A toggle that only flipped its flag would show true
  // here; reading back gives false.
  EXPECT_FALSE(settings().isLaunchAtStartup());
}

// An address needs an http or https scheme and a host. Loopback addresses, including the IPv6 one,
// "localhost" and one vendor host name count as this machine; a private network address does not
// and needs confirmation.
TEST_F(HomeSettingViewModelTest, BrowserAddressesTakeHttpAndAskBeforeAnotherMachine) {
  using Save = HomeSettingViewModel::ApiDomainSave;
  const struct {
    std::string typed;
    Save outcome;
  } cases[] = {
      {"", Save::saved},
      {"http://127.0.0.1:50325", Save::saved},
      {"https://localhost:50325/", Save::saved},
      {"http://[::1]:54345", Save::saved},
      {"http://local.adspower.net:50325", Save::saved},
      {"http://192.168.1.20:50325", Save::needsConfirmation},
      {"http://browser.example:50325", Save::needsConfirmation},
      {"127.0.0.1:50325", Save::refused},
      {"ftp://127.0.0.1:50325", Save::refused},
      {"file:///etc/passwd", Save::refused},
      {"javascript:alert(1)", Save::refused},
      {"http://", Save::refused},
  };
  for (const auto& c : cases) {
    // Written directly to the configuration, past the checks, as a marker: if it is still there
    // after the call, nothing was stored.
    config().saveAdsApiDomain("before");
    toaster_.events.clear();
    settings().adsApiDomainController.set(c.typed);
    EXPECT_EQ(settings().saveAdsApiDomain(), c.outcome) << c.typed;
    // A saved address is kept as typed, including a trailing slash.
    EXPECT_EQ(config().getAdsApiDomain(), c.outcome == Save::saved ? c.typed : "before") << c.typed;
    if (c.outcome == Save::saved) {
      EXPECT_EQ(lastToast(), "success:save succeeded");
      EXPECT_EQ(toaster_.durations.back(), 1000);
    }
    if (c.outcome == Save::refused) {
      EXPECT_EQ(lastToast(), "info:The domain name you entered is not in the correct format, please try again!");
      EXPECT_EQ(settings().adsApiDomainController(), "before") << "the field shows the address in effect";
    }
    if (c.outcome == Save::needsConfirmation) {
      // No toast here: the return value leaves it to the caller to show the warning and call again
      // with confirmedRemote.
      EXPECT_TRUE(toaster_.events.empty());
    }
  }

  settings().bitApiDomainController.set("http://192.168.1.20:54345");
  // The same kind of address that was held back above is stored once confirmedRemote is true.
  EXPECT_EQ(settings().saveBitApiDomain(true), Save::saved);
  EXPECT_EQ(config().getBitApiDomain(), "http://192.168.1.20:54345");
  settings().bitApiDomainController.set("");
  EXPECT_EQ(settings().saveBitApiDomain(), Save::saved);
  // The empty text is what gets stored; the default address comes in when the base URL is read.
  EXPECT_EQ(RequestApi::bitBrowserBaseurl(config()), RequestApi::kBitBrowserDefaultBaseurl);
}

// One pick sets the number, the shown text and the stored setting, and closes the dropdown.
TEST_F(HomeSettingViewModelTest, FormatPickStoresItAndEveryFormatCopiesItsOwnOrder) {
  settings().isShowFormatView.set(true);
  settings().selectStaticFormat(3);
  EXPECT_EQ(settings().staticFormat, 3);
  EXPECT_EQ(settings().staticFormatController(), "username:password@hostname:port");
  EXPECT_FALSE(settings().isShowFormatView());
  EXPECT_EQ(config().getStaticDirectConnectionFormat(), 3);
  // The dropdown's rows run from 1 to 3, so 4 is ignored and format 3 stays.
  settings().selectStaticFormat(4);
  EXPECT_EQ(settings().staticFormat, 3);

  // The forward text already holds host and port, so a format only decides where account and
  // password go and which separator joins them. The unknown format 0 copies like format 1.
  const struct {
    long long format;
    std::string copy;
  } cases[] = {{1, "198.51.100.7:6000:acc:pw"}, {2, "acc:pw:198.51.100.7:6000"}, {3, "acc:pw@198.51.100.7:6000"},
               {0, "198.51.100.7:6000:acc:pw"}};
  for (const auto& c : cases) {
    EXPECT_EQ(HomeSettingViewModel::directConnectionText(c.format, "198.51.100.7:6000", "acc", "pw"), c.copy) << c.format;
  }
}

TEST_F(HomeSettingViewModelTest, RapidDetectionIsStoredAndSentWithTheNextBinding) {
  storeSignIn();
  controller().selectExtractType(0);
  EXPECT_EQ(fileStore_.value(filekeys::kExtractType)->as_int64(), 0);
  std::optional<bool> bound;
  // The choice is not an argument of the binding. The controller adds the stored extract type to
  // the request itself, which is why check_type is "0" below.
  controller().setPortSession("30001", SetPortType::fromTodayList, {std::nullopt, TodayListModel{}, std::nullopt}, false,
                              [&](bool ok) { bound = ok; });
  // The answer arrives through the event loop, so the recorded engine calls are read only after
  // the callback has run.
  ASSERT_TRUE(waitFor([&] { return bound.has_value(); }));
  ASSERT_EQ(engine_.callsTo("/api/set_port_session").size(), 1u);
  EXPECT_EQ(engine_.callsTo("/api/set_port_session").front().formValue("check_type"), "0");
  // 7 is not an accepted type, so the stored 0 stays in force.
  controller().selectExtractType(7);
  EXPECT_EQ(controller().extractType(), 0);
}

}  // namespace
}  // namespace app
