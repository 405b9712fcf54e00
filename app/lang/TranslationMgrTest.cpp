#include "TranslationMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kSupportEmail = "help@quenby.test";
constexpr std::string_view kFirstKeyOfLatestBlock =
    "提取IP後，您將有一次更改IP的機會，並且必須在10分鐘內完成操作。您要替換它嗎？";

TranslationMgr loadEmbedded() {
    std::string error;
    auto mgr = TranslationMgr::fromEmbeddedTables(kSupportEmail, error);
    if (!mgr)
        ADD_FAILURE() << error;
    return mgr ? std::move(*mgr) : TranslationMgr({});
}

std::vector<std::string> keysOf(const TranslationTable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, text] : table.entries())
        keys.push_back(key);
    return keys;
}

// The keys a locale's table should hold: the English key list less what that language lacks.
std::vector<std::string> expectedKeys(const std::vector<std::string>& englishKeys, std::string_view locale) {
    const std::string_view contactSupport = "Contact our support team";
    const std::string_view enterEmail = "Please enter email address";
    const bool lacksLatestBlock = locale != "en" && locale != "zh-tw";
    const bool lacksEnterEmail = locale == "zh-tw" || locale == "vi" || locale == "id";
    std::vector<std::string> keys;
    for (const std::string& key : englishKeys) {
        if (lacksLatestBlock && key == kFirstKeyOfLatestBlock)
            break;
        if (locale != "en" && key == contactSupport)
            continue;
        if (lacksEnterEmail && key == enterEmail)
            continue;
        keys.push_back(key);
    }
    return keys;
}

std::multiset<std::string> matchesOf(const std::string& text, const std::regex& pattern) {
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

std::string leadingBlanks(const std::string& text) {
    return text.substr(0, text.find_first_not_of(" \t\r\n"));
}

std::string trailingBlanks(const std::string& text) {
    const auto last = text.find_last_not_of(" \t\r\n");
    return last == std::string::npos ? text : text.substr(last + 1);
}

class TranslationTables : public ::testing::Test {
protected:
    TranslationMgr mgr = loadEmbedded();
    TranslationMgr::Tables tables = mgr.keys();
    const TranslationTable& english() { return *tables.at("en"); }
};

TEST_F(TranslationTables, EveryLocaleHasItsEntryCount) {
    const std::vector<std::pair<std::string, std::size_t>> counts{
        {"en", 437}, {"zh-tw", 435}, {"vi", 361}, {"id", 361},
        {"fr", 362}, {"nl", 362},   {"th", 362}, {"ru", 362}};
    ASSERT_EQ(tables.size(), counts.size());
    for (const auto& [locale, count] : counts) {
        ASSERT_TRUE(tables.contains(locale)) << locale;
        EXPECT_EQ(tables.at(locale)->size(), count) << locale;
    }
}

TEST_F(TranslationTables, EnglishKeyListStartsEndsAndSplitsWhereExpected) {
    const std::vector<std::string> keys = keysOf(english());
    ASSERT_EQ(keys.size(), 437u);
    EXPECT_EQ(keys.front(), "Quenby S5 Proxy");
    EXPECT_EQ(keys.back(), "Bound ports outside the new range will be freed:");
    const auto latest = std::find(keys.begin(), keys.end(), kFirstKeyOfLatestBlock);
    ASSERT_NE(latest, keys.end());
    EXPECT_EQ(std::distance(latest, keys.end()), 74);
}

TEST_F(TranslationTables, EnglishTextIsTheKeyExceptFortyThreeKeys) {
    int differing = 0;
    for (const auto& [key, text] : english().entries())
        differing += key != text;
    EXPECT_EQ(differing, 43);
}

TEST_F(TranslationTables, EachTableIsTheKeyListLessWhatItsLanguageLacks) {
    const std::vector<std::string> englishKeys = keysOf(english());
    for (const std::string_view locale : TranslationMgr::kLocales)
        EXPECT_EQ(keysOf(*tables.at(std::string(locale))), expectedKeys(englishKeys, locale)) << locale;
}

TEST_F(TranslationTables, TextIsEmptyExactlyWhereTheEnglishTextIs) {
    for (const auto& [locale, table] : tables)
        for (const auto& [key, text] : table->entries())
            EXPECT_EQ(text.empty(), english().find(key)->empty()) << locale << ": " << key;
}

TEST_F(TranslationTables, TranslationsKeepTokensNumbersAndEdgeBlanks) {
    const std::vector<std::pair<std::string, std::regex>> preserved{
        {"format token", std::regex(R"(%[0-9]*\$?[sd]|\{[A-Za-z0-9_]+\})")},
        {"line break", std::regex("\r|\n")},
        {"number", std::regex("[0-9]+")},
        {"fixed text", std::regex(R"(Quenby ?S5 ?Proxy|host(name)?:port:username:password|help@quenby\.test)"
                                  R"(|!@#\$%&\*\(\)_\+-=\[\]\{\};':"\|,\.<>/\?|AdsPower)")},
    };
    for (const auto& [locale, table] : tables) {
        for (const auto& [key, text] : table->entries()) {
            const std::string& englishText = *english().find(key);
            for (const auto& [what, pattern] : preserved)
                EXPECT_EQ(matchesOf(text, pattern), matchesOf(englishText, pattern))
                    << locale << " " << what << ": " << key;
            EXPECT_EQ(leadingBlanks(text), leadingBlanks(englishText)) << locale << ": " << key;
            EXPECT_EQ(trailingBlanks(text), trailingBlanks(englishText)) << locale << ": " << key;
        }
    }
}

TEST_F(TranslationTables, SupportAddressIsFilledIntoTheContactKey) {
    const std::string key = TranslationMgr::contactKey(kSupportEmail);
    EXPECT_EQ(key, "联系我们：help@quenby.test");
    for (const auto& [locale, table] : tables) {
        ASSERT_NE(table->find(key), nullptr) << locale;
        EXPECT_NE(table->find(key)->find(kSupportEmail), std::string::npos) << locale;
    }
    mgr.setCurrentLocale("en");
    EXPECT_EQ(mgr.tr(key), key);
}

TEST_F(TranslationTables, KeysReturnsAFreshMapOfSharedTables) {
    TranslationMgr::Tables copy = mgr.keys();
    copy.erase("fr");
    EXPECT_TRUE(mgr.keys().contains("fr"));
    EXPECT_EQ(mgr.keys().at("en"), tables.at("en"));
}

struct LookupCase {
    std::optional<std::string> locale;
    std::string key;
    std::string expected;
};

TEST_F(TranslationTables, LookupFallsBackFromLocaleToEnglishToKey) {
    const auto french = [&](const std::string& key) { return *tables.at("fr")->find(key); };
    const auto chinese = [&](const std::string& key) { return *tables.at("zh-tw")->find(key); };
    const std::vector<LookupCase> cases{
        {std::nullopt, "Long-term Proxy", "Long-term Proxy"},
        {"en", "Long-term Proxy", "Static Proxies"},
        {"en", "双ISP", "Dual ISP"},
        {"en", "We have sent the verification code to the email address", ""},
        {"en", "Must contain a special character",
         "Please set at least one special character (!@#$%&*()_+-=[]{};':\"|,.<>/?)"},
        {"en", "General Setting", "General Setting "},
        {"en", "Program Proxy ", "Program Proxy"},
        {"zh-tw", "Please enter email address", "Please enter email address"},
        {"zh-tw", "Contact our support team", "Contact our support team"},
        {"zh-tw", "Log Out", chinese("Log Out")},
        {"zh-tw", "双ISP", chinese("双ISP")},
        {"fr", "Stop", "Stop"},
        {"fr", "Balance", "IPs remaining"},
        {"fr", "Start Driver", french("Start Driver")},
        {"fr", "We have sent the verification code to the email address", ""},
        {"vi", "Please enter email address", "Please enter email address"},
        {"in", "Start Driver", *tables.at("id")->find("Start Driver")},
        {"ja", "Start Driver", "Start Driver"},
        {"ja", "ISP Proxy", "ISP Proxies"},
        {"", "Return", "Back"},
        {"fr", "Use now", "Use now"},
        {"zh-tw", "复制成功", "复制成功"},
        {"en", "", ""},
    };
    for (const LookupCase& c : cases) {
        if (c.locale)
            mgr.setCurrentLocale(*c.locale);
        else
            mgr.clearCurrentLocale();
        EXPECT_EQ(mgr.tr(c.key), c.expected) << c.locale.value_or("(none)") << ": " << c.key;
    }
    EXPECT_NE(french("Start Driver"), "Start Driver");
}

TEST_F(TranslationTables, RetiredCodeIsStoredAsItsSuccessor) {
    mgr.setCurrentLocale("in");
    EXPECT_EQ(mgr.currentLocale(), "id");
}

TEST_F(TranslationTables, SystemLocaleNameSelectsItsLanguage) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"fr_FR.UTF-8", "fr"}, {"ru-RU", "ru"}, {"NL", "nl"}, {"in_ID", "id"}, {"th_TH@calendar=buddhist", "th"},
        {"ja_JP", "ja"}};
    for (const auto& [systemName, locale] : cases) {
        mgr.useSystemLocale(systemName);
        EXPECT_EQ(mgr.currentLocale(), locale) << systemName;
    }
}

TEST_F(TranslationTables, EveryLocaleChangeIsAnnounced) {
    std::vector<std::optional<std::string>> announced;
    mgr.setLocaleChangedHandler([&](const std::optional<std::string>& locale) { announced.push_back(locale); });
    mgr.setCurrentLocale("zh-tw");
    mgr.useSystemLocale("vi_VN");
    mgr.clearCurrentLocale();
    const std::vector<std::optional<std::string>> expected{"zh-tw", "vi", std::nullopt};
    EXPECT_EQ(announced, expected);
}

struct BrokenTableCase {
    std::string json;
    std::string errorPart;
};

TEST(TranslationTable, RejectsResourcesThatAreNotKeyToTextObjects) {
    const std::vector<BrokenTableCase> cases{
        {"{\"a\": ", "not JSON"},
        {"[\"a\"]", "not a JSON object"},
        {"{\"a\": 1}", "\"a\" is not a string"},
        {"{\"x{p}\": \"1\", \"xv\": \"2\"}", "appears twice"},
    };
    for (const BrokenTableCase& c : cases) {
        std::string error;
        EXPECT_FALSE(TranslationTable::fromJson(c.json, "{p}", "v", error)) << c.json;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.json << " -> " << error;
    }
}

TEST(TranslationTable, KeepsMemberOrderAndFillsThePlaceholder) {
    std::string error;
    const auto table = TranslationTable::fromJson(R"({"b": "B {p}", "a{p}": "", "c": "{p}{p}"})", "{p}", "@", error);
    ASSERT_TRUE(table) << error;
    const std::vector<TranslationTable::Entry> expected{{"b", "B @"}, {"a@", ""}, {"c", "@@"}};
    EXPECT_EQ(table->entries(), expected);
    ASSERT_NE(table->find("a@"), nullptr);
    EXPECT_EQ(*table->find("a@"), "");
    EXPECT_EQ(table->find("a{p}"), nullptr);
}

} // namespace
