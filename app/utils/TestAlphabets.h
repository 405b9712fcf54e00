#pragma once
// Searches in the alphabets of the window's languages and of the places they name, for tests of
// every search that ignores case: a stored text, what a customer types to find it, and whether it
// is found. Case is ignored in every alphabet, letters and accents are not, and a letter counts
// the same whether its accents come composed or as combining marks, in any order.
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
      // Typed or pasted decomposed (macOS copies text so, and so do some input methods), with the
      // marks in either order, against the composed letters, and the other way round.
      {"Vietnamese decomposed", "Đà Nẵng", "đa\u0300 na\u0306\u0303ng", true},
      {"Vietnamese decomposed", "Ha\u0300 No\u0323\u0302i", "hà nội", true},
      {"Vietnamese decomposed", "Hà Nội", "no\u0302\u0323i", true},
      {"Vietnamese decomposed", "Ha\u0300 No\u0323\u0302i", "ha", false},
      {"Thai marks in either order", "กุ้ง", "ก\u0e49\u0e38ง", true},
      {"Greek final sigma", "ΟΔΌΣ", "οδο\u0301ς", true},
      // One letter that folds to two.
      {"German", "Straße", "STRASSE", true},
      {"German", "STRAẞE", "strasse", true},
      // Dotted and dotless i are one letter: "I" is the capital of "i" and, in Turkish, of "ı",
      // and a search cannot tell which the customer meant.
      {"Turkish", "istanbul", "İstanbul", true},
      {"Turkish", "İstanbul", "istanbul", true},
      {"Turkish", "ISTANBUL", "ıstanbul", true},
      {"Turkish", "Diyarbakır", "DİYARBAKIR", true},
  };
  return searches;
}

}  // namespace app::testing
