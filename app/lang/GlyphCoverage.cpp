/*
 * Finds the characters of a text that would show as empty boxes and names the packages that would
 * supply them. missingCharacters has Qt lay out each line, looks for glyph 0 in the resulting
 * runs, and only then works out which characters are to blame; describe and fontPackageFor turn
 * that set into a message. Qt needs its GUI application object to exist before any of the layout
 * runs.
 */
#include "GlyphCoverage.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Control and format characters have no picture of their own, so a font without them is no loss.
// Unassigned code points are in neither category and still count.
bool isDrawn(char32_t c) {
    return QChar::category(c) != QChar::Other_Control && QChar::category(c) != QChar::Other_Format;
}

// Each line on its own: a label breaks the text at its line breaks.
QStringList linesOf(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts);
}

QList<QGlyphRun> glyphRunsOf(const QString& line, const QFont& font) {
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    // Only one line is created, so it must be wider than any label's text: whatever wrapped past
    // it would get no glyph runs and go unchecked.
    textLine.setLineWidth(1e6);
    layout.endLayout();
    return layout.glyphRuns();
}

bool hasMissingGlyph(const QList<QGlyphRun>& runs) {
    return std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        const QList<quint32> glyphs = run.glyphIndexes();
        return std::find(glyphs.begin(), glyphs.end(), 0u) != glyphs.end();
    });
}

// Glyph 0 is what the primary font draws when the fallback found nothing; the characters to
// blame are those that none of the fonts Qt picked for the line holds.
std::set<char32_t> charactersNoRunHolds(const QString& line, const QList<QGlyphRun>& runs) {
    std::set<char32_t> missing;
    for (const char32_t c : line.toUcs4()) {
        const bool held = std::any_of(runs.begin(), runs.end(),
                                      [c](const QGlyphRun& run) { return run.rawFont().supportsCharacter(c); });
        if (!held && isDrawn(c) && !QChar::isSpace(c))
            missing.insert(c);
    }
    return missing;
}

// Characters shared between scripts do not tell which font is needed, so their block decides:
// U+FF0C falls in the last range and goes with the CJK font, U+2014 falls in none.
bool isCjkPunctuationOrForm(char32_t c) {
    return (c >= 0x2E80 && c <= 0x2FFF) || (c >= 0x3000 && c <= 0x33FF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF);
}

} // namespace

std::set<char32_t> GlyphCoverage::missingCharacters(const QString& text, const QFont& font) {
    std::set<char32_t> missing;
    for (const QString& line : linesOf(text)) {
        const QList<QGlyphRun> runs = glyphRunsOf(line, font);
        if (!hasMissingGlyph(runs))
            continue;
        std::set<char32_t> blamed = charactersNoRunHolds(line, runs);
        if (blamed.empty()) {
            // Shaping lost a glyph although every character has a font: blame the whole line.
            for (const char32_t c : line.toUcs4())
                blamed.insert(c);
        }
        missing.merge(blamed);
    }
    return missing;
}

std::string GlyphCoverage::fontPackageFor(char32_t character) {
    switch (QChar::script(character)) {
    case QChar::Script_Han:
    case QChar::Script_Bopomofo:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return "fonts-wqy-microhei";
    case QChar::Script_Thai:
        return "fonts-tlwg-loma-ttf";
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return "fonts-dejavu-core";
    case QChar::Script_Common:
    case QChar::Script_Inherited:
        return isCjkPunctuationOrForm(character) ? "fonts-wqy-microhei" : "fonts-dejavu-core";
    default:
        return "fonts-noto-core";
    }
}

std::string GlyphCoverage::describe(const std::set<char32_t>& missing) {
    std::string text;
    // A set, so characters that share a package name it once, in alphabetical order.
    std::set<std::string> packages;
    for (const char32_t c : missing) {
        // Holds the longest form, U+10FFFF, with its terminator; shorter codes are padded to four
        // digits, 0x378 giving U+0378.
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        text += QString::fromUcs4(&c, 1).toStdString() + " " + code + ", ";
        packages.insert(fontPackageFor(c));
    }
    // Drops the comma and space after the last entry; on an empty text the subtraction would wrap
    // around.
    if (!text.empty())
        text.resize(text.size() - 2);
    std::string install;
    for (const std::string& package : packages)
        install += (install.empty() ? "" : " ") + package;
    return text + " (install " + install + ")";
}
