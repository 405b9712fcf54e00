/*
 * Checks that the fonts of the screens can draw the translation tables and the keys shown as
 * written. missingIn tries every text with each font from screenFonts and joins the results, so a
 * character counts as missing when even one font cannot reach it. Two further tests feed
 * GlyphCoverage known input to check the detection and the package names. The outcome depends on
 * the fonts installed on the machine.
 */
#include "GlyphCoverage.h"
#include "KeysInNoTable.h"
#include "TranslationMgr.h"
#include "../utils/TestApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The fonts the screens draw their texts with: the application's fonts of the widgets that
// show texts, in the two weights the style sheets use.
std::vector<QFont> screenFonts() {
    std::vector<QFont> fonts;
    for (const char* widget : {"QLabel", "QPushButton", "QLineEdit"}) {
        for (const QFont::Weight weight : {QFont::Normal, QFont::DemiBold}) {
            // A widget class without a font of its own gets the application's default, so the same
            // font can come up again; the search below keeps one of each and spares laying out all
            // texts twice.
            QFont font = QApplication::font(widget);
            font.setWeight(weight);
            if (std::find(fonts.begin(), fonts.end(), font) == fonts.end())
                fonts.push_back(font);
        }
    }
    return fonts;
}

std::set<char32_t> missingIn(const std::vector<std::string>& texts) {
    std::set<char32_t> missing;
    for (const QFont& font : screenFonts())
        for (const std::string& text : texts)
            missing.merge(GlyphCoverage::missingCharacters(QString::fromStdString(text), font));
    return missing;
}

class GlyphCoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first: the tests read widget fonts and lay out text, which needs the application
        // object.
        app::testApplication<QApplication>();
        std::string error;
        auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
        ASSERT_TRUE(loaded) << error;
        tables = loaded->keys();
    }
    TranslationMgr::Tables tables;
};

TEST_F(GlyphCoverageTest, EveryTextOfEveryTableHasItsGlyphs) {
    for (const std::string_view locale : TranslationMgr::kLocales) {
        // Gathered per locale, so that a failure names the language concerned.
        std::vector<std::string> texts;
        for (const auto& [key, text] : tables.at(std::string(locale))->entries())
            texts.push_back(text);
        const std::set<char32_t> missing = missingIn(texts);
        EXPECT_TRUE(missing.empty()) << locale << " would show boxes for " << GlyphCoverage::describe(missing)
                                     << "; the package belongs in TEST_PACKAGES of ./dev";
    }
}

TEST_F(GlyphCoverageTest, TheKeysShownAsWrittenHaveTheirGlyphs) {
    const char* root = std::getenv("QUENBY_SOURCE_DIR");
    // Has to stop the test, since a path cannot be built from a null pointer.
    ASSERT_NE(root, nullptr) << "QUENBY_SOURCE_DIR names the source tree";
    std::string error;
    const auto keys = KeysInNoTable::load(KeysInNoTable::fileIn(root), error);
    ASSERT_TRUE(keys) << error;
    const std::set<char32_t> missing = missingIn(*keys);
    EXPECT_TRUE(missing.empty()) << "boxes for " << GlyphCoverage::describe(missing);
}

// Guards the check itself: code points that no font can hold are found, with nothing else
// of their line, and the line breaks of a text are not taken for characters.
TEST_F(GlyphCoverageTest, FindsExactlyTheCharactersNoFontHolds) {
    const QFont font = QApplication::font("QLabel");
    // Unicode assigns neither code point. Each sits on a line of its own among ordinary letters,
    // so blaming a whole line would fail the comparison.
    const std::set<char32_t> unassigned{0x0378, 0x0379};
    EXPECT_EQ(GlyphCoverage::missingCharacters(QStringLiteral("ab \u0378c\n\u0379 d\r\n"), font), unassigned);
    EXPECT_TRUE(GlyphCoverage::missingCharacters(QStringLiteral("Log In\nok\r\n"), font).empty());
}

struct PackageCase {
    char32_t character;
    std::string package;
};

TEST(GlyphCoveragePackages, NameTheDebianFontOfEachScript) {
    // Letters and ideographs go by their script, the comma, bracket and dash by their code block,
    // and the Ethiopic letter takes the default.
    const std::vector<PackageCase> cases{
        {U'帳', "fonts-wqy-microhei"}, {U'，', "fonts-wqy-microhei"}, {U'「', "fonts-wqy-microhei"},
        {U'ก', "fonts-tlwg-loma-ttf"},  {U'ั', "fonts-tlwg-loma-ttf"},  {U'Ж', "fonts-dejavu-core"},
        {U'ệ', "fonts-dejavu-core"},   {U'—', "fonts-dejavu-core"},   {U'ሀ', "fonts-noto-core"},
    };
    for (const PackageCase& c : cases)
        EXPECT_EQ(GlyphCoverage::fontPackageFor(c.character), c.package) << static_cast<unsigned>(c.character);
    // Characters keep code point order while packages sort by name, so the second character's
    // package is listed first.
    EXPECT_EQ(GlyphCoverage::describe({U'ก', U'ሀ'}), "ก U+0E01, ሀ U+1200 (install fonts-noto-core fonts-tlwg-loma-ttf)");
}

} // namespace
