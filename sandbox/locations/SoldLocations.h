#pragma once
// Where the stand-in service sells lines: its countries with their ISPs, and in each the few
// cities it sells most in, with their zip codes. The generated location data gives every other
// city above the population threshold of these countries a line per ISP and a zip of its own.
#include <string>
#include <vector>

namespace sandbox {

struct FeaturedCity {
  std::string state;  // the subdivision's name as the area list writes it
  std::string city;
  std::string postal;
};

struct SoldCountry {
  std::string code;
  std::vector<std::string> isps;
  std::vector<FeaturedCity> featured;
};

// In the order the line catalogue lists them.
const std::vector<SoldCountry>& soldCountries();

// A city of a sold country, as the line catalogue sells it.
struct SoldCity {
  const char* country;
  const char* state;
  const char* city;
  const char* postal;
  bool featured;
};

}  // namespace sandbox
