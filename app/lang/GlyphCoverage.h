#pragma once

#include <QFont>
#include <QString>

#include <set>
#include <string>

// Whether Qt can draw a text with a font: the text is laid out as a label would lay it out,
// so Qt's own fallback from the font's family to the installed fonts decides. A character
// that no reachable font holds would show as an empty box.
class GlyphCoverage {
public:
    static std::set<char32_t> missingCharacters(const QString& text, const QFont& font);
    // The Debian package whose fonts cover the character's script.
    static std::string fontPackageFor(char32_t character);
    // "ก U+0E01, ข U+0E02 (install fonts-tlwg-loma-ttf)"
    static std::string describe(const std::set<char32_t>& missing);
};
