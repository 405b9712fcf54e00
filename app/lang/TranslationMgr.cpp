/*
 * Keeps one table per locale code together with the current locale, and resolves keys against
 * them. Every way of changing the locale ends in one function that stores the new value and then
 * tells the handler. A system locale name is first cut to its language part and lowercased, then
 * takes the same path as a code set directly, where retired codes are replaced.
 */
#include "TranslationMgr.h"

#include "EmbeddedTables.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

// Language codes that ISO 639 retired, with the codes that replaced them; platforms still
// report the old ones (Java-era systems say "in" for Indonesian).
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kRetiredLanguageCodes{{
    {"in", "id"}, {"iw", "he"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}}};

// The comparison is case-sensitive, so "IN" would not match; system names are lowercased before
// they get here.
std::string_view canonicalLanguageCode(std::string_view code) {
    for (const auto& [retired, current] : kRetiredLanguageCodes)
        if (code == retired)
            return current;
    return code;
}

std::string languagePartOf(std::string_view systemLocaleName) {
    // Without a separator the whole name is taken: "fr_FR.UTF-8" gives "fr" and "NL" gives "nl".
    const std::string_view language = systemLocaleName.substr(0, systemLocaleName.find_first_of("_-.@"));
    std::string lowered(language);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace

// Needs the same address the tables were loaded with, because loading writes that address into the
// stored key.
std::string TranslationMgr::contactKey(std::string_view supportEmail) {
    return std::string("联系我们：").append(supportEmail);
}

std::optional<TranslationMgr> TranslationMgr::fromEmbeddedTables(std::string_view supportEmail,
                                                                 std::string& error) {
    Tables tables;
    for (const EmbeddedTable& embedded : embeddedTables()) {
        std::string why;
        auto table = TranslationTable::fromJson(embedded.json, kSupportEmailPlaceholder, supportEmail, why);
        // The first broken table ends the load, so there is never a manager with only some of the
        // languages.
        if (!table) {
            error = "translation table \"" + std::string(embedded.locale) + "\": " + why;
            return std::nullopt;
        }
        tables.emplace(std::string(embedded.locale),
                       std::make_shared<const TranslationTable>(std::move(*table)));
    }
    return TranslationMgr(std::move(tables));
}

TranslationMgr::TranslationMgr(Tables tables) : tables_(std::move(tables)) {}

void TranslationMgr::setCurrentLocale(std::string_view languageCode) {
    changeLocale(std::string(canonicalLanguageCode(languageCode)));
}

void TranslationMgr::useSystemLocale(std::string_view systemLocaleName) {
    setCurrentLocale(languagePartOf(systemLocaleName));
}

void TranslationMgr::clearCurrentLocale() {
    changeLocale(std::nullopt);
}

void TranslationMgr::changeLocale(std::optional<std::string> locale) {
    // Stored before the handler runs, so a handler that calls tr gets the new language. Setting
    // the same locale again is announced too.
    currentLocale_ = std::move(locale);
    if (localeChanged_)
        localeChanged_(currentLocale_);
}

std::string TranslationMgr::tr(std::string_view key) const {
    // With no locale set even the English table is bypassed, so the result can differ from that of
    // "en".
    if (!currentLocale_)
        return std::string(key);
    // Tests for presence, not content: an empty text counts as found and is returned as it is.
    if (const std::string* text = findIn(*currentLocale_, key))
        return *text;
    if (const std::string* text = findIn(kFallbackLocale, key))
        return *text;
    return std::string(key);
}

const std::string* TranslationMgr::findIn(std::string_view locale, std::string_view key) const {
    const auto table = tables_.find(locale);
    return table == tables_.end() ? nullptr : table->second->find(key);
}
