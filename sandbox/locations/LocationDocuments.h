#pragma once
// The stand-in's location data, generated at build time (quenby_location_data): the three
// option-list documents as the service serves them, and the cities it sells lines in.
#include <span>
#include <string_view>

#include "SoldLocations.h"

namespace sandbox {

std::string_view areaListDocument();    // [{"code","states":[{"code","citys":[{"code"}]}]}]
std::string_view ispListDocument();     // {"US":[{"name"}], ...}
std::string_view postalListDocument();  // {"US":[{"name"}], ...}
// The featured cities first, then every other city of the sold countries.
std::span<const SoldCity> soldCities();

}  // namespace sandbox
