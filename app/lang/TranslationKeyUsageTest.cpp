/*
 * Tests the scanner on short snippets, then runs it over the application's own sources and
 * compares the keys it finds with the embedded translation tables. The fixture needs
 * QUENBY_SOURCE_DIR in the environment and loads the tables anew for each test. A key used in the
 * code must be in every table unless the separate list of exceptions names it. The last test
 * checks that list in turn, so that an exception cannot outlive the translation of its key.
 */
#include "KeysInNoTable.h"
#include "TranslationCallScanner.h"
#include "TranslationMgr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps source order and duplicates, so the cases compare exact lists.
std::vector<std::string> keysIn(std::string_view source) {
    std::vector<std::string> keys;
    for (const auto& use : TranslationCallScanner::scan(source))
        keys.push_back(use.key);
    return keys;
}

struct ScanCase {
    std::string source;
    std::vector<std::string> keys;
};

TEST(TranslationCallScanner, FindsTheLiteralKeysOfLookupCalls) {
    const std::vector<ScanCase> cases{
        {R"(label->setText(context.tr("Log Out"));)", {"Log Out"}},
        {R"(context_.tr(mode_ == emailedCode ? "Email" : "Username"))", {"Email", "Username"}},
        {R"(return toast(ToastKind::info, "Please enter code");)", {"Please enter code"}},
        {R"(toastInfo("Use now"); translations->tr("Stop");)", {"Use now", "Stop"}},
        {R"(tr_("Group"); labelled("Remark", edit); required("Type");)", {"Group", "Remark", "Type"}},
        {R"(home.showDeleteTodayListEmptyAlert("No expired IPs"); showError("Failed: ", name);)", {"No expired IPs"}},
        {R"(translated("General " "Setting"))", {"General Setting"}},
        {R"(tr("a\nb \"c\" \\ d"))", {"a\nb \"c\" \\ d"}},
        {R"x(tr(R"(raw "quoted" text)"))x", {R"(raw "quoted" text)"}},
        {R"(tr(u8"复制成功"))", {"复制成功"}},
        {R"(tr(QString::fromStdString(std::string("nested")).toStdString()))", {"nested"}},
        {"// tr(\"in a comment\")\n/* translated(\"in a block\") */ tr(\"after\")", {"after"}},
        {R"x(attr("x"); trim("y"); str("z"); tr2("w"); "tr(\"in a string\")";)x", {}},
        {R"(tr(key); tr(')'); toast(kind, failure.message);)", {}},
        {R"(QString translated(std::string_view key) const;)", {}},
    };
    for (const ScanCase& c : cases)
        EXPECT_EQ(keysIn(c.source), c.keys) << c.source;
}

TEST(TranslationCallScanner, ReportsTheLineOfEachKey) {
    const auto uses = TranslationCallScanner::scan("int a;\n/* one\ntwo */\ntr(\"k\");\ntr(\"x\"\n  \"y\");");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0].line, 4);
    EXPECT_EQ(uses[1].key, "xy");
    EXPECT_EQ(uses[1].line, 5);
}

fs::path sourceRoot() {
    // An unset variable gives an empty path, which SetUp refuses before a test body can walk
    // directories relative to the working directory.
    const char* root = std::getenv("QUENBY_SOURCE_DIR");
    return root ? fs::path(root) : fs::path();
}

std::string readFile(const fs::path& path) {
    // Binary mode leaves line ends as they are. A file that cannot be opened reads as empty text
    // and so yields no keys.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tests look up keys that no screen shows (on purpose, to exercise the fallback).
bool isApplicationSource(const fs::path& path) {
    // Only the file name is searched for "Test"; a directory of that name does not exclude its
    // files.
    const std::string ext = path.extension().string();
    return (ext == ".cpp" || ext == ".h") && path.filename().string().find("Test") == std::string::npos;
}

std::vector<fs::path> applicationSources() {
    std::vector<fs::path> files;
    for (const char* dir : {"app", "host"}) {
        // A missing directory throws here instead of quietly giving a shorter list.
        for (const auto& entry : fs::recursive_directory_iterator(sourceRoot() / dir))
            if (entry.is_regular_file() && isApplicationSource(entry.path()))
                files.push_back(entry.path());
    }
    return files;
}

std::vector<std::string> keysInNoTable() {
    std::string error;
    // An ASSERT cannot be used in a function that returns a value, so a load error is recorded as
    // a failure and the caller goes on with an empty list.
    auto keys = KeysInNoTable::load(KeysInNoTable::fileIn(sourceRoot()), error);
    if (!keys)
        ADD_FAILURE() << error;
    return keys.value_or(std::vector<std::string>{});
}

class TranslationKeyUsage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sourceRoot().empty()) << "QUENBY_SOURCE_DIR names the source tree";
        std::string error;
        auto loaded = TranslationMgr::fromEmbeddedTables("help@quenby.test", error);
        ASSERT_TRUE(loaded) << error;
        // The map shares ownership of the tables, so they stay alive after the manager in loaded
        // is destroyed at the end of SetUp.
        tables = loaded->keys();
    }
    TranslationMgr::Tables tables;
};

// A key that a table lacks shows English (or the key itself) to the users of that language.
TEST_F(TranslationKeyUsage, EveryKeyTheCodeUsesIsInEveryTable) {
    const std::vector<std::string> untranslated = keysInNoTable();
    const std::set<std::string, std::less<>> known(untranslated.begin(), untranslated.end());
    std::size_t uses = 0;
    for (const fs::path& file : applicationSources()) {
        // Each use owns its key text, so the file's contents need not outlive the scan.
        for (const auto& use : TranslationCallScanner::scan(readFile(file))) {
            // Counted before the exception check, so listed keys also add to the total tested at
            // the end.
            ++uses;
            if (known.contains(use.key))
                continue;
            for (const auto& [locale, table] : tables)
                EXPECT_TRUE(table->find(use.key))
                    << fs::relative(file, sourceRoot()).string() << ":" << use.line << ": \"" << use.key
                    << "\" is not in the " << locale << " table (nor in app/lang/keys-in-no-table.json)";
        }
    }
    // The screens name hundreds of keys: far fewer means the scan looked in the wrong place.
    EXPECT_GE(uses, 300u);
}

TEST_F(TranslationKeyUsage, TheKeysInNoTableAreInNoTableAndListedOnce) {
    const std::vector<std::string> untranslated = keysInNoTable();
    // A set drops repeats, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(std::set<std::string>(untranslated.begin(), untranslated.end()).size(), untranslated.size());
    for (const std::string& key : untranslated)
        for (const auto& [locale, table] : tables)
            EXPECT_EQ(table->find(key), nullptr) << "\"" << key << "\" is in the " << locale << " table";
}

} // namespace
