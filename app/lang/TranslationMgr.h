#pragma once

#include "TranslationTable.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The application's texts in every language, and the current language.
// A screen names a text by its key; `tr` turns it into the text to show.
class TranslationMgr {
public:
    using Tables = std::map<std::string, std::shared_ptr<const TranslationTable>, std::less<>>;
    using LocaleChanged = std::function<void(const std::optional<std::string>& locale)>;

    static constexpr std::array<std::string_view, 8> kLocales{"en", "zh-tw", "vi", "id",
                                                              "fr", "nl", "th", "ru"};
    static constexpr std::string_view kFallbackLocale = "en";
    // Stands for the support address in the resource files.
    static constexpr std::string_view kSupportEmailPlaceholder = "{supportEmail}";

    // The key of the "contact us" line, which carries the configured support address.
    static std::string contactKey(std::string_view supportEmail);

    // Loads the compiled-in tables; on failure returns nothing and says which table is broken.
    static std::optional<TranslationMgr> fromEmbeddedTables(std::string_view supportEmail,
                                                            std::string& error);

    explicit TranslationMgr(Tables tables);

    // Locale code -> table. The map is a fresh copy on every call; the tables are shared constants.
    Tables keys() const { return tables_; }

    const std::optional<std::string>& currentLocale() const { return currentLocale_; }
    // A language code offered by the service ("en", "zh-tw", ...). Retired codes count as
    // their successors ("in" is "id"); a code without a table shows the English texts.
    void setCurrentLocale(std::string_view languageCode);
    // Follows the operating system's locale name ("fr_FR.UTF-8", "ru-RU"): its language part.
    void useSystemLocale(std::string_view systemLocaleName);
    void clearCurrentLocale();
    // Called after every change of the current locale, so the screens can redraw.
    void setLocaleChangedHandler(LocaleChanged handler) { localeChanged_ = std::move(handler); }

    // Current locale's text, else the English text, else the key itself.
    std::string tr(std::string_view key) const;

private:
    const std::string* findIn(std::string_view locale, std::string_view key) const;
    void changeLocale(std::optional<std::string> locale);

    Tables tables_;
    std::optional<std::string> currentLocale_;
    LocaleChanged localeChanged_;
};
