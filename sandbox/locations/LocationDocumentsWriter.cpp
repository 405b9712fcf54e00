/*
 * Renders one location world as three JSON documents and as the text of a C++ source file. The
 * caller serializes the documents and passes the texts back in, and they are embedded unchanged as
 * raw string literals beside a table of the sold cities. All lists follow the order of the world
 * they are given, so nothing is sorted here.
 */
#include "LocationDocumentsWriter.h"

#include <stdexcept>

namespace sandbox {
namespace {

constexpr const char* kDelimiter = "quenbyloc";

// Wraps each name in an object of its own, keeping order and duplicates: "Berlin" with key "code"
// becomes [{"code":"Berlin"}].
boost::json::array named(const std::vector<std::string>& names, const char* key) {
  boost::json::array list;
  for (const auto& name : names) list.push_back(boost::json::object{{key, name}});
  return list;
}

std::string literal(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Only the quote and the backslash are escaped; other bytes, UTF-8 included, pass through, so
    // the text must not contain a line break.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string rawLiteral(const std::string& text) {
  // Only the whole sequence of parenthesis, delimiter and quote would end the literal early; a
  // parenthesis followed directly by a quote may occur in a document.
  if (text.find(std::string(")") + kDelimiter + "\"") != std::string::npos) {
    throw std::runtime_error("a document holds the raw-string delimiter");
  }
  return std::string("R\"") + kDelimiter + "(" + text + ")" + kDelimiter + "\"";
}

}  // namespace

boost::json::array areaDocument(const LocationWorld& world) {
  boost::json::array countries;
  for (const auto& country : world.countries) {
    boost::json::array states;
    for (const auto& state : country.states) {
      std::vector<std::string> cities;
      for (const auto& city : state.cities) cities.push_back(city.name);
      states.push_back(boost::json::object{{"code", state.name}, {"citys", named(cities, "code")}});
    }
    countries.push_back(boost::json::object{{"code", country.code}, {"states", std::move(states)}});
  }
  return countries;
}

boost::json::object ispDocument(const LocationWorld& world) {
  boost::json::object lists;
  for (const auto& country : world.countries) {
    // An empty ISP list marks a country without lines, and its key is left out rather than given
    // an empty array.
    if (!country.isps.empty()) lists[country.code] = named(country.isps, "name");
  }
  return lists;
}

boost::json::object postalDocument(const LocationWorld& world) {
  boost::json::object lists;
  for (const auto& country : world.countries) {
    // The same test as in ispDocument, so both documents have the same countries as keys.
    if (country.isps.empty()) continue;
    std::vector<std::string> postals;
    for (const auto& state : country.states) {
      // Walks states and cities in the order areaDocument does, giving one entry per city.
      for (const auto& city : state.cities) postals.push_back(city.postal);
    }
    lists[country.code] = named(postals, "name");
  }
  return lists;
}

std::string locationDocumentsSource(const LocationWorld& world, const DocumentTexts& texts) {
  std::string source =
      "// Generated at build time by quenby_location_data from iso-codes and libgeonames.\n"
      "#include \"LocationDocuments.h\"\n\n"
      "namespace sandbox {\n"
      "namespace {\n\n"
      "const SoldCity kSoldCities[] = {\n";
  for (const auto& city : world.catalogue) {
    // The values fill a SoldCity by position, so their order must match the order of its members.
    source += "    {" + literal(city.country) + ", " + literal(city.state) + ", " + literal(city.city) + ", " +
              literal(city.postal) + ", " + (city.featured ? "true" : "false") + "},\n";
  }
  source += "};\n\n}  // namespace\n\n";
  // The returned view points at a string literal, which lives as long as the program.
  source += "std::string_view areaListDocument() { return " + rawLiteral(texts.area) + "; }\n\n";
  source += "std::string_view ispListDocument() { return " + rawLiteral(texts.isp) + "; }\n\n";
  source += "std::string_view postalListDocument() { return " + rawLiteral(texts.postal) + "; }\n\n";
  source += "std::span<const SoldCity> soldCities() { return kSoldCities; }\n\n}  // namespace sandbox\n";
  return source;
}

}  // namespace sandbox
