#pragma once
// Searches in the alphabets of the window's languages, for tests of every search that ignores
// case: a stored text, what a customer types to find it, and whether it is found. Case is
// ignored in every alphabet; accents and letters are not.
#include <string>
#include <vector>

namespace app::testing {

struct AlphabetSearch {
  const char* alphabet;
  std::string stored;
  std::string typed;
  bool found;
};

inline const std::vector<AlphabetSearch>& alphabetSearches() {
  static const std::vector<AlphabetSearch> searches = {
      {"ASCII", "Shop Account", "SHOP", true},
      {"ASCII", "shop account", "Account", true},
      {"ASCII", "Shop", "shops", false},
      {"Cyrillic", "Офис Москва", "офис", true},
      {"Cyrillic", "офис", "ОФИС", true},
      {"Cyrillic", "Офис", "офиса", false},
      {"Vietnamese", "Đà Nẵng", "đà", true},
      {"Vietnamese", "ĐÀ NẴNG", "đà nẵng", true},
      {"Vietnamese", "Đà Nẵng", "da nang", false},
      {"accented Latin", "Été", "été", true},
      {"accented Latin", "Île-de-France", "îLE", true},
      {"accented Latin", "Ete", "été", false},
      {"Greek", "ΟΔΟΣ", "οδος", true},
      {"Greek", "Αθήνα", "ΑΘΉΝΑ", true},
      {"Greek", "Αθήνα", "αθηνα", false},
      {"Thai", "กรุงเทพ", "กรุง", true},
      {"Thai", "กรุงเทพ", "เชียง", false},
  };
  return searches;
}

}  // namespace app::testing
