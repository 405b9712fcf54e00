/*
 * Joins the ISO subdivisions with the database's cities into one world: for each sold country,
 * regions with their cities and postal codes, then the remaining countries as bare codes.
 * regionsOf matches and orders the cities, soldCountry numbers the postal codes in that order, and
 * requireFeaturedCities checks the result against the sales list. Mismatches are gathered over all
 * sold countries and thrown together. The order of regions and cities is therefore part of the
 * output: changing it gives cities other postal codes.
 */
#include "LocationWorld.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace sandbox {
namespace {

// Pads with zeros up to width, a minimum only: 1067 at width 5 gives "01067", while a longer
// number is printed in full.
std::string digits(unsigned long value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*lu", width, value);
  return buffer;
}

struct Region {
  std::string name;
  // Points into WorldInputs::cities, so the inputs must outlive the regions and stay unchanged
  // meanwhile.
  std::vector<const GeoCity*> cities;
};

using Regions = std::vector<Region>;

// The pointer stays valid only while the vector neither grows nor is reordered. Of two regions
// with one name, the first is found.
Region* regionNamed(Regions& regions, const std::string& name) {
  const auto found = std::find_if(regions.begin(), regions.end(), [&](const Region& r) { return r.name == name; });
  return found == regions.end() ? nullptr : &*found;
}

// The sold country's subdivisions with the cities that lie in them; names that match nothing
// are collected in unmatched.
Regions regionsOf(const WorldInputs& inputs, const std::string& country, std::vector<std::string>& unmatched) {
  Regions regions;
  for (const auto& subdivision : inputs.subdivisions) {
    if (subdivision.country == country) regions.push_back({subdivision.name, {}});
  }
  for (const auto& city : inputs.cities) {
    if (city.country != country || city.population < inputs.populationThreshold) continue;
    // "DE" with state "Bavaria" looks up "DE:Bavaria" and continues as "Bayern"; a state without
    // an alias is matched under its own name.
    const auto alias = inputs.stateAliases.find(country + ":" + city.state);
    const std::string& name = alias == inputs.stateAliases.end() ? city.state : alias->second;
    Region* region = regionNamed(regions, name);
    if (!region) {
      // Reports the database's own state name, which is the key a new alias would need. Each such
      // city adds an entry; buildLocationWorld removes the repeats.
      unmatched.push_back(country + ":" + city.state);
      continue;
    }
    // The database lists a few places twice in one region; the area list names each once.
    const bool known = std::any_of(region->cities.begin(), region->cities.end(),
                                   [&](const GeoCity* c) { return c->name == city.name; });
    if (!known) region->cities.push_back(&city);
  }
  // Regions left without a city, for instance because all its cities are under the population
  // threshold, do not appear in the area list.
  std::erase_if(regions, [](const Region& r) { return r.cities.empty(); });
  std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.name < b.name; });
  for (auto& region : regions) {
    // Largest first; the stable sort leaves cities of equal population in database order, so the
    // same inputs give the same postal codes.
    std::stable_sort(region.cities.begin(), region.cities.end(),
                     [](const GeoCity* a, const GeoCity* b) { return a->population > b->population; });
  }
  return regions;
}

const FeaturedCity* featuredAt(const SoldCountry& sold, const std::string& state, const std::string& city) {
  for (const auto& featured : sold.featured) {
    if (featured.state == state && featured.city == city) return &featured;
  }
  return nullptr;
}

WorldCountry soldCountry(const SoldCountry& sold, const Regions& regions) {
  std::set<std::string> taken;
  // The featured postal codes are reserved before any is generated, because a featured city may
  // come later in the walk than the city that would otherwise get its code.
  for (const auto& featured : sold.featured) taken.insert(featured.postal);
  WorldCountry country{sold.code, {}, sold.isps};
  // Runs on through all regions of the country; restarting it for each region would hand out the
  // same codes again.
  std::size_t next = 0;
  for (const auto& region : regions) {
    WorldState state{region.name, {}};
    for (const GeoCity* city : region.cities) {
      std::string postal;
      if (const auto* featured = featuredAt(sold, region.name, city->name)) {
        postal = featured->postal;
      } else {
        // The index moves on even when a code is taken. In the US index 1 gives 20007; if a
        // featured city has that code, the loop goes on to index 2 and 20014. Featured cities use
        // up no index.
        do postal = generatedPostal(sold.code, next++);
        while (taken.count(postal));
      }
      state.cities.push_back({city->name, postal});
    }
    country.states.push_back(std::move(state));
  }
  return country;
}

void requireFeaturedCities(const SoldCountry& sold, const WorldCountry& country, std::vector<std::string>& missing) {
  for (const auto& featured : sold.featured) {
    bool found = false;
    for (const auto& state : country.states) {
      if (state.name != featured.state) continue;
      // Region names are unique by now, since a second region of the same name receives no cities
      // and is dropped, so a later state cannot overwrite found.
      found = std::any_of(state.cities.begin(), state.cities.end(), [&](const WorldCity& c) { return c.name == featured.city; });
    }
    if (!found) missing.push_back(sold.code + ":" + featured.state + ":" + featured.city);
  }
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

void appendCatalogue(const WorldCountry& country, const SoldCountry& sold, bool featured,
                     std::vector<CatalogueCity>& catalogue) {
  if (featured) {
    // Taken from the sales list itself, which keeps its order; requireFeaturedCities has already
    // made sure that these cities exist in the world.
    for (const auto& city : sold.featured) catalogue.push_back({sold.code, city.state, city.city, city.postal, true});
    return;
  }
  for (const auto& state : country.states) {
    for (const auto& city : state.cities) {
      if (!featuredAt(sold, state.name, city.name)) catalogue.push_back({country.code, state.name, city.name, city.postal, false});
    }
  }
}

}  // namespace

std::map<std::string, std::string> geonamesStateAliases() {
  // The key is the country code and the database's state name, the value the subdivision's name,
  // compared byte for byte: accents count, as in "JP:Hyōgo" to "Hyogo".
  return {
      {"US:State of Maine", "Maine"},
      {"US:State of Wyoming", "Wyoming"},
      {"DE:Bavaria", "Bayern"},
      {"DE:Hesse", "Hessen"},
      {"DE:Lower Saxony", "Niedersachsen"},
      {"DE:North Rhine-Westphalia", "Nordrhein-Westfalen"},
      {"DE:Rhineland-Palatinate", "Rheinland-Pfalz"},
      {"DE:Saxony", "Sachsen"},
      {"DE:Saxony-Anhalt", "Sachsen-Anhalt"},
      {"DE:Free State of Thuringia", "Thüringen"},
      {"DE:Free and Hanseatic City of Hamburg", "Hamburg"},
      {"JP:Aichi Prefecture", "Aichi"},
      {"JP:Fukushima-ken", "Fukushima"},
      {"JP:Hyōgo", "Hyogo"},
      {"JP:Ishikawa Prefecture", "Ishikawa"},
      {"JP:Kagawa Prefecture", "Kagawa"},
      {"JP:Kagoshima Prefecture", "Kagoshima"},
      {"JP:Mie Prefecture", "Mie"},
      {"JP:Nara Prefecture", "Nara"},
      {"JP:Oita Prefecture", "Oita"},
      {"JP:Okayama Prefecture", "Okayama"},
      {"JP:Saga Prefecture", "Saga"},
      {"JP:Shiga Prefecture", "Shiga"},
      {"JP:Shizuoka Prefecture", "Shizuoka"},
      {"JP:Ōsaka", "Osaka"},
      {"BR:Estado de Bahia", "Bahia"},
      {"BR:Federal District", "Distrito Federal"},
  };
}

std::string generatedPostal(const std::string& country, std::size_t index) {
  const unsigned long i = index;
  // Distinct indexes give distinct numbers, and they stay at five digits up to index 11428, which
  // gives 99996.
  if (country == "US") return digits(20000 + 7 * i, 5);
  if (country == "DE") return digits(1067 + 11 * i, 5);
  // Index 1234 gives 101 + 1 and 234 * 9, so "102-2106"; the second part is at most 999 * 9 = 8991
  // and keeps to four digits.
  if (country == "JP") return digits(101 + i / 1000, 3) + "-" + digits(i % 1000 * 9, 4);
  // Index 30 gives 10210 and 1110 % 1000, so "10210-110".
  if (country == "BR") return digits(10000 + 7 * i, 5) + "-" + digits(i * 37 % 1000, 3);
  if (country == "GB") {
    // The letters advance once every nine indexes, the right one first: index 0 gives "AA1 0AB",
    // index 10 gives "AB2 0AB".
    const std::string area{static_cast<char>('A' + i / 9 / 26 % 26), static_cast<char>('A' + i / 9 % 26)};
    return area + std::to_string(1 + i % 9) + " " + std::to_string(i % 10) + "AB";
  }
  return digits(100000 + 13 * i, 6);
}

LocationWorld buildLocationWorld(const WorldInputs& inputs) {
  LocationWorld world;
  std::vector<std::string> unmatched, missing;
  std::set<std::string> soldCodes;
  std::vector<WorldCountry> sold;
  for (const auto& country : inputs.sold) {
    soldCodes.insert(country.code);
    // sold[i] is built from inputs.sold[i], and the catalogue loops below rely on the two lists
    // running in step.
    sold.push_back(soldCountry(country, regionsOf(inputs, country.code, unmatched)));
    requireFeaturedCities(country, sold.back(), missing);
  }
  if (!unmatched.empty() || !missing.empty()) {
    std::sort(unmatched.begin(), unmatched.end());
    // std::unique removes only neighbouring repeats, hence the sort before it.
    unmatched.erase(std::unique(unmatched.begin(), unmatched.end()), unmatched.end());
    throw std::runtime_error("regions without an ISO subdivision: [" + joined(unmatched) + "]; featured cities not found: [" +
                             joined(missing) + "]");
  }
  // Two separate passes put the featured cities of all countries ahead of every other city. Both
  // must run before sold is moved into the world.
  for (std::size_t i = 0; i < sold.size(); ++i) appendCatalogue(sold[i], inputs.sold[i], true, world.catalogue);
  for (std::size_t i = 0; i < sold.size(); ++i) appendCatalogue(sold[i], inputs.sold[i], false, world.catalogue);
  world.countries = std::move(sold);
  std::vector<std::string> others;
  for (const auto& code : inputs.countryCodes) {
    if (!soldCodes.count(code)) others.push_back(code);
  }
  std::sort(others.begin(), others.end());
  // Countries that are not sold follow in code order with no states and no ISPs.
  for (auto& code : others) world.countries.push_back({std::move(code), {}, {}});
  return world;
}

}  // namespace sandbox
