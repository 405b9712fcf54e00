/*
 * Checks the start-up stores against real files in a temporary directory that each test gets anew.
 * The helpers prepare a file first, then the test opens the stores on the same paths and compares
 * what they report.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/StartupStores.h"

namespace app {
namespace {

class StartupStoresTest : public testing::Test {
 protected:
  StorePaths paths() const {
    return {dir_.path() + QStringLiteral("/config/quenby/preferences.ini"),
            dir_.path() + QStringLiteral("/data/quenby/file_store.json")};
  }
  void storePreference(std::string_view key, const std::string& text) const {
    auto preferences = PreferencesStore::open(paths().preferences);
    // A failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(preferences);
    preferences->setText(key.data(), text);
  }
  void writeFile(const QString& path, const QByteArray& bytes) const {
    KeyValueFile(path).save();  // creates the directory
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  QTemporaryDir dir_;
};

TEST_F(StartupStoresTest, StartLocaleFollowsTheSavedLanguage) {
  // The last three rows fail at different stages: "{code" does not parse, "[]" parses but is not
  // an object, and the last object lacks keys the model needs. All three fall back to "en", as
  // does an empty code, which still counts as readable.
  const struct {
    const char* name;
    std::optional<std::string> stored;  // the "LanguageModel" text
    std::string locale;
    bool readable;
  } cases[] = {
      {"nothing saved", std::nullopt, "en", true},
      {"vi saved", R"({"img":"vi.png","name":"Tiếng Việt","code":"vi","url":""})", "vi", true},
      {"empty texts besides the code", R"({"img":"","name":"","code":"vi","url":""})", "vi", true},
      {"raw service code", R"({"img":"","name":"繁體中文","code":"zh-tw","url":""})", "zh-tw", true},
      {"saved without a code", R"({"img":"","name":"","code":"","url":""})", "en", true},
      {"not JSON", "{code", "en", false},
      {"a JSON list", "[]", "en", false},
      {"a key missing", R"({"code":"vi"})", "en", false},
  };
  for (const auto& c : cases) {
    // Each case starts without a preferences file, so no text is left over from the case before.
    QFile::remove(paths().preferences);
    if (c.stored) storePreference(kLanguageModelKey, *c.stored);
    StartupStores stores(paths());
    // Opening succeeds even for the undecodable rows, because the language text is decoded only
    // when languageModel is asked.
    ASSERT_EQ(stores.open(), std::nullopt) << c.name;
    EXPECT_EQ(stores.startLocale(), c.locale) << c.name;
    EXPECT_EQ(stores.languageModel().ok(), c.readable) << c.name;
  }
}

TEST_F(StartupStoresTest, UnreadableStoreOpensEmptyAndSaysWhy) {
  writeFile(paths().fileStore, "not json");
  writeFile(paths().preferences, R"(["LanguageModel"])");
  StartupStores stores(paths());
  const auto error = stores.open();
  ASSERT_TRUE(error.has_value());
  // The file store's error takes precedence in open, so its file name is expected whatever happens
  // to the preferences.
  EXPECT_TRUE(error->contains(QStringLiteral("file_store.json")));
  EXPECT_EQ(stores.startLocale(), "en");
  EXPECT_EQ(stores.fileStore().value("detect_URL"), nullptr);
}

TEST_F(StartupStoresTest, SavedStoreIsPrivateToTheUser) {
  KeyValueFile store(paths().fileStore);
  store.setValue("detect_HTTP", "https://");
  ASSERT_EQ(store.save(), std::nullopt);
  const QFileInfo file(paths().fileStore);
  const QFileInfo directory(file.absolutePath());
  const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther;
  // The mask keeps only the group and other bits, so zero means that neither has access.
  EXPECT_EQ(file.permissions() & others, 0);
  EXPECT_EQ(directory.permissions() & others, 0);

  // A second object has to read the value from disk, which proves that save wrote it.
  KeyValueFile reread(paths().fileStore);
  ASSERT_EQ(reread.open(), std::nullopt);
  EXPECT_EQ(reread.text("detect_HTTP"), "https://");
}

}  // namespace
}  // namespace app
