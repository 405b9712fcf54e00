/*
 * Checks the rules of the stored lists through LocalStorage on a temporary home. The port-list
 * rules are mostly rows of a table: a row sets up the stored texts, runs one call and compares
 * both the returned list and a fresh read with the expected list. storedList turns short texts
 * such as "30001=X" into the JSON that the store holds, and summary turns a result back into such
 * texts. Separate tests cover failures that must store nothing, the source models of an entry,
 * today's list and the option-list caches.
 */
#include <gtest/gtest.h>

#include <functional>

#include "common/JsonFields.h"
#include "common/JsonText.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/StoreTestSupport.h"

namespace app {
namespace {

using testing::TemporaryHome;
using testing::openStores;

// A list written compactly: "30001" a free entry, "30001=X" one bound to the IP X.
std::vector<std::string> summary(const LocalStorage::PortList& list) {
  std::vector<std::string> out;
  for (const auto& entry : list) {
    std::string text = entry.port;
    // Type, time, city and source models do not show in the text, so the table cannot notice a
    // mistake in them. BoundEntryKeepsItsSourceModelsThroughTheStore looks at those fields.
    if (entry.bindIP && !entry.bindIP->empty()) text += "=" + *entry.bindIP;
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> rangeSummary(long long begin, long long end) {
  std::vector<std::string> out;
  for (long long port = begin; port <= end; ++port) out.push_back(std::to_string(port));
  return out;
}

// Type, time and city are fixed, and the test of the source models expects exactly these values
// back.
PortBinding bindingOf(const std::string& port, const std::string& ip) {
  PortBinding binding;
  binding.type = 1;
  binding.port = port;
  binding.bindIP = ip;
  binding.bindTime = "1700000000";
  binding.city = "Dallas";
  return binding;
}

// The reverse of summary, written with the same writeModelList that LocalStorage uses. An entry
// with "=" gets type 1 and the IP, one without stays at type 0.
std::string storedList(const std::vector<std::string>& entries) {
  LocalStorage::PortList list;
  for (const auto& text : entries) {
    PortForwardModel entry;
    entry.type = 0;
    const auto equals = text.find('=');
    // For a free entry find returns npos, and substr(0, npos) then gives the whole text as the
    // port.
    entry.port = text.substr(0, equals);
    if (equals != std::string::npos) {
      entry.type = 1;
      entry.bindIP = text.substr(equals + 1);
    }
    list.push_back(entry);
  }
  return toJsonText(writeModelList(list));
}

std::vector<std::string> concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// One row of the table. An absent key and an empty text are separate cases: nullopt writes
// nothing, while "" stores an empty text.
struct PortCase {
  const char* name;
  std::optional<std::string> begin, end;  // stored "BeginPort"/"EndPort"; nullopt: absent
  std::optional<std::string> stored;      // "PortForwardListData"; nullopt: absent
  std::function<JsonResult<LocalStorage::PortList>(LocalStorage&)> act;
  std::vector<std::string> expected;
};

// GoogleTest finds this function through the type's namespace and then prints the name of a
// failing row instead of its raw bytes.
void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class PortForwardListTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortForwardListTest, ReturnsAndStoresTheExpectedList) {
  const PortCase& c = GetParam();
  TemporaryHome home;
  auto stores = openStores(home);
  auto& preferences = stores->preferences();
  // The texts are put straight into the preferences before the call. LocalStorage decodes the
  // stored text on each call, so it needs no reopening to see them.
  if (c.begin) preferences.setText(prefs::kBeginPort, *c.begin);
  if (c.end) preferences.setText(prefs::kEndPort, *c.end);
  if (c.stored) preferences.setText(prefs::kPortForwardListData, *c.stored);
  auto result = c.act(stores->localStorage());
  ASSERT_TRUE(result) << result.error().describe();
  EXPECT_EQ(summary(*result), c.expected);
  // The second read shows what was stored: a call that returned the right list without writing it
  // would pass the check above and fail here.
  auto reread = stores->localStorage().getPortForwardList();
  ASSERT_TRUE(reread);
  EXPECT_EQ(summary(*reread), c.expected) << "as stored";
}

const auto getList = [](LocalStorage& s) { return s.getPortForwardList(); };
// The arguments are captured by copy, because the returned function runs with its test, long after
// this call has ended.
auto bindPort(std::string port, std::string ip) {
  return [=](LocalStorage& s) { return s.updatePortForwardList(bindingOf(port, ip)); };
}

// Braces in the second to fourth place of a row mean an absent key, and in the last place an empty
// list. The function at the end makes each row's name part of the test name, so names have to be
// unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rules, PortForwardListTest,
    ::testing::Values(
        PortCase{"FreshInstallWithTheDefaultRange", "30000", "30049", {}, getList, rangeSummary(30000, 30049)},
        PortCase{"AbsentRangeKeysGiveTheDefaultRange", {}, {}, {}, getList, rangeSummary(30000, 30049)},
        PortCase{"EmptyRangeTextsGiveTheDefaultRange", "", "", {}, getList, rangeSummary(30000, 30049)},
        PortCase{"BeginAfterEndGivesAnEmptyList", "30010", "30000", {}, getList, {}},
        PortCase{"BindingFreesTheIpElsewhereFirst", {}, {}, storedList({"30001=X", "30005", "30006"}),
                 bindPort("30005", "X"), {"30001", "30005=X", "30006"}},
        PortCase{"RebindingTheSamePortKeepsItBound", {}, {}, storedList({"30001=X", "30002"}),
                 bindPort("30001", "X"), {"30001=X", "30002"}},
        PortCase{"UnknownPortGoesToTheFront", {}, {}, storedList({"30001", "30002=Y"}), bindPort("40000", "Z"),
                 {"40000=Z", "30001", "30002=Y"}},
        PortCase{"NoStoredListBindsInPlace", "30000", "30049", {}, bindPort("30010", "X"),
                 [] {
                   auto list = rangeSummary(30000, 30049);
                   // The list starts at 30000, so index 10 is port 30010, the one that is bound in
                   // place.
                   list[10] = "30010=X";
                   return list;
                 }()},
        PortCase{"NoStoredListBindsAnOutsidePortAtTheFront", "30000", "30049", {}, bindPort("40000", "X"),
                 concat({"40000=X"}, rangeSummary(30000, 30049))},
        PortCase{"FreeingByTypeZeroAndNullFields", {}, {}, storedList({"30001=X", "30002=Y"}),
                 [](LocalStorage& s) {
                   // Type 0 with no IP frees the port. The binding must not be taken for one that
                   // moves an IP, and 30002 has to keep Y.
                   PortBinding binding;
                   binding.port = "30001";
                   return s.updatePortForwardList(binding);
                 },
                 {"30001", "30002=Y"}},
        PortCase{"FreeOnePort", {}, {}, storedList({"30001=X", "30002=Y"}),
                 [](LocalStorage& s) { return s.freePortForward("30002"); }, {"30001=X", "30002"}},
        PortCase{"FreeAPortThatIsNotListedAddsNothing", {}, {}, storedList({"30001=X"}),
                 [](LocalStorage& s) { return s.freePortForward("40000"); }, {"30001=X"}},
        PortCase{"FreeEveryPort", {}, {}, storedList({"40000=Z", "30001=X", "30002"}),
                 [](LocalStorage& s) { return s.freePortForwardList(); }, {"40000", "30001", "30002"}},
        PortCase{"SetPortKeepsBoundOutsideAndDropsFreeOutside", "30000", "30002",
                 storedList({"40000=Z", "40001", "30000", "30002=Y"}), [](LocalStorage& s) { return s.updateSetPort(); },
                 {"40000=Z", "30000", "30002=Y"}},
        PortCase{"SetPortWithoutAStoredListStoresTheDefault", "31000", "31002", {},
                 [](LocalStorage& s) { return s.updateSetPort(); }, {"31000", "31001", "31002"}},
        PortCase{"RangeChangeKeepsBoundEntriesInFront", {}, {},
                 [] {
                   auto list = rangeSummary(30000, 30049);
                   // Port 30003 lies outside the new range 31000 to 31009. Being bound it is kept
                   // and placed in front, while the 49 free entries of the old range go.
                   list[3] = "30003=X";
                   return storedList(list);
                 }(),
                 [](LocalStorage& s) { return s.updateBeginPortAndEndPort(31000, 31009); },
                 concat({"30003=X"}, rangeSummary(31000, 31009))},
        PortCase{"RangeChangeReusesABoundEntryOfTheNewRange", {}, {}, storedList({"30000", "31001=X", "30003=Y"}),
                 [](LocalStorage& s) { return s.updateBeginPortAndEndPort(31000, 31002); },
                 {"30003=Y", "31000", "31001=X", "31002"}},
        PortCase{"RangeChangeWithNothingStored", {}, {}, {},
                 [](LocalStorage& s) { return s.updateBeginPortAndEndPort(31000, 31001); }, {"31000", "31001"}},
        PortCase{"OneBadStoredEntryLosesOnlyThatEntry", {}, {},
                 R"([{"type":0,"port":"30001"},{"type":"x","port":5},{"type":1,"port":"30003","bindIP":"Y"}])",
                 getList, {"30001", "30003=Y"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalStorageTest, UnreadableListOrRangeFailsAndStoresNothing) {
  struct Case {
    const char* key;
    const char* text;
  };
  // The two lists fail on decoding, one being an object and the other not JSON. The two ports fail
  // when the range is read, "30a" for its trailing letter and 70000 for exceeding 65535; the range
  // is read at all only because those cases store no list.
  for (const Case& c : {Case{prefs::kPortForwardListData, "{\"port\":1}"}, Case{prefs::kPortForwardListData, "nope"},
                        Case{prefs::kBeginPort, "30a"}, Case{prefs::kEndPort, "70000"}}) {
    TemporaryHome home;
    auto stores = openStores(home);
    stores->preferences().setText(c.key, c.text);
    // Null in the two port cases, so the comparison below also shows that no default list was
    // stored on the way to the error.
    const auto before = stores->preferences().textValue(prefs::kPortForwardListData);
    auto result = stores->localStorage().updatePortForwardList(bindingOf("30001", "X"));
    EXPECT_FALSE(result) << c.key << " " << c.text;
    EXPECT_EQ(stores->preferences().textValue(prefs::kPortForwardListData), before);
  }
}

TEST(LocalStorageTest, BoundEntryKeepsItsSourceModelsThroughTheStore) {
  TemporaryHome home;
  auto stores = openStores(home);
  PortBinding binding = bindingOf("30002", "9.9.9.9");
  LineModel line;
  line.ip = "brindle-ip";
  line.sn = "SN1";
  binding.lineModel = line;
  ASSERT_TRUE(stores->localStorage().updatePortForwardList(binding));
  auto list = stores->localStorage().getPortForwardList();
  ASSERT_TRUE(list);
  // No list was stored, so the binding went into the default one, which starts at 30000: index 2
  // is port 30002.
  const auto& entry = (*list)[2];
  EXPECT_EQ(entry.type, 1);
  EXPECT_EQ(entry.bindTime, "1700000000");
  EXPECT_EQ(entry.city, "Dallas");
  ASSERT_TRUE(entry.lineModel);
  EXPECT_EQ(entry.lineModel->sn, "SN1");
  // The neighbouring port 30001 has to remain a plain free entry.
  EXPECT_EQ((*list)[1].type, 0);
  EXPECT_FALSE((*list)[1].bindTime);
}

TodayListModel todayEntry(const std::string& sn) {
  TodayListModel entry;
  entry.sn = sn;
  entry.ip = "ip-" + sn;
  return entry;
}

TEST(LocalStorageTest, TodayListAddsNewestFirstAndReplacesWhole) {
  TemporaryHome home;
  auto stores = openStores(home);
  LocalStorage& storage = stores->localStorage();
  auto absent = storage.getTodayList();
  // There are two levels to check: the result tells whether reading worked, and the optional
  // inside it whether anything is stored. Here reading works and finds nothing.
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);

  // addTodayList returns an error or nothing, so false means success.
  EXPECT_FALSE(storage.addTodayList(todayEntry("A")));
  auto one = storage.getTodayList();
  ASSERT_TRUE(one && *one);
  ASSERT_EQ((*one)->size(), 1u);

  EXPECT_FALSE(storage.addTodayList(todayEntry("B")));
  auto two = storage.getTodayList();
  ASSERT_TRUE(two && *two);
  ASSERT_EQ((*two)->size(), 2u);
  EXPECT_EQ((**two)[0].sn, "B");
  EXPECT_EQ((**two)[1].sn, "A");

  storage.updateTodayList({todayEntry("C")});
  auto replaced = storage.getTodayList();
  ASSERT_TRUE(replaced && *replaced);
  ASSERT_EQ((*replaced)->size(), 1u);
  EXPECT_EQ((**replaced)[0].sn, "C");

  stores->preferences().setText(prefs::kTodayListData, "{}");
  // The stored text is valid JSON but an object, not a list. True here means that an error came
  // back, and the read below has to fail as well.
  EXPECT_TRUE(storage.addTodayList(todayEntry("D")));
  EXPECT_FALSE(storage.getTodayList());
}

TEST(LocalStorageTest, OptionListCachesReadInOrderOrNull) {
  TemporaryHome home;
  auto stores = openStores(home);
  LocalStorage& storage = stores->localStorage();
  auto noArea = storage.getAreaJsonList();
  ASSERT_TRUE(noArea);
  EXPECT_FALSE(*noArea);

  storage.setAreaJson(R"([{"code":"US","states":[{"code":"Texas","citys":[{"code":"Dallas"}]}]},)"
                      R"({"code":"DE","states":[]}])");
  storage.setIspJson(R"({"US":[{"name":"Comcast"},{"name":"AT&T"}],"DE":[],"BR":[{"name":"Vivo"}]})");
  storage.setPostalJson(R"({"US":[{"name":"75001"}]})");
  auto area = storage.getAreaJsonList();
  ASSERT_TRUE(area && *area);
  ASSERT_EQ((*area)->size(), 2u);
  EXPECT_EQ((**area)[0].states[0].citys[0].code, "Dallas");
  EXPECT_EQ((**area)[1].code, "DE");
  auto isp = storage.getIspJsonMap();
  ASSERT_TRUE(isp && *isp);
  ASSERT_EQ((*isp)->size(), 3u);
  // The countries are held as a sequence of pairs, so index 2 is the third member of the text. A
  // map sorted by key would put BR first and DE second.
  EXPECT_EQ((**isp)[2].first, "BR") << "members keep the document's order";
  ASSERT_EQ(listOf(**isp, "US")->size(), 2u);
  EXPECT_EQ(listOf(**isp, "US")->at(1).name, "AT&T");
  // A country with an empty list is still present, which differs from a country that is not there.
  EXPECT_TRUE(listOf(**isp, "DE")->empty());
  auto postal = storage.getPostalJsonMap();
  ASSERT_TRUE(postal && *postal);
  EXPECT_EQ(listOf(**postal, "US")->at(0).name, "75001");
}

TEST(LocalStorageTest, OptionListCacheWithOneDamagedEntryIsUnreadable) {
  TemporaryHome home;
  auto stores = openStores(home);
  LocalStorage& storage = stores->localStorage();
  // Each cache gets one fault: the second area lacks its states, DE holds an object where a list
  // belongs, and the postal text is a list where an object belongs. The sound entries beside them
  // must not be returned on their own.
  storage.setAreaJson(R"([{"code":"US","states":[]},{"code":"DE"}])");
  storage.setIspJson(R"({"US":[{"name":"Comcast"}],"DE":{"name":"O2"}})");
  storage.setPostalJson(R"([{"name":"75001"}])");
  auto area = storage.getAreaJsonList();
  ASSERT_FALSE(area);
  // The description names the key, the index counted from 0 and the member, which leads straight
  // to the damaged place.
  EXPECT_EQ(area.error().describe(), "area_json[1].states: missing");
  EXPECT_FALSE(storage.getIspJsonMap());
  EXPECT_FALSE(storage.getPostalJsonMap());
}

}  // namespace
}  // namespace app
