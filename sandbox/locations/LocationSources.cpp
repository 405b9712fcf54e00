/*
 * Reads the raw material for the location world: countries and subdivisions from iso-codes JSON
 * files, cities from libgeonames. The JSON readers share isoList, which loads a file and picks out
 * its list, and textOf, which takes a required string from an entry; both throw on an unexpected
 * shape, so a damaged file cannot pass as a short list. The city reader instead tolerates gaps.
 */
#include "LocationSources.h"

#include <boost/json/parse.hpp>
#include <geonames.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sandbox {
namespace {

boost::json::array isoList(const std::filesystem::path& file, const char* member) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::stringstream text;
  text << in.rdbuf();
  boost::system::error_code error;
  auto json = boost::json::parse(text.str(), error);
  // A parse error, a top level that is not an object and a missing member all end as null, so one
  // message covers them.
  const auto* list = error || !json.is_object() ? nullptr : json.as_object().if_contains(member);
  if (!list || !list->is_array()) throw std::runtime_error(file.string() + " is not an iso-codes list");
  // Returns a copy, because the parsed document is destroyed on return.
  return list->as_array();
}

std::string textOf(const boost::json::value& entry, const char* key) {
  const auto* value = entry.is_object() ? entry.as_object().if_contains(key) : nullptr;
  if (!value || !value->is_string()) throw std::runtime_error(std::string("an iso-codes entry lacks ") + key);
  return std::string(value->as_string());
}

// "Wales [Cymru GB-CYM]" -> "Wales": the bracket holds another language's name and code.
std::string withoutAlternatives(std::string name) {
  const auto bracket = name.find(" [");
  if (bracket != std::string::npos) name.erase(bracket);
  return name;
}

}  // namespace

std::vector<std::string> readIsoCountryCodes(const std::filesystem::path& isoCodesDir) {
  std::vector<std::string> codes;
  for (const auto& entry : isoList(isoCodesDir / "iso_3166-1.json", "3166-1")) codes.push_back(textOf(entry, "alpha_2"));
  return codes;
}

std::vector<IsoSubdivision> readIsoSubdivisions(const std::filesystem::path& isoCodesDir) {
  std::vector<IsoSubdivision> subdivisions;
  for (const auto& entry : isoList(isoCodesDir / "iso_3166-2.json", "3166-2")) {
    if (entry.as_object().contains("parent")) continue;
    const std::string code = textOf(entry, "code");
    // The country is the part before the hyphen: "GB-WLS" gives "GB". Without a hyphen find yields
    // npos and the whole code is kept.
    subdivisions.push_back({code.substr(0, code.find('-')), withoutAlternatives(textOf(entry, "name"))});
  }
  return subdivisions;
}

std::vector<GeoCity> readGeonamesCities() {
  std::vector<GeoCity> cities;
  const gint count = geonames_get_n_cities();
  cities.reserve(static_cast<std::size_t>(count));
  for (gint i = 0; i < count; ++i) {
    GeonamesCity* city = geonames_get_city(i);
    // An index that yields no city is skipped, so the result may be shorter than count.
    if (!city) continue;
    // Constructing a std::string from a null pointer is undefined, so a missing text becomes an
    // empty one.
    auto text = [](const gchar* value) { return std::string(value ? value : ""); };
    // The texts are copied into strings before the city that owns them is freed.
    cities.push_back({text(geonames_city_get_country_code(city)), text(geonames_city_get_state(city)),
                      text(geonames_city_get_name(city)), geonames_city_get_population(city)});
    geonames_city_free(city);
  }
  return cities;
}

}  // namespace sandbox
