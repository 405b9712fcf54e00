#include "newProxy/extract/folding/CaseFolding.h"

#include <algorithm>
#include <cstdint>

#include "Utf8Text.h"

namespace engine::extract {
namespace {

struct CanonicalDecomposition {
  char32_t code;
  char32_t first;
  char32_t second;
};

struct CombiningClassRun {
  char32_t first;
  char32_t last;
  std::uint8_t combiningClass;
};

struct SimpleFoldingRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  char32_t stride;
};

struct ExpandedFolding {
  char32_t code;
  char32_t folded[3];
};

#include "newProxy/extract/folding/CaseFoldingTables.inc"

// A byte that is not UTF-8 travels as a value past the last code point: a starter that nothing
// decomposes or folds, written back as the byte it was.
constexpr char32_t kNotUtf8 = 0x110000;

// No code point below these decomposes or combines (the tables' generator checks it).
constexpr char32_t kFirstDecomposed = 0xC0;
constexpr char32_t kFirstCombining = 0x300;

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulCount = 11172;
constexpr char32_t kLeadingFirst = 0x1100;
constexpr char32_t kVowelFirst = 0x1161;
constexpr char32_t kTrailingFirst = 0x11A7;
constexpr char32_t kVowelCount = 21;
constexpr char32_t kTrailingCount = 28;

constexpr char32_t kDotAbove = 0x0307;
constexpr char32_t kDotlessI = 0x0131;

void appendDecomposed(std::u32string& out, char32_t code) {
  if (code < kFirstDecomposed) {
    out += code;
    return;
  }
  if (code >= kHangulFirst && code < kHangulFirst + kHangulCount) {
    const char32_t index = code - kHangulFirst;
    out += kLeadingFirst + index / (kVowelCount * kTrailingCount);
    out += kVowelFirst + index % (kVowelCount * kTrailingCount) / kTrailingCount;
    if (index % kTrailingCount != 0) out += kTrailingFirst + index % kTrailingCount;
    return;
  }
  const auto* end = std::end(kCanonicalDecompositions);
  const auto* found = std::lower_bound(std::begin(kCanonicalDecompositions), end, code,
                                       [](const CanonicalDecomposition& d, char32_t c) { return d.code < c; });
  if (found == end || found->code != code) {
    out += code;
    return;
  }
  appendDecomposed(out, found->first);
  if (found->second != 0) appendDecomposed(out, found->second);
}

// The text's code points canonically decomposed, a byte that is not UTF-8 as kNotUtf8 + byte.
std::u32string decomposedCodePointsOf(std::string_view text) {
  std::u32string codes;
  codes.reserve(text.size() + text.size() / 2);
  for (std::size_t at = 0; at < text.size();) {
    const brindle::Utf8Char found = brindle::utf8CharAt(text, at);
    if (found.length == 0) {
      codes += kNotUtf8 + static_cast<unsigned char>(text[at++]);
      continue;
    }
    appendDecomposed(codes, found.code);
    at += found.length;
  }
  return codes;
}

std::uint8_t combiningClassOf(char32_t code) {
  if (code < kFirstCombining || code >= kNotUtf8) return 0;
  const auto* end = std::end(kCombiningClasses);
  const auto* found = std::lower_bound(std::begin(kCombiningClasses), end, code,
                                       [](const CombiningClassRun& run, char32_t c) { return run.last < c; });
  return found != end && found->first <= code ? found->combiningClass : 0;
}

// Combining marks in canonical order: each mark moves back past the marks of a greater class
// (never past a letter), so marks of one class keep their order. Input methods differ in the
// order they put a letter's marks.
void putMarksInOrder(std::u32string& text) {
  for (std::size_t at = 1; at < text.size(); ++at) {
    const char32_t mark = text[at];
    const std::uint8_t markClass = combiningClassOf(mark);
    if (markClass == 0) continue;
    std::size_t to = at;
    for (; to > 0 && combiningClassOf(text[to - 1]) > markClass; --to) text[to] = text[to - 1];
    text[to] = mark;
  }
}

// Whether the letter that the mark at decomposed[at] sits on folds to "i".
bool sitsOnI(const std::u32string& decomposed, std::size_t at) {
  while (at > 0 && combiningClassOf(decomposed[at - 1]) != 0) --at;
  if (at == 0) return false;
  const char32_t base = decomposed[at - 1];
  return base == U'i' || base == U'I' || base == kDotlessI;
}

char32_t simpleFoldingOf(char32_t code) {
  const auto* end = std::end(kSimpleFoldings);
  const auto* run = std::lower_bound(std::begin(kSimpleFoldings), end, code,
                                     [](const SimpleFoldingRun& r, char32_t c) { return r.last < c; });
  const bool folds = run != end && run->first <= code && (code - run->first) % run->stride == 0;
  return folds ? static_cast<char32_t>(static_cast<std::int32_t>(code) + run->delta) : code;
}

// The code point at decomposed[at], folded, in UTF-8 at the end of out. "I" is the capital of
// "i" and, in Turkish, of the dotless "ı", and a filter cannot know which the script meant: so
// dotted and dotless i are one letter, "ı" folds to "i" and the dot above of "İ" (decomposed
// "I" and U+0307) falls away on its "i".
void appendFolded(std::string& out, const std::u32string& decomposed, std::size_t at) {
  const char32_t code = decomposed[at];
  if (code < 0x80) {
    out += static_cast<char>(code >= U'A' && code <= U'Z' ? code + (U'a' - U'A') : code);
  } else if (code >= kNotUtf8) {
    out += static_cast<char>(code - kNotUtf8);
  } else if (code == kDotlessI) {
    out += 'i';
  } else if (code != kDotAbove || !sitsOnI(decomposed, at)) {
    const auto* end = std::end(kExpandedFoldings);
    const auto* expanded = std::lower_bound(std::begin(kExpandedFoldings), end, code,
                                            [](const ExpandedFolding& f, char32_t c) { return f.code < c; });
    if (expanded == end || expanded->code != code) {
      brindle::appendUtf8(out, simpleFoldingOf(code));
      return;
    }
    for (const char32_t part : expanded->folded) {
      if (part != 0) brindle::appendUtf8(out, part);
    }
  }
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Decomposed rather than composed: canonically equivalent texts share one decomposition, so
// comparing decompositions answers as comparing compositions would, without composing. The
// folded letters neither decompose nor combine (the table's generator checks it), so one
// decomposition before folding leaves the folding decomposed.
std::string caseFolded(std::string_view text) {
  if (isAscii(text)) {
    std::string lower(text);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
  }
  std::u32string decomposed = decomposedCodePointsOf(text);
  putMarksInOrder(decomposed);
  std::string folded;
  folded.reserve(text.size() + text.size() / 2);
  for (std::size_t at = 0; at < decomposed.size(); ++at) appendFolded(folded, decomposed, at);
  return folded;
}

}  // namespace engine::extract
