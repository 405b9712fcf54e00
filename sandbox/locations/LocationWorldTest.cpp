/*
 * Builds a tiny location world from handwritten inputs and checks its order, its filtering, the
 * errors on unmatched names, the generated zips and the JSON documents written from it. Every test
 * but the zip one starts from a fresh copy of the same inputs, so it can change its copy without
 * affecting the others. The expected values rest on those shared inputs, so a change there must be
 * carried into the assertions.
 */
#include "LocationWorld.h"

#include <boost/json/serialize.hpp>
#include <gtest/gtest.h>

#include <set>

#include "LocationDocumentsWriter.h"

namespace sandbox {
namespace {

// The entries set up the edge cases: unsorted codes, Guam without a city, Tinytown's 900 people
// under the default threshold of 15000, Houston twice above it, and Canillo, big enough but in a
// country that isn't sold.
WorldInputs smallWorld() {
  WorldInputs inputs;
  inputs.countryCodes = {"ZW", "DE", "AD", "US"};
  inputs.subdivisions = {{"US", "Texas"}, {"US", "Maine"}, {"US", "Guam"}, {"DE", "Bayern"}, {"DE", "Berlin"}, {"AD", "Canillo"}};
  inputs.cities = {
      {"US", "Texas", "Austin", 931830},        {"US", "Texas", "Houston", 2296224},
      {"US", "Texas", "Tinytown", 900},         {"US", "State of Maine", "Portland", 66000},
      {"US", "Texas", "Houston", 20000},        {"DE", "Bavaria", "Munich", 1260391},
      {"DE", "Berlin", "Berlin", 3426354},      {"AD", "Canillo", "Canillo", 20000},
  };
  inputs.sold = {{"US", {"AT&T", "Comcast"}, {{"Texas", "Austin", "73301"}}},
                 {"DE", {"O2"}, {{"Berlin", "Berlin", "10115"}}}};
  inputs.stateAliases = {{"US:State of Maine", "Maine"}, {"DE:Bavaria", "Bayern"}};
  return inputs;
}

TEST(LocationWorldTest, SoldCountriesComeFirstWithTheirSubdivisionsAndCitiesAboveTheThreshold) {
  const auto world = buildLocationWorld(smallWorld());
  std::vector<std::string> codes;
  for (const auto& country : world.countries) codes.push_back(country.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"US", "DE", "AD", "ZW"}));

  const auto& us = world.countries[0];
  ASSERT_EQ(us.states.size(), 2u) << "Guam holds no city and is left out";
  EXPECT_EQ(us.states[0].name, "Maine");
  EXPECT_EQ(us.states[1].name, "Texas");
  ASSERT_EQ(us.states[1].cities.size(), 2u) << "Tinytown is below the threshold, Houston is named once";
  EXPECT_EQ(us.states[1].cities[0].name, "Houston") << "biggest first";
  EXPECT_EQ(us.states[1].cities[1].postal, "73301") << "a featured city keeps its zip";
  EXPECT_EQ(us.isps, (std::vector<std::string>{"AT&T", "Comcast"}));
  EXPECT_EQ(world.countries[1].states[0].name, "Bayern") << "the database's English name maps to the ISO name";
  EXPECT_TRUE(world.countries[2].states.empty()) << "a country the stand-in does not sell has no subdivisions";

  // Featured cities lead, in the sold countries' order. The rest go by country and then state
  // name, so Portland with 66000 people precedes Houston with 2296224, because Maine sorts before
  // Texas.
  std::vector<std::string> catalogue;
  for (const auto& city : world.catalogue) catalogue.push_back(city.country + ":" + city.city + (city.featured ? "*" : ""));
  EXPECT_EQ(catalogue, (std::vector<std::string>{"US:Austin*", "DE:Berlin*", "US:Portland", "US:Houston", "DE:Munich"}));
}

TEST(LocationWorldTest, ARegionOrFeaturedCityThatMatchesNothingStopsTheBuild) {
  auto unknownRegion = smallWorld();
  // Without the alias, Bavaria matches neither Bayern nor Berlin, and the message must name the
  // region by its alias key.
  unknownRegion.stateAliases.erase("DE:Bavaria");
  try {
    buildLocationWorld(unknownRegion);
    FAIL() << "built without the alias";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("DE:Bavaria"), std::string::npos) << error.what();
  }
  auto missingFeatured = smallWorld();
  missingFeatured.sold[0].featured.push_back({"Texas", "Dallas", "75001"});
  EXPECT_THROW(buildLocationWorld(missingFeatured), std::runtime_error);
}

TEST(LocationWorldTest, GeneratedZipsFollowTheCountrysFormatAndNeverRepeat) {
  struct Case {
    std::string country;
    std::size_t length;
    std::size_t dash;  // position of "-", or npos
  };
  // For formats without a dash, npos is exactly what find returns; JP's 8 characters have theirs
  // at index 3, as in 100-0001.
  for (const auto& c : std::vector<Case>{{"US", 5, std::string::npos}, {"DE", 5, std::string::npos}, {"JP", 8, 3},
                                         {"BR", 9, 5}, {"GB", 7, std::string::npos}}) {
    SCOPED_TRACE(c.country);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < 4000; ++i) {
      const std::string postal = generatedPostal(c.country, i);
      EXPECT_EQ(postal.size(), c.length) << postal;
      EXPECT_EQ(postal.find('-'), c.dash) << postal;
      EXPECT_TRUE(seen.insert(postal).second) << postal << " repeats";
    }
  }
}

TEST(LocationWorldTest, DocumentsAreWrittenInTheClientsFormats) {
  const auto world = buildLocationWorld(smallWorld());
  const auto area = areaDocument(world);
  EXPECT_EQ(boost::json::serialize(area[1]),
            R"({"code":"DE","states":[{"code":"Bayern","citys":[{"code":"Munich"}]},{"code":"Berlin","citys":[{"code":"Berlin"}]}]})");
  EXPECT_EQ(boost::json::serialize(area[2]), R"({"code":"AD","states":[]})");
  EXPECT_EQ(boost::json::serialize(ispDocument(world)), R"({"US":[{"name":"AT&T"},{"name":"Comcast"}],"DE":[{"name":"O2"}]})");
  const auto postal = postalDocument(world);
  ASSERT_EQ(postal.at("US").as_array().size(), 3u);
  // Bayern sorts before Berlin, so Munich's zip takes index 0 and Berlin's featured one index 1.
  EXPECT_EQ(postal.at("DE").as_array()[1].at("name"), "10115");
  // The first document holds the sequence that ends a C++ raw string literal with the delimiter
  // quenbyloc, and must be refused.
  EXPECT_THROW(locationDocumentsSource(world, {")quenbyloc\"", "{}", "{}"}), std::runtime_error);
}

}  // namespace
}  // namespace sandbox
