/*
 * Checks the embedded tables as data and the manager's behaviour on top of them. The fixture loads
 * all tables with a test support address, and the data tests measure each language against the
 * English table: same keys in the same order, same tokens, numbers and edge blanks, but wording of
 * its own. The behaviour tests follow the fallback order, the handling of locale codes and the
 * change handler. The tests that need no embedded data build small tables from JSON in place.
 */
#include "TranslationMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kSupportEmail = "help@quenby.test";
constexpr std::string_view kFirstKeyOfLatestBlock =
    "提取IP後，您將有一次更改IP的機會，並且必須在10分鐘內完成操作。您要替換它嗎？";

// Runs while the fixture is being constructed and returns a value, so it cannot use ASSERT. A
// failed load is recorded and a manager without tables is returned; english() then throws from
// at().
TranslationMgr loadEmbedded() {
    std::string error;
    auto mgr = TranslationMgr::fromEmbeddedTables(kSupportEmail, error);
    if (!mgr)
        ADD_FAILURE() << error;
    return mgr ? std::move(*mgr) : TranslationMgr({});
}

// Keeps the order of entries(), which the tests on key order compare.
std::vector<std::string> keysOf(const TranslationTable& table) {
    std::vector<std::string> keys;
    for (const auto& [key, text] : table.entries())
        keys.push_back(key);
    return keys;
}

// A multiset ignores order but keeps counts, so a translation may move a token within the sentence
// but may not drop or double it.
std::multiset<std::string> matchesOf(const std::string& text, const std::regex& pattern) {
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

std::string leadingBlanks(const std::string& text) {
    // With no other character in the text the search gives npos, and the whole text is returned.
    return text.substr(0, text.find_first_not_of(" \t\r\n"));
}

std::string trailingBlanks(const std::string& text) {
    const auto last = text.find_last_not_of(" \t\r\n");
    // A text made of blanks alone comes back whole, matching leadingBlanks.
    return last == std::string::npos ? text : text.substr(last + 1);
}

class TranslationTables : public ::testing::Test {
protected:
    // Must be declared before tables, which is initialised from it. Each test gets a new fixture,
    // so a locale set in one test does not reach the next.
    TranslationMgr mgr = loadEmbedded();
    TranslationMgr::Tables tables = mgr.keys();
    const TranslationTable& english() { return *tables.at("en"); }
};

// The service's key list comes first; after it, the keys the screens use beyond it.
TEST_F(TranslationTables, EnglishKeyListStartsWithTheServiceListAndEndsWithTheScreensOwn) {
    const std::vector<std::string> keys = keysOf(english());
    // Positions 0 to 431 are the service's 432 keys and 432 to 521 are the 90 added for the
    // screens. Adding or removing a key shifts the positions checked below.
    ASSERT_EQ(keys.size(), 522u);
    EXPECT_EQ(keys.front(), "Quenby S5 Proxy");
    EXPECT_EQ(keys[431], "帳號餘額不足，請聯絡主帳號重新分配");
    const auto latest = std::find(keys.begin(), keys.end(), kFirstKeyOfLatestBlock);
    ASSERT_NE(latest, keys.end());
    // Puts the start of the latest block at position 363, 69 keys before the end of the service's
    // part.
    EXPECT_EQ(std::distance(latest, keys.begin() + 432), 69);
    EXPECT_EQ(keys[432], "0-48");
    EXPECT_EQ(keys[514], "Copy &Link Location");
    EXPECT_EQ(keys[517], "The password is too long: a proxy login carries at most 255 bytes");
    EXPECT_EQ(keys[518], "Quenby S5 Proxy cannot start");
    // Compared by its beginning only, so the rest of this long key can change without touching the
    // test.
    EXPECT_TRUE(keys.back().starts_with("The service address {address} must use https")) << keys.back();
}

TEST_F(TranslationTables, EnglishTextIsTheKeyExceptWhereItReadsOtherwise) {
    // The expected sum is 69. Rewording a text moves the count only when it starts or stops being
    // equal to its key.
    int differing = 0;
    for (const auto& [key, text] : english().entries())
        differing += key != text;
    // 43 of the service's list, 12 corrected typos, the Chinese keys' English texts (the
    // contact line's among them), four corrected wordings (the country search's hint that read
    // as cut among them) and the two keys that give a second sense of "State" and "Used".
    EXPECT_EQ(differing, 43 + 12 + 8 + 4 + 2);
}

// Every language shows every text: a table that lacks a key would fall back to English.
TEST_F(TranslationTables, EveryTableHoldsTheEnglishKeyListInItsOrder) {
    // Equal size together with the lookup of each locale below also rules out a table that
    // kLocales does not name.
    ASSERT_EQ(tables.size(), TranslationMgr::kLocales.size());
    const std::vector<std::string> englishKeys = keysOf(english());
    for (const std::string_view locale : TranslationMgr::kLocales) {
        ASSERT_TRUE(tables.contains(locale)) << locale;
        // Comparing vectors checks the order as well as the keys, so a new key has to go to the
        // same place in every table.
        EXPECT_EQ(keysOf(*tables.at(std::string(locale))), englishKeys) << locale;
    }
}

// Han characters take three UTF-8 bytes led by 0xE4 to 0xE9; no other script of the tables does.
bool hasHanCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a byte such as 0xE5 is negative and would never fall in the range
        // without this cast. Continuation bytes run from 0x80 to 0xBF, so they cannot match
        // either.
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0xE4 && byte <= 0xE9;
    });
}

// A Chinese text outside the Chinese table, or an English one a translator did not choose to
// keep (names, codes and the loanwords of each language), is a text in the wrong language.
TEST_F(TranslationTables, EachTableSpeaksItsOwnLanguage) {
    // These are texts, not keys: one of them may equal the English text in any language.
    const std::set<std::string> everywhere{"Quenby S5 Proxy", "AdsPower", "Bit browser", "0-48", "IP", "IP:",
                                           "ID: ", "ISP", "Ping", "OK", "Proxy", "URL:", "Email", "Email:",
                                           "hostname:port:username:password", "http", "t:", "url"};
    // A language without an entry here has no words of its own to excuse. A new translation that
    // is spelled like the English one must be added here or to the common list, or the test fails.
    const std::map<std::string, std::set<std::string>> loanwords{
        {"id", {"Program", "Online", "Port", "offline", "Offline", "total", "Edit", "Tutorial"}},
        {"fr", {"Port", "Question", "Type", "Code", "total", "Notification"}},
        {"nl", {"Feedback", "Online", "offline", "Offline", "Type", "Code", "Details", "Tip"}},
    };
    for (const auto& [locale, table] : tables) {
        if (locale == "en")
            continue;
        // May be the end iterator, which the expectation below tests before it reads the set.
        const auto own = loanwords.find(locale);
        for (const auto& [key, text] : table->entries()) {
            if (locale != "zh-tw") {
                EXPECT_FALSE(hasHanCharacter(text)) << locale << ": " << key << " -> " << text;
            }
            // The lookup has to succeed, which holds while the tables share the English key list,
            // as EveryTableHoldsTheEnglishKeyListInItsOrder checks.
            const std::string& englishText = *english().find(key);
            if (text.empty() || text != englishText || everywhere.contains(text))
                continue;
            EXPECT_TRUE(own != loanwords.end() && own->second.contains(text))
                << locale << " shows the English text of \"" << key << "\"";
        }
    }
}

// One row of expected texts for a key; their order has to match the locales list of the test,
// because both are read with the same index.
struct SenseCase {
    std::string key;
    std::vector<std::string> texts;  // zh-tw, vi, id, fr, nl, th, ru
};

// Keys whose words read differently by place: the region of a line, the state of a port
// ("Used" while bound, "Free" otherwise), freeing it, and the button that applies the range.
TEST_F(TranslationTables, KeysShownInOnePlaceEachCarryThatPlacesSense) {
    // Each row needs exactly seven texts, one for each language other than English.
    const std::vector<SenseCase> cases{
        {"state", {"州/省", "Bang", "Negara Bagian", "État", "Staat", "รัฐ", "Регион"}},
        {"State", {"州/省", "Bang", "Negara Bagian", "État", "Staat", "รัฐ", "Регион"}},
        {"State:", {"州/省：", "Bang:", "Negara Bagian:", "État\u00a0:", "Staat:", "รัฐ:", "Регион:"}},
        {"Port state", {"狀態", "Trạng thái", "Status", "État", "Status", "สถานะ", "Состояние"}},
        {"Used", {"使用中", "Đang dùng", "Terpakai", "Utilisé", "In gebruik", "ใช้งานอยู่", "Занят"}},
        {"Free", {"空閒", "Trống", "Bebas", "Libre", "Vrij", "ว่าง", "Свободен"}},
        {"free", {"釋放", "giải phóng", "lepaskan", "libérer", "vrijgeven", "ปล่อย", "освободить"}},
        {"Use port range", {"套用", "Áp dụng", "Terapkan", "Appliquer", "Toepassen", "นำไปใช้", "Применить"}},
        // Before the quoted search text of the used list's empty panel: "regarding", not a
        // program's "About" page.
        {"About", {"關於", "Về", "Tentang", "À propos", "Over", "เกี่ยวกับ", "По запросу"}},
    };
    const std::vector<std::string> locales{"zh-tw", "vi", "id", "fr", "nl", "th", "ru"};
    for (const SenseCase& c : cases) {
        for (std::size_t i = 0; i < locales.size(); ++i) {
            const std::string* text = tables.at(locales[i])->find(c.key);
            // Stops the test on a missing key, since the next line dereferences the pointer.
            ASSERT_NE(text, nullptr) << locales[i] << ": " << c.key;
            EXPECT_EQ(*text, c.texts[i]) << locales[i] << ": " << c.key;
        }
    }
    // The English words stay as the screens have always shown them.
    EXPECT_EQ(*english().find("Port state"), "State");
    // Two keys can show the same English word and still be translated apart: in Indonesian "Used"
    // is "Terpakai", while "Use port range" is "Terapkan".
    EXPECT_EQ(*english().find("Use port range"), "Used");
}

// tr returns an empty text as found and does not fall back to English, so a translation left empty
// by mistake would show as a blank. The reverse case, a text where English has none, fails as
// well.
TEST_F(TranslationTables, TextIsEmptyExactlyWhereTheEnglishTextIs) {
    for (const auto& [locale, table] : tables)
        for (const auto& [key, text] : table->entries())
            EXPECT_EQ(text.empty(), english().find(key)->empty()) << locale << ": " << key;
}

TEST_F(TranslationTables, TranslationsKeepTokensNumbersAndEdgeBlanks) {
    // Each pattern's matches must be the same in the translation as in the English text. The
    // format pattern covers forms such as %s, %1$s and {address}; the number pattern takes every
    // run of digits, so "10" must stay "10" and not be written out as a word. Fixed text must keep
    // the exact spelling the English uses, with or without the optional blanks.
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
            // Some texts end in a blank on purpose, such as the English "General Setting ", and a
            // translation that trims it would differ from the English at its edge.
            EXPECT_EQ(leadingBlanks(text), leadingBlanks(englishText)) << locale << ": " << key;
            EXPECT_EQ(trailingBlanks(text), trailingBlanks(englishText)) << locale << ": " << key;
        }
    }
}

TEST_F(TranslationTables, SupportAddressIsFilledIntoTheContactKey) {
    // Built from the address the fixture loaded the tables with; with another address the lookups
    // below would find nothing.
    const std::string key = TranslationMgr::contactKey(kSupportEmail);
    EXPECT_EQ(key, "联系我们：help@quenby.test");
    for (const auto& [locale, table] : tables) {
        ASSERT_NE(table->find(key), nullptr) << locale;
        // Checks that the displayed text carries the address too, not just the key.
        EXPECT_NE(table->find(key)->find(kSupportEmail), std::string::npos) << locale;
    }
    // Chinese only in Chinese: English has a text of its own.
    mgr.setCurrentLocale("en");
    EXPECT_EQ(mgr.tr(key), "Contact us: help@quenby.test");
}

TEST_F(TranslationTables, KeysReturnsAFreshMapOfSharedTables) {
    TranslationMgr::Tables copy = mgr.keys();
    // Only the copied map loses its entry; the French table lives on through the manager's own
    // pointer.
    copy.erase("fr");
    EXPECT_TRUE(mgr.keys().contains("fr"));
    // Compares the shared pointers, so it holds only if both maps refer to the same table object
    // and not to equal copies.
    EXPECT_EQ(mgr.keys().at("en"), tables.at("en"));
}

// A lookup to try; no locale means that the current locale is cleared first.
struct LookupCase {
    std::optional<std::string> locale;
    std::string key;
    std::string expected;
};

TEST_F(TranslationTables, LookupFallsBackFromLocaleToEnglishToKey) {
    // Takes the expected text from the table itself, so a reworded translation does not break the
    // lookup cases.
    const auto french = [&](const std::string& key) { return *tables.at("fr")->find(key); };
    const auto chinese = [&](const std::string& key) { return *tables.at("zh-tw")->find(key); };
    // The same key can resolve three ways. "Long-term Proxy" stays as it is with no locale set,
    // but reads "Static Proxies" under "en". "ja" has no table, so "ISP Proxy" shows the English
    // "ISP Proxies", while "No such key" comes back unchanged even under "fr".
    const std::vector<LookupCase> cases{
        {std::nullopt, "Long-term Proxy", "Long-term Proxy"},
        {"en", "Long-term Proxy", "Static Proxies"},
        {"en", "双ISP", "Dual ISP"},
        {"en", "We have sent the verification code to the email address", ""},
        {"en", "Must contain a special character",
         "Please set at least one special character (!@#$%&*()_+-=[]{};':\"|,.<>/?)"},
        {"en", "General Setting", "General Setting "},
        {"en", "Program Proxy ", "Program Proxy"},
        {"zh-tw", "Please enter email address", chinese("Please enter email address")},
        {"zh-tw", "Log Out", chinese("Log Out")},
        {"zh-tw", "双ISP", chinese("双ISP")},
        {"zh-tw", "复制成功", "複製成功"},
        {"fr", "Stop", french("Stop")},
        {"fr", "Balance", french("Balance")},
        {"fr", "Start Driver", french("Start Driver")},
        {"fr", "We have sent the verification code to the email address", ""},
        {"in", "Start Driver", *tables.at("id")->find("Start Driver")},
        {"ja", "Start Driver", "Start Driver"},
        {"ja", "ISP Proxy", "ISP Proxies"},
        {"ja", "复制成功", "Copied successfully"},
        {"", "Return", "Back"},
        {"fr", "No such key", "No such key"},
        {"en", "", ""},
    };
    // All cases share one manager, so each sets or clears the locale before it looks up.
    for (const LookupCase& c : cases) {
        if (c.locale)
            mgr.setCurrentLocale(*c.locale);
        else
            mgr.clearCurrentLocale();
        EXPECT_EQ(mgr.tr(c.key), c.expected) << c.locale.value_or("(none)") << ": " << c.key;
    }
    // Under "ja" this key shows the English "Start Driver". Were the French text the same, the
    // French case above would pass even if the lookup went straight to English.
    EXPECT_NE(french("Start Driver"), "Start Driver");
    EXPECT_NE(french("Balance"), "IPs remaining");
}

// A locale's table that lacks a key shows the English text, and a key no table holds shows as it is.
TEST(TranslationLookup, FallsBackToEnglishThenToTheKey) {
    // A parse error is recorded and replaced by an empty table, because a lambda that returns a
    // value cannot use ASSERT.
    const auto table = [](std::string_view json) {
        std::string error;
        auto loaded = TranslationTable::fromJson(json, "{p}", "", error);
        EXPECT_TRUE(loaded) << error;
        return std::make_shared<const TranslationTable>(loaded ? std::move(*loaded) : TranslationTable());
    };
    // "a" is in both tables, "b" only in the English one and "c" in neither, so the three lookups
    // stop at the first, second and last step of the fallback.
    TranslationMgr mgr({{"en", table(R"({"a": "A", "b": "B"})")}, {"fr", table(R"({"a": "Afr"})")}});
    mgr.setCurrentLocale("fr");
    EXPECT_EQ(mgr.tr("a"), "Afr");
    EXPECT_EQ(mgr.tr("b"), "B");
    EXPECT_EQ(mgr.tr("c"), "c");
}

// The stored code is the one the tables are filed under, so code that reads currentLocale() sees
// "id" and need not know the retired form.
TEST_F(TranslationTables, RetiredCodeIsStoredAsItsSuccessor) {
    mgr.setCurrentLocale("in");
    EXPECT_EQ(mgr.currentLocale(), "id");
}

TEST_F(TranslationTables, SystemLocaleNameSelectsItsLanguage) {
    // Covers each separator and both conversions: "th_TH@calendar=buddhist" is cut at the
    // underscore, "NL" is lowercased, and "in_ID" becomes "in" and then "id". "ja" is stored
    // although no table has that code.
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
    // The handler refers to the local vector and stays set in the fixture's manager, so the locale
    // must not change once this test body has ended.
    mgr.setLocaleChangedHandler([&](const std::optional<std::string>& locale) { announced.push_back(locale); });
    mgr.setCurrentLocale("zh-tw");
    mgr.useSystemLocale("vi_VN");
    mgr.clearCurrentLocale();
    // useSystemLocale goes through setCurrentLocale but announces only once. Clearing is announced
    // too, with no value.
    const std::vector<std::optional<std::string>> expected{"zh-tw", "vi", std::nullopt};
    EXPECT_EQ(announced, expected);
}

// A resource that must be refused, with a part of the message it should produce; the full message
// may say more.
struct BrokenTableCase {
    std::string json;
    std::string errorPart;
};

TEST(TranslationTable, RejectsResourcesThatAreNotKeyToTextObjects) {
    // The last case has two different keys in the JSON. Filling "v" in for {p} turns "x{p}" into
    // "xv", the second key, so duplicates have to be looked for after the placeholder is replaced.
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

// The placeholder is replaced in keys as well as in texts, and at every occurrence: "a{p}" becomes
// "a@" and "{p}{p}" becomes "@@". The keys are deliberately out of alphabetical order, so a table
// that sorted them would fail.
TEST(TranslationTable, KeepsMemberOrderAndFillsThePlaceholder) {
    std::string error;
    const auto table = TranslationTable::fromJson(R"({"b": "B {p}", "a{p}": "", "c": "{p}{p}"})", "{p}", "@", error);
    ASSERT_TRUE(table) << error;
    const std::vector<TranslationTable::Entry> expected{{"b", "B @"}, {"a@", ""}, {"c", "@@"}};
    EXPECT_EQ(table->entries(), expected);
    // A key with an empty text must be found; a null pointer is kept for keys the table does not
    // have.
    ASSERT_NE(table->find("a@"), nullptr);
    EXPECT_EQ(*table->find("a@"), "");
    // After loading, the key exists only in its filled form, so looking it up with the placeholder
    // finds nothing.
    EXPECT_EQ(table->find("a{p}"), nullptr);
}

} // namespace
