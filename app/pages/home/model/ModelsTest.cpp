/*
 * Checks the JSON form of the models: what their readers accept, which error they give, and which
 * text their writers produce. Full samples are read and written again, then patched one or more
 * keys at a time to provoke a given outcome. Further tests pin number conversion, members that
 * must stay out of the JSON, and lists where some entries do not read. Most expectations are exact
 * texts, so a changed key order, key name or error wording shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/JsonFields.h"
#include "common/JsonTestSupport.h"
#include "pages/home/model/ConfigModels.h"
#include "pages/home/model/DetectionModels.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/FingerprintBrowserModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/LocationModels.h"
#include "pages/home/model/NoticeModels.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/SettingLanguageModel.h"
#include "pages/home/model/StaticModels.h"
#include "pages/home/model/TodayListApiFiltrateModels.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/home/model/UsedListModel.h"
#include "pages/login/model/LoginModel.h"

namespace app {
namespace {

using test::patched;
using test::ReadCase;
using test::readOutcome;
using test::rewritten;

// Full samples with every key in writing order and reals with a fraction, so that a sample
// read and written again is the same text.
const std::string kLine =
    R"({"ip":"SVAx","code":"US","ping":"45","country":"United States","city":"Dallas",)"
    R"("isp":"Comcast","sn":"U04x","server":"c2Vy","postal":"75001","state":"Texas",)"
    R"("forward":"Zndk","isp_type":2,"operator":"op","pool_tag":"p1","domain":"d1",)"
    R"("domain2":"d2","expireTime":1700000000})";
// expire_time has a fraction because the member is written as a real: a sample with 5 would come
// back as 5.0 and differ from its source.
const std::string kToday =
    R"({"sn":"U04x","server":"c2Vy","ip":"SVAx","ping":"45","bind_time":"1700000000",)"
    R"("country":"United States","code":"US","state":"Texas","city":"Dallas",)"
    R"("expire_time":5.0,"area":"NA","isp":"Comcast","postal":"75001","online":"1",)"
    R"("usable":true,"forward":"Zndk","cate":"isp"})";
// The ip is plain text here and there is no code key, unlike in the line and today samples.
const std::string kFavorite =
    R"({"sn":"U04x","server":"c2Vy","ip":"198.51.100.7","ping":"45","country":"United States",)"
    R"("state":"Texas","city":"Dallas","area":"NA","isp":"Comcast","postal":"75001",)"
    R"("online":"1","forward":"Zndk","cate":"api","remark":"work"})";
// remark is null on purpose: an empty optional is written as null, not left out, and the sample
// has to show that to match.
const std::string kUsed =
    R"({"id":7,"code":"us","ip":"198.51.100.8","country":"United States","ping":"50",)"
    R"("state":"Texas","city":"Dallas","expire_time":"2024-01-01","replace_time":0,)"
    R"("expired":1704067200,"is_expire":0,"is_offline":"0","is_replace":0,)"
    R"("create_time":"2023-12-01","forward":"Zndk","account":"YWNj","password":"cHdk",)"
    R"("remark":null,"isp_type":2})";
// Has to stay below the four samples it joins. Strings at namespace scope are initialised in the
// order of their definitions within a file, so placed higher it would be built from strings that
// do not exist yet.
const std::string kPortForward =
    R"({"type":1,"port":"20001","bindTime":"1700000000","bindIP":"198.51.100.7",)"
    R"("city":"Dallas","lineModel":)" + kLine +
    R"(,"todayListModel":)" + kToday + R"(,"favoriteListModel":)" + kFavorite +
    R"(,"usedListModel":)" + kUsed + "}";

// All keys have a value here; the opposite case, an empty object, is covered by
// EmptyConfigReadsAllEmpty.
const std::string kConfig =
    R"({"api_check_type":true,"api_show":false,"area_json":"https://example.com/area.json",)"
    R"("email":"help@example.com","flush_country":300,"flush_today":60,)"
    R"("isp_json":"https://example.com/isp.json","postal_json":"https://example.com/zip.json",)"
    R"("s5_help_url":"https://example.com/help","telegram":"https://t.example.com/q",)"
    R"("time":1700000000,"today_list":true,"ucenter_url":"https://example.com/u",)"
    R"("verify_domian":"v.example.com","website":"https://example.com",)"
    R"("adsbrowserhelp":"https://example.com/ads","bitebrowserhelp":"https://example.com/bit"})";
const std::string kUpdate =
    R"({"desc":"Fixes","down_url":"https://example.com/dl","force_update":"false",)"
    R"("show_version":"1.2.0","version":120})";
const std::string kPopup =
    R"({"img":"https://example.com/a.png","left_img":"https://example.com/b.png","name":"sale",)"
    R"("jump_url":"https://example.com/sale","jump_type":1,"place":"home"})";
const std::string kBanner =
    R"({"id":1,"img":"https://example.com/c.png","jump_url":"https://example.com/d",)"
    R"("jump_type":0,"sort":2})";
const std::string kGlobalBalance =
    R"({"id":3,"title":"Notice","content":"<p>x</p>","url":"https://example.com/n",)"
    R"("create_time":"2024-01-01"})";
const std::string kNotice =
    R"({"id":9,"title":"T","brief":"B","content":"<b>C</b>","create_time":"2024-01-02",)"
    R"("show_type":1,"is_read":0})";
// One list is filled and the other empty, so the sample also shows that an empty list is written
// as [] and not as null.
const std::string kNoticeList = R"({"msg":[)" + kNotice + R"(],"notice":[]})";
const std::string kLanguage =
    R"({"img":"https://example.com/en.png","name":"English","code":"en",)"
    R"("url":"https://example.com/en"})";
// A profile of type 1, with the keys of the other browser null: they must survive the round trip
// as null.
const std::string kFingerprint =
    R"({"type":1,"id":"abc","seq":4,"groupName":"g","name":"n","port":9222,"remark":"r",)"
    R"("user_id":null,"group_name":null,"serial_number":null})";

// Two cities, so that the order of a nested list is checked as well.
const std::string kState = R"({"code":"Texas","citys":[{"code":"Dallas"},{"code":"Austin"}]})";
const std::string kCountry = R"({"code":"US","states":[)" + kState + "]}";
const std::string kStaticInfo =
    R"({"total_balance":5,"lists":[{"isp_type":1,"country":"US","balance":3,)"
    R"("pak_name":"30 days","pak_id":11,"static_id":12}]})";
const std::string kStaticIpInfo =
    R"({"country":"US","balance":8,"pak_list":[{"id":1,"pak_name":"30 days","balance":8,)"
    R"("expire_day":30,"is_top":1}]})";
const std::string kStaticIpAreaInfo = R"({"allbalance":8,"lists":[)" + kStaticIpInfo + "]}";
const std::string kStaticCountry = R"({"country":"United States","code":"US","name":"USA"})";

using ReadFn = std::string (*)(const boost::json::object&);

// One row of the round-trip table. The function pointer hides the model type, which lets a single
// vector hold rows for different models.
struct SampleCase {
  const char* name;
  ReadFn rewrite;
  // A reference, so a row may name just strings that outlive the table. A literal given here would
  // bind to a temporary that is gone before the loop reads it.
  const std::string& sample;
};

// Compares text instead of parsed objects, because object equality would not notice a changed key
// order.
TEST(ModelSamples, ReadAndWrittenAgainGiveTheSameText) {
  const std::vector<SampleCase> cases = {
      {"LineModel", &rewritten<LineModel>, kLine},
      {"TodayListModel", &rewritten<TodayListModel>, kToday},
      {"FavoriteListModel", &rewritten<FavoriteListModel>, kFavorite},
      {"UsedListModel", &rewritten<UsedListModel>, kUsed},
      {"PortForwardModel", &rewritten<PortForwardModel>, kPortForward},
      {"ConfigModel", &rewritten<ConfigModel>, kConfig},
      {"UpdateModel", &rewritten<UpdateModel>, kUpdate},
      {"PopupModel", &rewritten<PopupModel>, kPopup},
      {"BannerModel", &rewritten<BannerModel>, kBanner},
      {"GlobalBalanceModel", &rewritten<GlobalBalanceModel>, kGlobalBalance},
      {"NoticeListModel", &rewritten<NoticeListModel>, kNoticeList},
      {"SettingLanguageModel", &rewritten<SettingLanguageModel>, kLanguage},
      {"FingerprintBrowserModel", &rewritten<FingerprintBrowserModel>, kFingerprint},
      {"CountryModel", &rewritten<CountryModel>, kCountry},
      {"StaticInfoModel", &rewritten<StaticInfoModel>, kStaticInfo},
      {"StaticIpAreaInfoModel", &rewritten<StaticIpAreaInfoModel>, kStaticIpAreaInfo},
      {"StaticCountryListModel", &rewritten<StaticCountryListModel>, kStaticCountry},
  };
  for (const auto& row : cases) {
    // Adds the model's name to a failure message. EXPECT_EQ does not end the test, so the
    // remaining rows still run after a mismatch.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.rewrite(test::parseObject(row.sample)), row.sample);
  }
}

// One test body for the reader cases of the three suites below; the model type is hidden in the
// case's read function.
class ModelReadTest : public ::testing::TestWithParam<ReadCase> {};

// Applies the patches to the base sample, runs the reader on the result and compares the outcome
// text. An empty expected text means that the model read without error.
TEST_P(ModelReadTest, ReaderOutcome) {
  const auto& row = GetParam();
  EXPECT_EQ(row.read(patched(row.base, row.patches)), row.expected);
}

// As a patch value this takes the key out, whereas "null" keeps the key with a null value. Readers
// tell the two apart for required members: "states: missing" against "states: null".
const std::string kRemoved(test::kRemove);

// Pins how strict the conversions are: isp_type accepts the real 2.0 but neither the text "2" nor
// true, and expire_time accepts a whole 5. A dotted patch key reaches into a nested model, and the
// error comes back with the same path, so removing lineModel.sn gives "lineModel.sn: missing". A
// null lineModel is fine, but a present one has to read completely. Unknown keys are ignored.
INSTANTIATE_TEST_SUITE_P(
    Lines, ModelReadTest,
    ::testing::Values(
        ReadCase{"LinePingNullWithoutIsp", &readOutcome<LineModel>, kLine,
                 {{"ping", "null"}, {"isp", kRemoved}}, ""},
        ReadCase{"LineStateNull", &readOutcome<LineModel>, kLine,
                 {{"ping", "null"}, {"isp", kRemoved}, {"state", "null"}}, "state: null"},
        ReadCase{"LineExpireTimeAsText", &readOutcome<LineModel>, kLine,
                 {{"expireTime", R"("1700000000")"}}, "expireTime: expected integer"},
        ReadCase{"UsedIspTypeReal", &readOutcome<UsedListModel>, kUsed, {{"isp_type", "2.0"}}, ""},
        ReadCase{"UsedIspTypeAsText", &readOutcome<UsedListModel>, kUsed,
                 {{"isp_type", R"("2")"}}, "isp_type: expected integer"},
        ReadCase{"UsedIspTypeAsBool", &readOutcome<UsedListModel>, kUsed, {{"isp_type", "true"}},
                 "isp_type: expected integer"},
        ReadCase{"TodayExpireTimeWhole", &readOutcome<TodayListModel>, kToday,
                 {{"expire_time", "5"}}, ""},
        ReadCase{"TodayIpAsNumber", &readOutcome<TodayListModel>, kToday, {{"ip", "5"}},
                 "ip: expected text"},
        ReadCase{"TodayUsableAsText", &readOutcome<TodayListModel>, kToday, {{"usable", R"("1")"}},
                 "usable: expected bool"},
        ReadCase{"FavoriteWithoutRemark", &readOutcome<FavoriteListModel>, kFavorite,
                 {{"remark", kRemoved}}, "remark: missing"},
        ReadCase{"PortForwardLineNull", &readOutcome<PortForwardModel>, kPortForward,
                 {{"lineModel", "null"}}, ""},
        ReadCase{"PortForwardWithoutPort", &readOutcome<PortForwardModel>, kPortForward,
                 {{"port", kRemoved}}, "port: missing"},
        ReadCase{"PortForwardPortAsNumber", &readOutcome<PortForwardModel>, kPortForward,
                 {{"port", "20001"}}, "port: expected text"},
        ReadCase{"PortForwardBadNestedLine", &readOutcome<PortForwardModel>, kPortForward,
                 {{"lineModel.sn", kRemoved}}, "lineModel.sn: missing"},
        ReadCase{"UnknownKeysIgnored", &readOutcome<LineModel>, kLine, {{"speed", "[1,2]"}}, ""}),
    test::readCaseName);

// Sets models that read from an empty object, such as the configuration and the pop-up, against
// the banner, which needs its keys. A fault inside a list carries the element's index: a notice
// holding just an id gives "notice[0].title: missing", and a bare 1 in msg gives "msg[0]: expected
// object".
INSTANTIATE_TEST_SUITE_P(
    Account, ModelReadTest,
    ::testing::Values(
        ReadCase{"ConfigEmpty", &readOutcome<ConfigModel>, "{}", {}, ""},
        ReadCase{"ConfigAllNull", &readOutcome<ConfigModel>, kConfig,
                 {{"flush_today", "null"}, {"api_show", "null"}, {"website", "null"}}, ""},
        ReadCase{"ConfigFlushTodayAsText", &readOutcome<ConfigModel>, kConfig,
                 {{"flush_today", R"("60")"}}, "flush_today: expected integer"},
        ReadCase{"ConfigApiShowAsText", &readOutcome<ConfigModel>, kConfig,
                 {{"api_show", R"("true")"}}, "api_show: expected bool"},
        ReadCase{"UpdateForceUpdateAsBool", &readOutcome<UpdateModel>, kUpdate,
                 {{"force_update", "false"}}, "force_update: expected text"},
        ReadCase{"UpdateForceUpdateAsText", &readOutcome<UpdateModel>, kUpdate,
                 {{"force_update", R"("false")"}}, ""},
        ReadCase{"PopupEmpty", &readOutcome<PopupModel>, "{}", {}, ""},
        ReadCase{"BannerWithoutSort", &readOutcome<BannerModel>, kBanner, {{"sort", kRemoved}},
                 "sort: missing"},
        ReadCase{"GlobalBalanceIdAsText", &readOutcome<GlobalBalanceModel>, kGlobalBalance,
                 {{"id", R"("3")"}}, "id: expected integer"},
        ReadCase{"NoticeListNullAndAbsent", &readOutcome<NoticeListModel>, kNoticeList,
                 {{"msg", "null"}, {"notice", kRemoved}}, ""},
        ReadCase{"NoticeListBadElement", &readOutcome<NoticeListModel>, kNoticeList,
                 {{"notice", R"([{"id":1}])"}}, "notice[0].title: missing"},
        ReadCase{"NoticeListElementNotObject", &readOutcome<NoticeListModel>, kNoticeList,
                 {{"msg", "[1]"}}, "msg[0]: expected object"},
        ReadCase{"LanguageCodeNull", &readOutcome<SettingLanguageModel>, kLanguage,
                 {{"code", "null"}}, "code: null"},
        ReadCase{"FingerprintEmpty", &readOutcome<FingerprintBrowserModel>, "{}", {}, ""},
        ReadCase{"FingerprintPortAsText", &readOutcome<FingerprintBrowserModel>, kFingerprint,
                 {{"port", R"("9222")"}}, "port: expected integer"}),
    test::readCaseName);

// Follows an error through several levels: the second city of the first state lacks its code, so
// the whole country fails with "states[0].citys[1].code: missing". The key "cities" counts as
// unknown, which leaves the required "citys" missing. An empty states list reads, but a null one
// does not; lists in the static models may be null or absent, while pak_list may not.
INSTANTIATE_TEST_SUITE_P(
    LocationsAndStatic, ModelReadTest,
    ::testing::Values(
        ReadCase{"CountryEmptyStates", &readOutcome<CountryModel>, kCountry, {{"states", "[]"}}, ""},
        ReadCase{"CountryStatesNull", &readOutcome<CountryModel>, kCountry, {{"states", "null"}},
                 "states: null"},
        ReadCase{"CountryWithoutStates", &readOutcome<CountryModel>, kCountry,
                 {{"states", kRemoved}}, "states: missing"},
        ReadCase{"StateWithCitiesKey", &readOutcome<StateModel>, R"({"code":"Texas","cities":[]})",
                 {}, "citys: missing"},
        ReadCase{"CityWithoutCodeSpoilsCountry", &readOutcome<CountryModel>, kCountry,
                 {{"states", R"([{"code":"Texas","citys":[{"code":"Dallas"},{}]}])"}},
                 "states[0].citys[1].code: missing"},
        ReadCase{"IspNameAsNumber", &readOutcome<IspModel>, R"({"name":7})", {},
                 "name: expected text"},
        ReadCase{"StaticInfoListsNull", &readOutcome<StaticInfoModel>, kStaticInfo,
                 {{"lists", "null"}}, ""},
        ReadCase{"StaticInfoEmpty", &readOutcome<StaticInfoModel>, "{}", {}, ""},
        ReadCase{"StaticIpInfoWithoutPakList", &readOutcome<StaticIpInfoModel>, kStaticIpInfo,
                 {{"pak_list", kRemoved}}, "pak_list: missing"},
        ReadCase{"StaticIpAreaWithoutLists", &readOutcome<StaticIpAreaInfoModel>,
                 kStaticIpAreaInfo, {{"lists", kRemoved}}, ""},
        ReadCase{"StaticCountryWithoutName", &readOutcome<StaticCountryListModel>, kStaticCountry,
                 {{"name", kRemoved}}, "name: missing"}),
    test::readCaseName);

// Whole-number members accept JSON reals and drop the fraction.
TEST(ModelValues, NumbersAreTruncatedTowardZero) {
  auto used = UsedListModel::fromJson(patched(kUsed, {{"isp_type", "2.0"}}));
  ASSERT_TRUE(used);
  EXPECT_EQ(used->isp_type, 2);

  // 3.9 tells truncation from rounding: the expected balance is 3, where rounding would give 4.
  // The value sits in a list element, so the conversion is checked for nested models too.
  auto balance = StaticInfoModel::fromJson(
      patched(kStaticInfo, {{"lists", R"([{"isp_type":1,"country":"US","balance":3.9,)"
                                      R"("pak_name":"p","pak_id":1,"static_id":2}])"}}));
  ASSERT_TRUE(balance);
  EXPECT_EQ(balance->lists->at(0).balance, 3);
}

// Reads a whole 5 and expects the 5.0 of the sample back, so the written form depends on the
// member's type and not on how the value arrived.
TEST(ModelValues, TodayEntryWritesRealExpiryAndNoLocalFlag) {
  auto today = TodayListModel::fromJson(patched(kToday, {{"expire_time", "5"}}));
  ASSERT_TRUE(today);
  EXPECT_FALSE(today->isChecked);
  // Set to true before writing, so that the test would also catch a writer that leaves out flags
  // while they are false.
  today->isChecked = true;
  const std::string text = test::written(*today);
  EXPECT_EQ(text, kToday);
  EXPECT_EQ(text.find("isChecked"), std::string::npos);
}

// Reads, writes and reads again, then looks at ip: neither direction may convert it, whether it is
// plain or brindle text.
TEST(ModelValues, FavouriteKeepsPlainIpAndTodayEntryKeepsBrindleIp) {
  auto favorite = test::readText<FavoriteListModel>(test::written(*test::readText<FavoriteListModel>(kFavorite)));
  ASSERT_TRUE(favorite);
  EXPECT_EQ(favorite->ip, "198.51.100.7");
  auto today = test::readText<TodayListModel>(test::written(*test::readText<TodayListModel>(kToday)));
  ASSERT_TRUE(today);
  EXPECT_EQ(today->ip, "SVAx");
}

// Fills just type and port. The members left empty still appear, as null and in table order, so a
// stored free entry has the same keys as a bound one.
TEST(ModelValues, FreePortWritesAllNineKeysInOrder) {
  PortForwardModel freePort;
  freePort.type = 0;
  freePort.port = "20001";
  EXPECT_EQ(test::written(freePort),
            R"({"type":0,"port":"20001","bindTime":null,"bindIP":null,"city":null,)"
            R"("lineModel":null,"todayListModel":null,"favoriteListModel":null,)"
            R"("usedListModel":null})");
}

// An empty object must give the same model as default construction.
TEST(ModelValues, EmptyConfigReadsAllEmpty) {
  auto config = ConfigModel::fromJson({});
  ASSERT_TRUE(config);
  EXPECT_EQ(test::written(*config), test::written(ConfigModel{}));
  // The comparison above would also hold if both sides had some default value; these checks make
  // sure that the members are really empty.
  EXPECT_FALSE(config->flush_country.has_value());
  EXPECT_FALSE(config->verify_domian.has_value());
}

// The two types share one JSON shape, so a change to the key of one without the other fails here.
TEST(ModelValues, IspAndPostalWriteTheSameObject) {
  EXPECT_EQ(IspModel{"75001"}.toJson(), PostalModel{"75001"}.toJson());
  EXPECT_EQ(test::written(PostalModel{"75001"}), R"({"name":"75001"})");
}

// Members that belong to the running program start cleared after a read, and changing one does not
// alter the written text.
TEST(ModelValues, LocalFieldsStartClearedAndStayUnwritten) {
  auto language = test::readText<SettingLanguageModel>(kLanguage);
  ASSERT_TRUE(language);
  EXPECT_FALSE(language->isSelected);
  auto profile = test::readText<FingerprintBrowserModel>(kFingerprint);
  ASSERT_TRUE(profile);
  EXPECT_FALSE(profile->isOpened);

  LastIspLineModel row("20001", *test::readText<LineModel>(kLine));
  EXPECT_EQ(row.detectState, 0);
  EXPECT_EQ(row.detectResult, 0);
  // Moved off its starting value, so the exact match below shows that a row's progress is not
  // written even when it has some.
  row.detectState = 2;
  EXPECT_EQ(test::written(row), R"({"port":"20001","line":)" + kLine + "}");
}

// Checks the writer's text directly, since DetectURLModel has no reader for a round trip.
TEST(ModelValues, BuiltOnlyModelsWriteTheirKeys) {
  EXPECT_EQ(test::written(DetectURLModel{1, "Search history", 0}),
            R"({"type":1,"url":"Search history","canDeleted":0})");
  // The nested pairs come out as objects with a state and its city list. allStates and allCities
  // are not given here and are written as empty lists.
  TodayListApiFiltrateModel country("United States", {{"Texas", {"Dallas", "Austin"}}}, {"Comcast"});
  EXPECT_EQ(test::written(country),
            R"({"country":"United States","state":[{"state":"Texas","city":["Dallas","Austin"]}],)"
            R"("isp":["Comcast"],"allStates":[],"allCities":[]})");
}

// Runs the tolerant and the strict list reader on the same input. Of five entries, the second
// lacks its port, the third is no object and the fourth has a bad nested line.
TEST(StoredModelList, BadEntriesAreSkippedAndReported) {
  const auto stored = boost::json::parse(
      R"([{"type":0,"port":"20001"},{"type":0},5,{"type":0,"port":"20002","lineModel":{"ip":1}}, )"
      R"({"type":0,"port":"20003"}])").as_array();
  std::vector<std::string> skipped;
  // Keeps the first and last entries, in order, and adds one message to skipped for each entry
  // left out.
  const auto ports = readModelList<PortForwardModel>(stored, &skipped);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].port, "20001");
  EXPECT_EQ(ports[1].port, "20003");
  // The index counts from 0 in the stored list, not among the entries kept: the bad line is [3],
  // although just one entry was kept before it.
  EXPECT_EQ(skipped, (std::vector<std::string>{"[1].port: missing", "[2]: expected object",
                                               "[3].lineModel.ip: expected text"}));

  // The strict reader gives no list at all and reports the first fault it meets, here the entry at
  // index 1.
  const auto strict = readModelArray<PortForwardModel>(stored);
  ASSERT_FALSE(strict);
  EXPECT_EQ(strict.error().describe(), "[1].port: missing");
}

// Goes through text, as storage does, rather than handing the JSON value straight back. One entry
// is free and the other holds a line, so both empty and nested members take part.
TEST(StoredModelList, WrittenListReadsBackWhole) {
  std::vector<PortForwardModel> ports(2);
  ports[0].type = 0;
  ports[0].port = "20001";
  ports[1].type = 1;
  ports[1].port = "20002";
  ports[1].lineModel = *test::readText<LineModel>(kLine);
  const auto text = toJsonText(writeModelList(ports));
  std::vector<std::string> skipped;
  const auto back = readModelList<PortForwardModel>(boost::json::parse(text).as_array(), &skipped);
  // Checked apart from the size, so that a failure shows an entry was refused on reading and not
  // lost on writing.
  EXPECT_TRUE(skipped.empty());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(test::written(back[1]), test::written(ports[1]));
}

// A record the program builds without filling every key must still read back once stored.
template <class M>
class ProgramBuiltModel : public ::testing::Test {};

using ReadableModels =
    ::testing::Types<LineModel, TodayListModel, FavoriteListModel, UsedListModel, PortForwardModel,
                     ConfigModel, UpdateModel, PopupModel, BannerModel, GlobalBalanceModel,
                     NoticeModel, NoticeListModel, SettingLanguageModel, FingerprintBrowserModel,
                     CountryModel, StateModel, CityModel, IspModel, PostalModel, StaticInfoModel,
                     StaticInfoListModel, StaticIpAreaInfoModel, StaticIpInfoModel,
                     StaticIpInfoListModel, StaticCountryListModel, LoginModel, LoginInfoModel,
                     LoginAuthInfoModel, PayUrlModel>;
// Runs the typed test once for each type in the list above. A new model with a reader and a writer
// is covered here after it has been added to that list.
TYPED_TEST_SUITE(ProgramBuiltModel, ReadableModels);

// Required members have to start with values that their own reader accepts. A default BannerModel
// writes its id as 0 and its img as "", and both read back, while an empty optional goes through
// as null. A model whose default text failed its reader would be lost on loading.
TYPED_TEST(ProgramBuiltModel, DefaultModelSurvivesStorage) {
  const std::string stored = test::written(TypeParam{});
  auto back = test::readText<TypeParam>(stored);
  // Stops before back is dereferenced without a value, and prints the reader's error with its
  // path.
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(test::written(*back), stored);
}

}  // namespace
}  // namespace app
