#pragma once
// The data the location documents are made from: Debian's iso-codes (ISO 3166-1 countries and
// ISO 3166-2 subdivisions as JSON) and the cities database of libgeonames.
#include <filesystem>
#include <string>
#include <vector>

#include "LocationWorld.h"

namespace sandbox {

// Throw std::runtime_error when a file is missing or not of the iso-codes shape.
std::vector<std::string> readIsoCountryCodes(const std::filesystem::path& isoCodesDir);
// The top-level subdivisions only (those without a parent).
std::vector<IsoSubdivision> readIsoSubdivisions(const std::filesystem::path& isoCodesDir);
// Every city of the database with its English names.
std::vector<GeoCity> readGeonamesCities();

}  // namespace sandbox
