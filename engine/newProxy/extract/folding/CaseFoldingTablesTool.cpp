// Writes CaseFoldingTables.inc from the Unicode Character Database (Debian's unicode-data puts
// it in /usr/share/unicode):
//   case-folding-tables /usr/share/unicode > engine/newProxy/extract/folding/CaseFoldingTables.inc
// It stops with a reason where the data breaks what caseFolded relies on.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Codes = std::vector<char32_t>;

struct Database {
  std::string version;
  std::map<char32_t, Codes> decompositions;  // canonical, one step
  std::map<char32_t, int> combiningClasses;  // the ones other than 0
  std::map<char32_t, char32_t> simpleFoldings;
  std::map<char32_t, Codes> fullFoldings;
};

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ';');) {
    const auto first = field.find_first_not_of(' ');
    const auto last = field.find_last_not_of(' ');
    fields.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first + 1));
  }
  return fields;
}

Codes codesOf(const std::string& text) {
  Codes codes;
  std::stringstream stream(text);
  for (std::string hex; stream >> hex;) codes.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
  return codes;
}

std::ifstream opened(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  return file;
}

void readUnicodeData(const std::string& folder, Database& data) {
  std::ifstream file = opened(folder + "/UnicodeData.txt");
  for (std::string line; std::getline(file, line);) {
    const auto fields = fieldsOf(line);
    if (fields.size() < 6) continue;
    const char32_t code = codesOf(fields[0]).at(0);
    if (fields[3] != "0") data.combiningClasses[code] = std::stoi(fields[3]);
    if (!fields[5].empty() && fields[5][0] != '<') data.decompositions[code] = codesOf(fields[5]);
  }
}

void readCaseFolding(const std::string& folder, Database& data) {
  std::ifstream file = opened(folder + "/CaseFolding.txt");
  for (std::string line; std::getline(file, line);) {
    if (data.version.empty() && line.rfind("# CaseFolding-", 0) == 0) data.version = line.substr(14, line.find(".txt") - 14);
    const auto fields = fieldsOf(line.substr(0, line.find('#')));
    if (fields.size() < 3) continue;
    const char32_t code = codesOf(fields[0]).at(0);
    if (fields[1] == "C") data.simpleFoldings[code] = codesOf(fields[2]).at(0);
    if (fields[1] == "F") data.fullFoldings[code] = codesOf(fields[2]);
  }
  if (data.version.empty()) throw std::runtime_error("CaseFolding.txt names no version");
}

bool isHangulSyllable(char32_t code) { return code >= 0xAC00 && code <= 0xD7A3; }

// What survives canonical decomposition: only these code points are ever folded.
bool survivesDecomposition(const Database& data, char32_t code) {
  return !data.decompositions.count(code) && !isHangulSyllable(code);
}

std::string hex(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(code));
  return text;
}

// A folded letter must neither decompose nor combine, so folding keeps decomposed text in
// canonical order and caseFolded need not decompose twice.
void checkStaysDecomposed(const Database& data, char32_t from, const Codes& to) {
  for (const char32_t code : to) {
    if (!survivesDecomposition(data, code) || data.combiningClasses.count(code)) {
      throw std::runtime_error(hex(from) + " folds to " + hex(code) + ", which decomposes or combines");
    }
  }
}

// Entries joined with ", ", wrapped before 110 columns.
class Lines {
 public:
  void add(const std::string& entry) {
    if (!line_.empty() && line_.size() + entry.size() + 2 > 110) flush();
    line_ += line_.empty() ? "    " + entry : ", " + entry;
  }
  std::string done() {
    flush();
    return text_;
  }

 private:
  void flush() {
    if (!line_.empty()) text_ += line_ + ",\n";
    line_.clear();
  }
  std::string line_;
  std::string text_;
};

struct Run {
  char32_t first;
  char32_t last;
  std::int64_t delta;
  char32_t stride;  // 0 while the run has one code point
};

std::vector<Run> foldingRuns(const Database& data) {
  std::vector<Run> runs;
  for (const auto& [code, folded] : data.simpleFoldings) {
    if (!survivesDecomposition(data, code)) continue;
    checkStaysDecomposed(data, code, {folded});
    const std::int64_t delta = static_cast<std::int64_t>(folded) - static_cast<std::int64_t>(code);
    Run* last = runs.empty() ? nullptr : &runs.back();
    const char32_t step = last ? code - last->last : 0;
    if (last && last->delta == delta && (last->stride == 0 ? step <= 2 : step == last->stride)) {
      last->stride = step;
      last->last = code;
    } else {
      runs.push_back({code, code, delta, 0});
    }
  }
  return runs;
}

std::string decompositionTable(const Database& data) {
  if (data.decompositions.begin()->first < 0xC0) throw std::runtime_error("a code point below U+00C0 decomposes");
  Lines lines;
  for (const auto& [code, parts] : data.decompositions) {
    if (parts.size() > 2) throw std::runtime_error("a canonical decomposition of more than two parts");
    lines.add("{" + hex(code) + ", " + hex(parts[0]) + ", " + hex(parts.size() > 1 ? parts[1] : 0) + "}");
  }
  return lines.done();
}

std::string combiningClassTable(const Database& data) {
  if (data.combiningClasses.begin()->first < 0x300) throw std::runtime_error("a code point below U+0300 combines");
  Lines lines;
  auto at = data.combiningClasses.begin();
  while (at != data.combiningClasses.end()) {
    const auto [first, combiningClass] = *at;
    char32_t last = first;
    while (++at != data.combiningClasses.end() && at->first == last + 1 && at->second == combiningClass) last = at->first;
    lines.add("{" + hex(first) + ", " + hex(last) + ", " + std::to_string(combiningClass) + "}");
  }
  return lines.done();
}

std::string simpleFoldingTable(const Database& data) {
  Lines lines;
  for (const Run& run : foldingRuns(data)) {
    lines.add("{" + hex(run.first) + ", " + hex(run.last) + ", " + std::to_string(run.delta) + ", " +
              std::to_string(run.stride == 0 ? 1 : run.stride) + "}");
  }
  return lines.done();
}

std::string expandedFoldingTable(const Database& data) {
  Lines lines;
  for (const auto& [code, folded] : data.fullFoldings) {
    if (!survivesDecomposition(data, code)) continue;
    if (folded.size() > 3) throw std::runtime_error("a full folding of more than three letters");
    checkStaysDecomposed(data, code, folded);
    std::string entry = "{" + hex(code) + ", {";
    for (std::size_t i = 0; i < folded.size(); ++i) entry += (i == 0 ? "" : ", ") + hex(folded[i]);
    lines.add(entry + "}}");
  }
  return lines.done();
}

void write(const Database& data) {
  std::cout << "// Generated by case-folding-tables (CaseFoldingTablesTool.cpp) from the Unicode Character\n"
               "// Database "
            << data.version
            << " (UnicodeData.txt, CaseFolding.txt). Do not edit.\n\n"
               "// One step of each canonical decomposition (second 0 for a single code point), by code;\n"
               "// Hangul syllables decompose by arithmetic.\n"
               "constexpr CanonicalDecomposition kCanonicalDecompositions[] = {\n"
            << decompositionTable(data)
            << "};\n\n"
               "// Runs of code points with the same canonical combining class other than 0.\n"
               "constexpr CombiningClassRun kCombiningClasses[] = {\n"
            << combiningClassTable(data)
            << "};\n\n"
               "// Simple case foldings of the code points that survive canonical decomposition: first,\n"
               "// first + stride, ... last each fold to themselves plus delta.\n"
               "constexpr SimpleFoldingRun kSimpleFoldings[] = {\n"
            << simpleFoldingTable(data)
            << "};\n\n"
               "// Full case foldings longer than one code point, of the code points that survive canonical\n"
               "// decomposition (every other full folding is the simple folding of the decomposed text).\n"
               "constexpr ExpandedFolding kExpandedFoldings[] = {\n"
            << expandedFoldingTable(data) << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: case-folding-tables UNICODE-DATA-FOLDER\n";
    return 2;
  }
  try {
    Database data;
    readUnicodeData(argv[1], data);
    readCaseFolding(argv[1], data);
    write(data);
  } catch (const std::exception& error) {
    std::cerr << "case-folding-tables: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
