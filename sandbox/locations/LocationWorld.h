#pragma once
// The stand-in's world of places, put together from the ISO lists and the cities database: every
// ISO country; for the countries it sells, their top-level subdivisions with the cities above
// the population threshold, a zip per city and the country's ISPs; and the cities in the order
// the line catalogue sells them (the featured ones first).
#include <map>
#include <string>
#include <vector>

#include "SoldLocations.h"

namespace sandbox {

struct IsoSubdivision {
  std::string country;  // alpha-2 code
  std::string name;     // as the ISO list names it, without bracketed alternatives
};

struct GeoCity {
  std::string country;  // alpha-2 code
  std::string state;    // the database's English name of the first-level region
  std::string name;
  unsigned population = 0;
};

struct WorldInputs {
  std::vector<std::string> countryCodes;  // every ISO 3166-1 alpha-2 code
  std::vector<IsoSubdivision> subdivisions;
  std::vector<GeoCity> cities;
  std::vector<SoldCountry> sold;
  // "DE:Bavaria" -> "Bayern": the database's region name -> the ISO subdivision's name, where
  // the two differ.
  std::map<std::string, std::string> stateAliases;
  unsigned populationThreshold = 15000;
};

struct WorldCity {
  std::string name;
  std::string postal;
};

struct WorldState {
  std::string name;
  std::vector<WorldCity> cities;  // biggest first
};

struct WorldCountry {
  std::string code;
  std::vector<WorldState> states;  // by name; only subdivisions that hold a city
  std::vector<std::string> isps;   // empty for a country the stand-in does not sell
};

struct CatalogueCity {
  std::string country, state, city, postal;
  bool featured = false;
};

struct LocationWorld {
  std::vector<WorldCountry> countries;  // the sold ones first, in their order, then by code
  std::vector<CatalogueCity> catalogue;
};

// The region names of the cities database that differ from the ISO subdivisions' names.
std::map<std::string, std::string> geonamesStateAliases();

// Throws std::runtime_error naming every region or featured city that does not match, so
// the data cannot drift from the catalogue unnoticed.
LocationWorld buildLocationWorld(const WorldInputs& inputs);

// A plausible zip of the country's format, different for every index.
std::string generatedPostal(const std::string& country, std::size_t index);

}  // namespace sandbox
