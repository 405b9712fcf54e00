#include "utils/PlainText.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <string_view>

namespace app {
namespace {

constexpr char32_t kDotAbove = 0x0307;
constexpr char32_t kDotlessI = 0x0131;

// The letters whose full folding is longer than their simple one and that no canonical
// decomposition splits; every other full folding is the simple folding of the decomposed text.
std::u32string_view expandedFolding(char32_t code) {
  switch (code) {
    case 0x00DF: return U"ss";  // ß
    case 0x1E9E: return U"ss";  // ẞ
    case 0x0149: return U"\u02BCn";
    case 0x0587: return U"\u0565\u0582";
    case 0x1E9A: return U"a\u02BE";
    case 0xFB00: return U"ff";
    case 0xFB01: return U"fi";
    case 0xFB02: return U"fl";
    case 0xFB03: return U"ffi";
    case 0xFB04: return U"ffl";
    case 0xFB05: return U"st";
    case 0xFB06: return U"st";
    case 0xFB13: return U"\u0574\u0576";
    case 0xFB14: return U"\u0574\u0565";
    case 0xFB15: return U"\u0574\u056B";
    case 0xFB16: return U"\u057E\u0576";
    case 0xFB17: return U"\u0574\u056D";
    default: return {};
  }
}

// Whether the last letter of folded, past its combining marks, is an i.
bool endsOnI(const std::u32string& folded) {
  const auto base = std::find_if(folded.rbegin(), folded.rend(), [](char32_t c) { return QChar::combiningClass(c) == 0; });
  return base != folded.rend() && *base == U'i';
}

// One character of decomposed text, folded onto the end of folded. "I" is the capital of "i"
// and, in Turkish, of the dotless "ı", and a search cannot know which the customer meant: so
// dotted and dotless i are one letter, "ı" folds to "i" and the dot above of "İ" (decomposed
// "I" and U+0307) falls away on its "i".
void appendFolded(std::u32string& folded, char32_t code) {
  if (code == kDotAbove && endsOnI(folded)) return;
  if (code == kDotlessI) {
    folded += U'i';
    return;
  }
  const std::u32string_view expanded = expandedFolding(code);
  if (!expanded.empty()) {
    folded += expanded;
    return;
  }
  folded += QChar::toCaseFolded(code);
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Decomposed first, so each letter folds on its own (a composed letter with a long full
// folding splits into letters whose simple foldings make it up), and composed last, so that "e"
// does not find "é", whichever way either was typed.
std::string caseFolded(const std::string& text) {
  if (isAscii(text)) {
    std::string lower = text;
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
  }
  const QList<uint> decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_D).toUcs4();
  std::u32string folded;
  folded.reserve(static_cast<std::size_t>(decomposed.size()));
  for (const uint code : decomposed) appendFolded(folded, static_cast<char32_t>(code));
  return QString::fromUcs4(folded.data(), static_cast<qsizetype>(folded.size()))
      .normalized(QString::NormalizationForm_C)
      .toStdString();
}

}  // namespace app
