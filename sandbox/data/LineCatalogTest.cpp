/*
 * Checks the generated line catalogue against the option lists that clients choose from and
 * against the ISO 3166-1 country file. The documents are parsed from their JSON text, so keys and
 * nesting are tested along with the contents. One catalogue is generated for the suite, and the
 * tests only read it.
 */
#include "LineCatalog.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <tuple>

#include "LocationDocuments.h"

namespace sandbox {
namespace {

// A file that cannot be opened gives empty text, which the parser rejects by throwing, so a
// missing ISO file fails the test instead of passing with no countries to check.
boost::json::value parsedFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return boost::json::parse(text.str());
}

std::string text(const boost::json::value& value, const char* key) { return std::string(value.at(key).as_string()); }

class LineCatalogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { catalog_ = new LineCatalog(LineCatalog::generate()); }
  static void TearDownTestSuite() { delete catalog_; }
  static LineCatalog* catalog_;
};
LineCatalog* LineCatalogTest::catalog_ = nullptr;

TEST_F(LineCatalogTest, TheAreaListHoldsEveryIsoCountryAndTheSoldCountriesPlaces) {
  std::set<std::string> listed;
  std::map<std::string, std::size_t> states, cities;
  const auto area = boost::json::parse(areaListDocument());
  for (const auto& country : area.as_array()) {
    listed.insert(text(country, "code"));
    for (const auto& state : country.at("states").as_array()) {
      // A country without states never reaches this line and gets no entry; reading states["FR"]
      // below then creates one with the value 0.
      ++states[text(country, "code")];
      cities[text(country, "code")] += state.at("citys").as_array().size();
    }
  }
  const auto iso = parsedFile(QUENBY_ISO_CODES_DIR "/iso_3166-1.json");
  for (const auto& country : iso.at("3166-1").as_array()) {
    EXPECT_TRUE(listed.count(text(country, "alpha_2"))) << text(country, "alpha_2");
  }
  // The loop has shown that no ISO code is absent; the exact size now rules out additional codes.
  EXPECT_EQ(listed.size(), 249u);
  EXPECT_EQ(states["US"], 51u) << "50 states and the District of Columbia";
  EXPECT_EQ(states["DE"], 16u);
  EXPECT_EQ(states["GB"], 4u);
  EXPECT_EQ(states["JP"], 47u);
  EXPECT_EQ(states["BR"], 27u);
  EXPECT_GT(cities["US"], 3000u);
  EXPECT_EQ(states["FR"], 0u) << "a country the stand-in does not sell lists no places";
}

// Every state, city, ISP and zip the client can choose has an online line to find.
TEST_F(LineCatalogTest, EveryChoiceOfTheOptionListsFindsLines) {
  std::set<std::tuple<std::string, std::string, std::string>> places;
  std::set<std::pair<std::string, std::string>> isps, postals;
  for (const auto& line : catalog_->lines()) {
    // matching() returns online lines only, so a choice backed by nothing but offline lines has to
    // count as a failure.
    if (!line.online) continue;
    places.emplace(line.code, line.state, line.city);
    isps.emplace(line.code, line.isp);
    postals.emplace(line.code, line.postal);
  }
  std::size_t checked = 0;
  const auto area = boost::json::parse(areaListDocument());
  for (const auto& country : area.as_array()) {
    for (const auto& state : country.at("states").as_array()) {
      for (const auto& city : state.at("citys").as_array()) {
        EXPECT_TRUE(places.count({text(country, "code"), text(state, "code"), text(city, "code")}))
            << text(country, "code") << "/" << text(state, "code") << "/" << text(city, "code");
        ++checked;
      }
    }
  }
  // Without this count an empty area list would pass, as the loops would check nothing.
  EXPECT_EQ(checked, soldCities().size());
  for (const auto& [document, found] : {std::pair{ispListDocument(), &isps}, std::pair{postalListDocument(), &postals}}) {
    const auto lists = boost::json::parse(document);
    for (const auto& [code, list] : lists.as_object()) {
      for (const auto& entry : list.as_array()) {
        EXPECT_TRUE(found->count({std::string(code), text(entry, "name")})) << code << " " << text(entry, "name");
      }
    }
  }
  // The empty postal code and IP range do not filter. The limit of 10 leaves room for surplus
  // lines to show up, so a result of one means that exactly one line matches.
  const auto lines = catalog_->matching({"US", "Ohio", "Columbus", "", "Spectrum", "", ""}, 10);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->city, "Columbus");
}

TEST_F(LineCatalogTest, FeaturedCitiesComeFirstWithEightLinesPerIsp) {
  const auto& lines = catalog_->lines();
  ASSERT_GT(lines.size(), 336u);
  EXPECT_EQ(lines[0].sn, "US00001");
  EXPECT_EQ(lines[0].city, "Austin");
  EXPECT_EQ(lines[0].isp, "AT&T");
  EXPECT_EQ(lines[0].ip, "192.0.2.1");
  EXPECT_EQ(lines[335].city, "Rio de Janeiro");
  // Index 6 is the seventh line, counted from one.
  EXPECT_FALSE(lines[6].online) << "every seventh featured line is offline";
  EXPECT_FALSE(lines[336].postal.empty());
  // The three documentation blocks give 254 host addresses each, 3 x 254 = 762, which fill the
  // indices 0 to 761.
  EXPECT_EQ(lines[762].ip, "198.18.0.1") << "after the documentation blocks, the benchmarking block";
  std::set<std::string> ips;
  for (const auto& line : lines) ips.insert(line.ip);
  // SandboxData::removeToday picks entries by IP, so two lines with one address would be dropped
  // together.
  EXPECT_EQ(ips.size(), lines.size());
}

}  // namespace
}  // namespace sandbox
