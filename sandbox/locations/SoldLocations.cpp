/*
 * Holds the fixed table of sold countries, each with its ISPs and featured cities, and hands out
 * one shared read-only copy.
 */
#include "SoldLocations.h"

namespace sandbox {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. Regions use the subdivision list's spelling, hence Bayern beside Munich.
const std::vector<SoldCountry>& soldCountries() {
  static const std::vector<SoldCountry> countries = {
      {"US",
       {"AT&T", "Comcast", "Verizon", "Spectrum"},
       {{"Texas", "Austin", "73301"},
        {"Texas", "Houston", "77001"},
        {"California", "Los Angeles", "90001"},
        {"California", "San Francisco", "94102"},
        {"New York", "New York", "10001"}}},
      {"DE", {"Deutsche Telekom", "Vodafone", "O2"}, {{"Berlin", "Berlin", "10115"}, {"Bayern", "Munich", "80331"}}},
      {"GB", {"BT", "Virgin Media", "Sky"}, {{"England", "London", "EC1A 1BB"}, {"England", "Manchester", "M1 1AE"}}},
      {"JP", {"NTT", "KDDI", "SoftBank"}, {{"Tokyo", "Tokyo", "100-0001"}, {"Osaka", "Osaka", "530-0001"}}},
      {"BR",
       {"Vivo", "Claro"},
       {{"São Paulo", "São Paulo", "01000-000"}, {"Rio de Janeiro", "Rio de Janeiro", "20000-000"}}},
  };
  return countries;
}

}  // namespace sandbox
