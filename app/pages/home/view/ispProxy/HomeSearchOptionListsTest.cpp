// The option lists from the bundled assets, the cache and the stand-in's downloads, over
// loopback HTTP.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <boost/json/parse.hpp>

#include "common/KeyValueFile.h"
#include "http/HttpTestSupport.h"
#include "LocationDocuments.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

using testing::waitFor;

// One entry per list, each different from the bundled lists, so a size of 1 or a name like Orange
// shows which source the model took its options from.
const char* const kSmallArea = R"([{"code":"FR","states":[{"code":"Occitanie","citys":[{"code":"Toulouse"}]}]}])";
const char* const kSmallIsps = R"({"FR":[{"name":"Orange"}]})";
const char* const kSmallPostals = R"({"FR":[{"name":"31000"}]})";

// Each test gets its own sandbox, with its own stores and home directory. The model is built on
// the sandbox's stores and on fileStore_, so sandbox_ has to stay declared first: members are
// built in that order and destroyed in reverse.
class HomeSearchOptionListsTest : public ::testing::Test {
 protected:
  HomeSearchOptionListsTest()
      : fileStore_(sandbox_.home_.path() + "/file_store.json"),
        model_(sandbox_.stores_->preferences(), sandbox_.stores_->localStorage(), fileStore_, {}) {}

  // Reads the raw text under the key without parsing it, so a test can compare the cache byte for
  // byte and also see text that is not a valid list.
  std::optional<std::string> cached(const char* key) const { return sandbox_.stores_->preferences().textValue(key); }
  // Fills the cache through the same storage setters the model uses after a good asset or
  // download.
  void cacheSmallLists() {
    auto& storage = sandbox_.stores_->localStorage();
    storage.setAreaJson(kSmallArea);
    storage.setIspJson(kSmallIsps);
    storage.setPostalJson(kSmallPostals);
  }
  std::vector<std::string> countryCodes() const {
    std::vector<std::string> codes;
    for (const auto& country : model_.countryModels()) codes.push_back(country.code);
    return codes;
  }
  // A copy of the bundled assets in a directory of its own, to break one of them.
  QString copiedAssets() {
    // The closing slash is needed, because readAsset puts the file name straight after the
    // directory. The directory is made first since QFile::copy does not create one.
    const QString dir = sandbox_.home_.path() + "/assets/";
    QDir().mkpath(dir);
    for (const char* name : {"areaList.json", "ispList.json", "postalList.json"}) {
      QFile::copy(QStringLiteral(":/json/") + name, dir + name);
    }
    return dir;
  }
  // An empty name leaves its address unset, and getJsonFileFrom then starts no download for that
  // list. A name may carry a folder: "half/areaList.json" is asked for as
  // /download/half/areaList.json.
  ConfigModel downloads(const std::string& area, const std::string& isp, const std::string& postal) const {
    ConfigModel config;
    const std::string base = sandbox_.base(sandbox::ApiServer::pc) + "/download/";
    if (!area.empty()) config.area_json = base + area;
    if (!isp.empty()) config.isp_json = base + isp;
    if (!postal.empty()) config.postal_json = base + postal;
    return config;
  }
  // True once the server has recorded the request. The reply may still be on its way then, so a
  // test that checks its effect has to wait further.
  bool requested(const std::string& path) const { return !sandbox_.recordsOf("/download/" + path).empty(); }

  testing::SandboxFixture sandbox_;
  KeyValueFile fileStore_;
  HomeSearchViewModel model_;
};

TEST_F(HomeSearchOptionListsTest, AFirstStartCachesTheBundledListsAndALaterStartReadsTheCache) {
  model_.getLocalJsonFile();
  // The cache holds the deciphered text itself, not the parsed list written out again, so it must
  // equal the document exactly.
  EXPECT_EQ(cached(prefs::kAreaJson), std::string(sandbox::areaListDocument()));
  EXPECT_EQ(cached(prefs::kIspJson), std::string(sandbox::ispListDocument()));
  EXPECT_EQ(cached(prefs::kPostalJson), std::string(sandbox::postalListDocument()));
  EXPECT_EQ(model_.countryModels().size(), 249u);
  EXPECT_EQ(model_.countryModels().front().code, "US");
  EXPECT_GT(model_.cityModels().size(), 6000u);
  EXPECT_EQ(model_.ispModels().front().name, "AT&T");

  // The cache now differs from the assets, and the second model is given a directory without any.
  // A fallback to the assets would leave its lists empty, so it can't pass for a cache hit.
  cacheSmallLists();
  HomeSearchViewModel later(sandbox_.stores_->preferences(), sandbox_.stores_->localStorage(), fileStore_, {});
  later.setAssetDirectory(sandbox_.home_.path() + "/no-assets/");
  later.getLocalJsonFile();
  ASSERT_EQ(later.countryModels().size(), 1u) << "the cache, not the assets";
  EXPECT_EQ(later.cityModels().front().code, "Toulouse");
  EXPECT_EQ(later.ispModels().front().name, "Orange");
  EXPECT_EQ(later.postalModels().front().name, "31000");
}

// Each cache entry is unusable in its own way: no JSON at all, an ISP map whose DE entry is an
// object instead of an array, and an empty array where a map of countries belongs. Only the ISP
// asset is broken too, so only that list has no source left.
TEST_F(HomeSearchOptionListsTest, APoisonedCacheOrABadAssetCostsOnlyThatList) {
  auto& preferences = sandbox_.stores_->preferences();
  preferences.setText(prefs::kAreaJson, "not json");
  preferences.setText(prefs::kIspJson, R"({"US":[{"name":"AT&T"}],"DE":{"name":"O2"}})");
  preferences.setText(prefs::kPostalJson, "[]");
  const QString assets = copiedAssets();
  QFile broken(assets + "ispList.json");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
  broken.write("this is no brindle text");
  broken.close();
  model_.setAssetDirectory(assets);
  model_.getLocalJsonFile();
  EXPECT_EQ(model_.countryModels().size(), 249u) << "an unreadable cache falls back to the asset";
  EXPECT_EQ(cached(prefs::kAreaJson), std::string(sandbox::areaListDocument()));
  EXPECT_TRUE(model_.ispModels().empty()) << "neither the half-valid cache nor the broken asset is used";
  // assetDocument writes the cache only after the asset has read as a usable list, so the failed
  // fallback leaves the old text in place.
  EXPECT_EQ(cached(prefs::kIspJson), R"({"US":[{"name":"AT&T"}],"DE":{"name":"O2"}})");
  EXPECT_FALSE(model_.postalModels().empty()) << "the zip list loads although the ISP list failed";
}

TEST_F(HomeSearchOptionListsTest, TheConfigurationsDownloadsReplaceTheCacheAndTheOptions) {
  cacheSmallLists();
  model_.getLocalJsonFile();
  // Chosen before the download, to show that replacing the options does not clear what is in the
  // filter.
  model_.selectCountry("FR");
  model_.getJsonFileFrom(downloads("areaList.json", "", "postalList.json"));
  // Waiting on the cache is enough for the options as well: the download handler writes the cache
  // and then hands the list to the model in the same call.
  ASSERT_TRUE(waitFor([&] { return cached(prefs::kAreaJson) == std::string(sandbox::areaListDocument()) &&
                                   cached(prefs::kPostalJson) == std::string(sandbox::postalListDocument()); }));
  EXPECT_FALSE(requested("ispList.json")) << "no address, no download";
  EXPECT_EQ(cached(prefs::kIspJson), kSmallIsps);
  EXPECT_EQ(model_.countryModels().size(), 249u) << "every country of the new list is shown";
  EXPECT_GT(model_.stateModels().size(), 100u) << "with the states of all countries";
  EXPECT_EQ(model_.countryController(), "FR") << "the filter text stays";
  EXPECT_EQ(model_.ispModels().size(), 1u);
}

// Three kinds of bad reply, by folder: a body that does not arrive as JSON, JSON of another shape,
// and a list valid only in part. All three lists are asked for each time, and each must keep both
// its cached text and its options.
TEST_F(HomeSearchOptionListsTest, ATextBodyOrAWrongOrHalfValidDocumentChangesNothing) {
  cacheSmallLists();
  model_.getLocalJsonFile();
  for (const auto& variant : {"text/", "shape/", "half/"}) {
    SCOPED_TRACE(variant);
    const std::string v = variant;
    model_.getJsonFileFrom(downloads(v + "areaList.json", v + "ispList.json", v + "postalList.json"));
    ASSERT_TRUE(waitFor([&] {
      return requested(v + "areaList.json") && requested(v + "ispList.json") && requested(v + "postalList.json");
    }));
    // When nothing is meant to change there is no condition to wait for, so a predicate that stays
    // false lets the wait run its full time.
    waitFor([] { return false; }, 400);  // the replies' handlers have run
    EXPECT_EQ(cached(prefs::kAreaJson), kSmallArea);
    EXPECT_EQ(cached(prefs::kIspJson), kSmallIsps);
    EXPECT_EQ(cached(prefs::kPostalJson), kSmallPostals);
    EXPECT_EQ(countryCodes(), (std::vector<std::string>{"FR"}));
    EXPECT_EQ(model_.ispModels().size(), 1u);
    EXPECT_EQ(model_.postalModels().size(), 1u);
  }
  model_.getJsonFileFrom(downloads("missing.json", "", ""));
  ASSERT_TRUE(waitFor([&] { return requested("missing.json"); }));
  waitFor([] { return false; }, 200);
  EXPECT_EQ(cached(prefs::kAreaJson), kSmallArea) << "a 404 envelope is no area list";
}

// The model passes its downloads_ member as the owner of each request, so destroying the model has
// to drop the reply's handler. The storage outlives the model, which is why a late handler would
// show up as a changed cache.
TEST_F(HomeSearchOptionListsTest, ADownloadStillInFlightWhenTheModelGoesChangesNothing) {
  cacheSmallLists();
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(400);  // then the real list
  sandbox_.api().script("/download/areaList.json", slow);
  {
    HomeSearchViewModel leaving(sandbox_.stores_->preferences(), sandbox_.stores_->localStorage(), fileStore_, {});
    leaving.getJsonFileFrom(downloads("areaList.json", "", ""));
    // The model may go only after the server has the request; otherwise the test could pass
    // without a download ever being in flight.
    ASSERT_TRUE(waitFor([&] { return requested("areaList.json"); }));
  }
  // Well past the reply's delay: a download that outlived its model would have cached it.
  waitFor([] { return false; }, 1500);
  EXPECT_EQ(cached(prefs::kAreaJson), kSmallArea);
}

}  // namespace
}  // namespace app
