/*
 * Runs the stores against a temporary home directory, mostly through Config and otherwise through
 * the raw preferences, the secret store or the files on disk. Each test makes its own
 * TemporaryHome, so no test sees the data of another. A restart is imitated by letting one set of
 * stores go out of scope and opening a second on the same home. The tests cover defaults, values
 * that outlive a restart, secrets kept out of the preferences file, damaged texts, file
 * permissions and a stable device identifier.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <functional>

#include "utils/store/PreferenceKeys.h"
#include "utils/store/StoreTestSupport.h"

namespace app {
namespace {

using testing::fileContent;
using testing::TemporaryHome;
using testing::openStores;
using testing::permissionBits;

// The session id and the proxy password carry distinctive texts, so a test can search the raw
// files for them. The email serves as the counterpart that is expected in the preferences.
LoginModel signedInModel() {
  LoginModel model;
  model.session_id = "session-secret-1";
  model.is_child = 0;
  model.pay_desk_url = "https://pay.example/desk";
  LoginInfoModel info;
  info.username = "demo";
  info.email = "demo@example.com";
  info.uid = 42;
  info.pwd = "proxy-password-brindle";
  model.info = info;
  return model;
}

TEST(ConfigTest, FreshInstallationReadsTheDefaults) {
  TemporaryHome home;
  auto stores = openStores(home);
  Config& config = stores->config();
  EXPECT_FALSE(config.getIsLogin());
  // This flag reads true while nothing is stored and false once saved, the reverse of the other
  // flags here.
  EXPECT_TRUE(config.getIsFirstInstallation());
  EXPECT_FALSE(config.getFirstGuide());
  EXPECT_FALSE(config.getTestFirstGuide());
  EXPECT_FALSE(config.getNoRemindGoogleAuthenticator());
  EXPECT_FALSE(config.getNoShowUnFavoriteAlert());
  EXPECT_EQ(config.getAdsApiDomain(), "");
  EXPECT_EQ(config.getBitApiDomain(), "");
  EXPECT_EQ(config.getBeginPort(), "");
  EXPECT_EQ(config.getEndPort(), "");
  // An absent format reads as 1, so a test of writing has to use another value, as the 3 below
  // does, to show anything.
  EXPECT_EQ(config.getStaticDirectConnectionFormat(), 1);
  EXPECT_FALSE(config.getLoginModel());
  EXPECT_FALSE(config.getLanguageModel());
}

TEST(ConfigTest, EveryWriteIsReadBackInThisRunAndTheNext) {
  TemporaryHome home;
  struct Case {
    const char* name;
    std::function<void(Config&)> write;
    // Has to be false on a fresh store, or the case would pass without its write. That is why the
    // FirstInstallation case negates its getter, whose default is true.
    std::function<bool(const Config&)> readsBack;
  };
  const std::vector<Case> cases = {
      {"IsLogin", [](Config& c) { c.saveIsLogin(true); }, [](const Config& c) { return c.getIsLogin(); }},
      {"FirstInstallation", [](Config& c) { c.saveIsFirstInstallation(); },
       [](const Config& c) { return !c.getIsFirstInstallation(); }},
      {"first_guide", [](Config& c) { c.saveFirstGuide(); }, [](const Config& c) { return c.getFirstGuide(); }},
      {"test_first_guide", [](Config& c) { c.saveTestFirstGuide(); },
       [](const Config& c) { return c.getTestFirstGuide(); }},
      {"NoRemindGoogleAuthenticator", [](Config& c) { c.saveNoRemindGoogleAuthenticator(); },
       [](const Config& c) { return c.getNoRemindGoogleAuthenticator(); }},
      {"NoShowUnFavoriteAlert", [](Config& c) { c.saveNoShowUnFavoriteAlert(true); },
       [](const Config& c) { return c.getNoShowUnFavoriteAlert(); }},
      {"AdsAPIDomain", [](Config& c) { c.saveAdsApiDomain("http://127.0.0.1:50326"); },
       [](const Config& c) { return c.getAdsApiDomain() == "http://127.0.0.1:50326"; }},
      {"BitAPIDomain", [](Config& c) { c.saveBitApiDomain("http://a,b=c"); },
       [](const Config& c) { return c.getBitApiDomain() == "http://a,b=c"; }},
      {"staticDirectConnection_Format", [](Config& c) { c.saveStaticDirectConnectionFormat(3); },
       [](const Config& c) { return c.getStaticDirectConnectionFormat() == 3; }},
      {"LanguageModel", [](Config& c) { c.saveLanguageModel({"img", "Français", "fr", "u", true}); },
       [](const Config& c) {
         // isSelected has to read back false although the model is saved with true as its last
         // field. The code and the name must return unchanged, the non-ASCII letter included.
         auto model = c.getLanguageModel();
         return model && model->code == "fr" && model->name == "Français" && !model->isSelected;
       }},
  };
  {
    // These stores are destroyed at the end of the inner block, so the second pass below sees only
    // what reached the disk.
    auto stores = openStores(home);
    for (const auto& each : cases) {
      each.write(stores->config());
      EXPECT_TRUE(each.readsBack(stores->config())) << each.name << " in the same run";
    }
  }
  auto reopened = openStores(home);
  // Checked after all cases were written, so a write that damaged the key of another case shows
  // here.
  for (const auto& each : cases) EXPECT_TRUE(each.readsBack(reopened->config())) << each.name << " after a restart";
}

TEST(ConfigTest, LoginModelKeepsItsSecretsOutOfThePreferencesAndReadsBackWhole) {
  TemporaryHome home;
  const LoginModel model = signedInModel();
  {
    auto stores = openStores(home);
    EXPECT_EQ(stores->config().saveLoginModel(model), "");
  }
  // Read from the file itself, because getLoginModel puts the secrets back into the model and
  // would hide where they are kept. The email check comes first: without it the two negative
  // checks would also pass on an empty file.
  const QByteArray preferences = fileContent(home.storeDirectory() + "/preferences.ini");
  EXPECT_TRUE(preferences.contains("demo@example.com"));
  EXPECT_FALSE(preferences.contains("session-secret-1"));
  EXPECT_FALSE(preferences.contains("proxy-password-brindle"));

  auto stores = openStores(home);
  auto read = stores->config().getLoginModel();
  ASSERT_TRUE(read);
  // Comparing the JSON forms shows that the session id and the password were put back in their
  // places.
  EXPECT_EQ(read->toJson(), model.toJson());

  // Removing the model has to remove its secrets too, so the secrets file is searched as well as
  // the getter asked.
  EXPECT_EQ(stores->config().saveLoginModel(std::nullopt), "");
  EXPECT_FALSE(stores->config().getLoginModel());
  EXPECT_FALSE(fileContent(home.storeDirectory() + "/secrets.json").contains("session-secret-1"));
}

TEST(ConfigTest, UndecodableStoredTextsReadAsNull) {
  TemporaryHome home;
  auto stores = openStores(home);
  // Three kinds of damage: text that is not JSON, JSON that is a list instead of an object, and an
  // object that decodes into neither model.
  for (const char* text : {"not json", "[1,2]", "{\"info\":\"wrong type\"}"}) {
    stores->preferences().setText(prefs::kLoginModel, text);
    stores->preferences().setText(prefs::kLanguageModel, text);
    EXPECT_FALSE(stores->config().getLoginModel()) << text;
    EXPECT_FALSE(stores->config().getLanguageModel()) << text;
    // The text stays until the next save.
    EXPECT_EQ(stores->preferences().textValue(prefs::kLoginModel), text);
  }
}

TEST(ConfigTest, StoreDirectoryIsPrivateAndEveryFileIsOwnerOnly) {
  TemporaryHome home;
  auto stores = openStores(home);
  // A model that has both ordinary fields and secrets writes both files, so both exist when their
  // permissions are read.
  stores->config().saveLoginModel(signedInModel());
  // The numbers are octal permission bits. A directory needs the execute bit to be entered, hence
  // 0700 here and 0600 for the files.
  EXPECT_EQ(permissionBits(home.storeDirectory()), 0700u);
  for (const char* file : {"/preferences.ini", "/secrets.json"}) {
    EXPECT_EQ(permissionBits(home.storeDirectory() + file), 0600u) << file;
  }
}

TEST(ConfigTest, DeviceIdentifierIsGuidShapedStableAndNotTheMachineId) {
  TemporaryHome home;
  const std::string machineId = "0123456789abcdef0123456789abcdef";
  const std::string path = home.writeMachineId(machineId);
  std::optional<std::string> first;
  {
    auto stores = openStores(home, {path});
    first = stores->config().deviceIdentifier();
  }
  ASSERT_TRUE(first);
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(QString::fromStdString(*first))
                  .hasMatch())
      << *first;
  std::string bare = *first;
  // With the hyphens removed and the letters lowered, a machine id that had merely been reshaped
  // would equal the original, and this comparison would fail.
  std::erase(bare, '-');
  EXPECT_NE(QString::fromStdString(bare).toLower().toStdString(), machineId);

  // The next run reads the stored item, even where the machine id is no longer readable.
  auto again = openStores(home, {"/nonexistent/machine-id"});
  EXPECT_EQ(again->config().deviceIdentifier(), first);

  // A second home has no stored item, so the identifier is derived anew. Equality shows that it
  // depends on the machine id and holds no random part.
  TemporaryHome otherHome;
  auto derivedAgain = openStores(otherHome, {path});
  EXPECT_EQ(derivedAgain->config().deviceIdentifier(), first);
}

TEST(ConfigTest, NoMachineIdGivesNoIdentifierAndStoresNothing) {
  TemporaryHome home;
  auto stores = openStores(home, {"/nonexistent/machine-id"});
  EXPECT_FALSE(stores->config().deviceIdentifier());
  // A placeholder left here would be returned by later runs even after a machine id became
  // readable, since the stored item is used first.
  EXPECT_FALSE(stores->secrets().value("uuid"));
}

TEST(ConfigTest, KeyringThatDoesNotAnswerFallsBackToTheOwnerOnlyFile) {
  TemporaryHome home;
  SecretStore::Options options;
  options.directory = home.storeDirectory();
  options.keychainWaitMs = 5000;
  std::string error;
  auto secrets = SecretStore::open(options, error);
  ASSERT_TRUE(secrets) << error;
  // Opening still succeeds without a keychain. The value then goes to secrets.json, and a second
  // store opened with the same options has to find it there.
  EXPECT_FALSE(secrets->usesKeychain());
  EXPECT_EQ(secrets->setValue("uuid", "ABC"), "");
  EXPECT_EQ(permissionBits(home.storeDirectory() + "/secrets.json"), 0600u);
  auto reopened = SecretStore::open(options, error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->value("uuid"), "ABC");
}

}  // namespace
}  // namespace app
