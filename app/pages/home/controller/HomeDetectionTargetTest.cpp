// The detection target: which host texts reach the engine, the saved hosts, the pick lists and
// the keys that keep them between runs.
#include <gtest/gtest.h>

#include <algorithm>

#include <boost/json/array.hpp>

#include "pages/home/controller/DetectHost.h"
#include "pages/home/controller/HomeControllerFixture.h"

namespace app {
namespace {

using testing::FakeEngineApi;
using testing::waitFor;
using Texts = std::vector<std::string>;

// Each row pairs a text with the expected verdict. Ports are bounded on both sides (0 and 65536
// are refused), and a colon must be followed by digits alone. Schemes, paths, queries, user parts
// and shell characters are refused because none of them fits a dot-separated label.
TEST(DetectHost, TakesAHostNameWithAnOptionalPortAndNothingElse) {
  const std::pair<const char*, bool> cases[] = {
      {"www.google.com", true},
      {"127.0.0.1", true},
      {"127.0.0.1:8080", true},
      {"my-site.example:443", true},
      {"localhost", true},
      {"A1.B2", true},
      {"", false},
      {"https://www.google.com", false},
      {"www.google.com/path", false},
      {"www.google.com?q=1", false},
      {"host name.com", false},
      {" www.google.com", false},
      {"a..b", false},
      {".example", false},
      {"example.", false},
      {"-bad.example", false},
      {"bad-.example", false},
      {"under_score.example", false},
      {"example.com:", false},
      {"example.com:0", false},
      {"example.com:65536", false},
      {"example.com:12a", false},
      {"example.com:80:81", false},
      {"user@example.com", false},
      {"例子.com", false},
      {"$(reboot).example", false},
      {"a;b", false},
  };
  for (const auto& [text, accepted] : cases) EXPECT_EQ(isDetectHost(text), accepted) << text;
  // A single label may have 63 characters, the DNS limit; one more is refused.
  EXPECT_TRUE(isDetectHost(std::string(63, 'a') + ".example"));
  EXPECT_FALSE(isDetectHost(std::string(64, 'a') + ".example"));
}

TEST(DetectHost, TheFieldDropsTheCommonHanCharactersOnly) {
  // Removing the two characters leaves both dots standing, and such a text is then refused by
  // isDetectHost, as "a..b" is above.
  EXPECT_EQ(withoutHanCharacters("www.例子.com"), "www..com");
  EXPECT_EQ(withoutHanCharacters("一龥ab"), "ab");  // the two ends of the range
  EXPECT_EQ(withoutHanCharacters("ｗ〇é😀"), "ｗ〇é😀");
}

// Lets a test compare the controller's list, the stored array and the host the engine was actually
// sent, since a change may reach one of them and not the others.
class DetectionTargetTest : public testing::HomeControllerFixture {
 protected:
  Texts storedHosts() const {
    Texts hosts;
    // The key is spelled out here instead of taken from the constants, so renaming a stored key,
    // which would lose users' saved hosts, fails these tests. A missing or non-array value counts
    // as no hosts.
    if (const auto* urls = fileStore_.value("detect_URLs"); urls && urls->is_array()) {
      for (const auto& url : urls->as_array()) hosts.push_back(std::string(url.as_string()));
    }
    return hosts;
  }
  Texts savedHosts() {
    Texts hosts;
    for (const auto& entry : controller().detectUrlList()) hosts.push_back(entry.url);
    return hosts;
  }
  // The controller of the next run, reading what this one stored.
  HomePageController& restart() {
    // The old controller goes before the store it works on is replaced. Reading the file again
    // means that a value set but never saved is missing in the next run. References to the earlier
    // controller are dead from here on.
    controller_.reset();
    KeyValueFile reopened(fileStore_.path());
    reopened.open();
    fileStore_ = reopened;
    controller().onInit();
    return controller();
  }
  // Binds one line on the port and returns the domain field of the latest engine call, or an empty
  // text when no call was made.
  std::string sentDomain(const std::string& port) {
    engine_.script("/api/set_port_session",
                   [](const auto&) -> std::optional<std::string> { return FakeEngineApi::reply(0, "OK", true); });
    std::optional<bool> bound;
    controller().setPortSession(port, SetPortType::formProxyList, {line("203.0.113.20"), {}, {}}, false,
                                [&](bool ok) { bound = ok; });
    // The answer arrives through the event loop, so the calls are read only once the callback has
    // run; bound must outlive that wait because the callback holds a reference to it.
    EXPECT_TRUE(waitFor([&] { return bound.has_value(); }));
    const auto calls = engine_.callsTo("/api/set_port_session");
    return calls.empty() ? "" : calls.back().formValue("domain");
  }
};

TEST_F(DetectionTargetTest, EnterKeepsANewHostOnceAndAnUnusableTextNotAtAll) {
  auto& c = controller();
  c.onInit();
  c.detectUrlController.set("a.test");
  EXPECT_TRUE(c.addDetectUrl());
  c.detectUrlController.set("b.test:8080");
  EXPECT_TRUE(c.addDetectUrl());
  EXPECT_EQ(savedHosts(), (Texts{"a.test", "b.test:8080"}));
  EXPECT_EQ(storedHosts(), (Texts{"a.test", "b.test:8080"}));
  // Adding a host also makes it the chosen one, so the last addition wins.
  EXPECT_EQ(fileStore_.text("detect_URL").value_or(""), "b.test:8080");
  EXPECT_EQ(c.selectedDetectUrl(), "b.test:8080");
  for (const auto& entry : c.detectUrlList()) {
    EXPECT_EQ(entry.type, 0);
    EXPECT_EQ(entry.canDeleted, 1);
  }

  // Saved already (compared exactly): nothing stored, also not the chosen host.
  c.detectUrlController.set("a.test");
  // A duplicate still reports success, although the stored choice stays "b.test:8080" while the
  // field shows "a.test".
  EXPECT_TRUE(c.addDetectUrl());
  EXPECT_EQ(fileStore_.text("detect_URL").value_or(""), "b.test:8080");
  c.detectUrlController.set("A.test");
  c.addDetectUrl();
  EXPECT_EQ(savedHosts(), (Texts{"a.test", "b.test:8080", "A.test"}));

  // A recommended host typed in is saved and deletable like any other.
  c.detectUrlController.set(HomePageController::kSecondDefaultHost);
  c.addDetectUrl();
  EXPECT_EQ(savedHosts().back(), HomePageController::kSecondDefaultHost);

  c.detectUrlController.set("");
  EXPECT_FALSE(c.addDetectUrl());
  // No message for an empty field (other requests of the page may show their loading).
  EXPECT_TRUE(std::none_of(toaster_.events.begin(), toaster_.events.end(),
                           [](const std::string& event) { return event.rfind("info:", 0) == 0; }));
  c.detectUrlController.set("https://evil.test/x");
  EXPECT_FALSE(c.addDetectUrl());
  EXPECT_TRUE(toaster_.has("info:The domain name you entered is not in the correct format, please try again!"));
  // The four are a.test, b.test:8080, A.test and the recommended host; the duplicate, the empty
  // text and the URL added nothing.
  EXPECT_EQ(savedHosts().size(), 4u);
  EXPECT_EQ(fileStore_.text("detect_URL").value_or(""), HomePageController::kSecondDefaultHost);

  auto& next = restart();
  EXPECT_EQ(savedHosts(), (Texts{"a.test", "b.test:8080", "A.test", HomePageController::kSecondDefaultHost}));
  EXPECT_EQ(next.detectUrlController(), HomePageController::kSecondDefaultHost);
}

TEST_F(DetectionTargetTest, PickListsChooseAndCloseButNeverSave) {
  // Stored before onInit, which loads the saved hosts from it.
  fileStore_.setValue("detect_URLs", boost::json::array{"saved.test"});
  auto& c = controller();
  c.onInit();
  Texts rows;
  std::vector<std::int64_t> types;
  for (const auto& row : c.detectHostPickList()) rows.push_back(row.url), types.push_back(row.type);
  EXPECT_EQ(rows, (Texts{"Search history", "saved.test", "Recommend", HomePageController::kFirstDefaultHost,
                         HomePageController::kSecondDefaultHost}));
  EXPECT_EQ(types, (std::vector<std::int64_t>{1, 0, 2, 0, 0}));

  c.searchViewModel.showDetectUrlSearch.set(true);
  c.searchViewModel.showDetectHttpSearch.set(true);
  // Rows 0 and 2 are the two headings. The field keeps its default and the dialog stays open,
  // which shows that the whole selection was dropped.
  c.selectDetectUrl(0);  // a header picks nothing
  c.selectDetectUrl(2);
  EXPECT_EQ(c.detectUrlController(), HomePageController::kFirstDefaultHost);
  EXPECT_TRUE(c.searchViewModel.showDetectUrlSearch());

  // Row 4 is the second recommended host: heading, saved host, heading and first recommended host
  // come before it. Choosing it closes both dialogs and stores the choice but leaves the saved
  // list with one entry.
  c.selectDetectUrl(4);
  EXPECT_EQ(c.detectUrlController(), HomePageController::kSecondDefaultHost);
  EXPECT_EQ(fileStore_.text("detect_URL").value_or(""), HomePageController::kSecondDefaultHost);
  EXPECT_FALSE(c.searchViewModel.showDetectUrlSearch());
  EXPECT_FALSE(c.searchViewModel.showDetectHttpSearch());
  EXPECT_EQ(savedHosts(), (Texts{"saved.test"}));

  c.searchViewModel.showDetectHttpSearch.set(true);
  c.selectDetectHttp(0);
  EXPECT_EQ(c.detectHttpController(), "http://");
  EXPECT_EQ(fileStore_.text("detect_HTTP").value_or(""), "http://");
  EXPECT_FALSE(c.searchViewModel.showDetectHttpSearch());
  // A row past the end of the protocols is ignored, so the earlier choice survives.
  c.selectDetectHttp(2);
  EXPECT_EQ(c.detectHttpController(), "http://");

  auto& next = restart();
  EXPECT_EQ(next.detectUrlController(), HomePageController::kSecondDefaultHost);
  EXPECT_EQ(next.detectHttpController(), "http://");
}

TEST_F(DetectionTargetTest, DeletingAHostInUseLeavesTheFieldAndTheChosenHost) {
  fileStore_.setValue("detect_URLs", boost::json::array{"one.test", "two.test", "three.test"});
  fileStore_.setValue("detect_URL", "two.test");
  auto& c = controller();
  c.onInit();
  // Index 1 is "two.test", the host in use; index 7 is out of range and changes nothing.
  c.deleteDetectUrl(1);
  c.deleteDetectUrl(7);
  EXPECT_EQ(savedHosts(), (Texts{"one.test", "three.test"}));
  EXPECT_EQ(storedHosts(), (Texts{"one.test", "three.test"}));
  EXPECT_EQ(c.detectUrlController(), "two.test");
  // The chosen host has its own key, separate from the saved list, so it returns after a restart
  // even though the list no longer holds it.
  EXPECT_EQ(restart().detectUrlController(), "two.test");
}

TEST_F(DetectionTargetTest, OnlyAHostNameReachesTheEngine) {
  storeSignIn();
  fileStore_.setValue("detect_URL", "stored.test");
  auto& c = controller();
  c.onInit();
  c.detectUrlController.set("typed.test:8443");
  EXPECT_EQ(sentDomain("30001"), "typed.test:8443");
  // Sent as it stands, this text could read as a second form field; the slash and ampersand make
  // it unusable, so the stored host is sent instead.
  c.detectUrlController.set("typed.test/&domain=x");
  EXPECT_EQ(sentDomain("30002"), "stored.test");
  // The store is read at each binding, so this change takes effect without a restart. With field
  // and stored text both unusable, the default is the last resort.
  fileStore_.setValue("detect_URL", "bad host");
  EXPECT_EQ(sentDomain("30003"), HomePageController::kFirstDefaultHost);
}

TEST_F(DetectionTargetTest, EveryTapOnAModeRadioIsLoggedAndTheModeStored) {
  auto& c = controller();
  // The repeated 0 must give two log entries, while 5 has no mode name and must leave neither a
  // log entry nor a stored value.
  c.chooseDetectionMode(0);
  c.chooseDetectionMode(0);
  c.chooseDetectionMode(1);
  c.chooseDetectionMode(5);
  EXPECT_EQ(c.extractType(), 1);
  EXPECT_EQ(fileStore_.value("extract_type")->as_int64(), 1);
  ASSERT_TRUE(waitFor([&] { return sandbox_.recordsOf("/log/operate").size() >= 3; }));
  Texts params;
  for (const auto& r : sandbox_.recordsOf("/log/operate")) params.push_back(r.formValue("param"));
  // The three posts travel side by side, so they may arrive in any order.
  std::sort(params.begin(), params.end());
  EXPECT_EQ(params, (Texts{"Accurate Detection", "Rapid Detection", "Rapid Detection"}));
}

}  // namespace
}  // namespace app
