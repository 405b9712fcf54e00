/*
 * Reads and writes the application's settings, split over two stores: ordinary values go to the
 * preferences, while session secrets, the API key and the device identifier go to the secret
 * store. A login model is divided between them on saving and joined again on loading. Getters give
 * a fallback for a value that is absent, and the savers that touch the secret store pass its
 * result text back to the caller.
 */
#include "utils/store/Config.h"

#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>

#include "common/JsonText.h"
#include "utils/store/DeviceIdentifier.h"
#include "utils/store/PreferenceKeys.h"

namespace app {
namespace {

// These name the entries in the secret store; changing one leaves a value already saved under the
// old name out of reach.
constexpr char kSessionSecret[] = "session";
constexpr char kDeviceSecret[] = "uuid";
constexpr char kAdsApiKeySecret[] = "ads_api_key";

std::optional<boost::json::object> parseObject(const std::string& text) {
  // With an error code, parse() reports malformed text here instead of throwing, so damaged
  // settings read as absent. Valid JSON of another kind, such as "[1]", is refused as well.
  boost::system::error_code error;
  auto value = boost::json::parse(text, error);
  if (error || !value.is_object()) return std::nullopt;
  return std::move(value.as_object());
}

// The two secrets of a session, moved out of the model that goes to the preferences.
boost::json::object takeSessionSecrets(LoginModel& model) {
  // The field names written here must match those restoreSessionSecrets() looks for, or a saved
  // session would load without its secrets.
  boost::json::object secrets;
  if (model.session_id) secrets["session_id"] = *model.session_id;
  model.session_id.reset();
  if (model.info) {
    secrets["pwd"] = model.info->pwd;
    model.info->pwd.clear();
  }
  return secrets;
}

// The model stored as JSON text under key; null when absent or when it no longer decodes.
template <class M>
std::optional<M> readStoredModel(const PreferencesStore& preferences, const char* key) {
  // Absent text, broken JSON and a model that fromJson() refuses all end as null, so a caller
  // cannot tell them apart. The stored text is left as it is until the next save.
  const auto text = preferences.textValue(key);
  if (!text) return std::nullopt;
  const auto object = parseObject(*text);
  if (!object) return std::nullopt;
  auto model = M::fromJson(*object);
  if (!model) return std::nullopt;
  return *std::move(model);
}

void restoreSessionSecrets(LoginModel& model, const boost::json::object& secrets) {
  if (const auto* session = secrets.if_contains("session_id"); session && session->is_string()) {
    model.session_id = std::string(session->as_string());
  }
  // The password has its place inside info, so it is dropped when the loaded model has none;
  // writing it anyway would dereference an empty optional.
  if (const auto* pwd = secrets.if_contains("pwd"); pwd && pwd->is_string() && model.info) {
    model.info->pwd = std::string(pwd->as_string());
  }
}

}  // namespace

// Both stores are kept by reference and must outlive this object.
Config::Config(PreferencesStore& preferences, SecretStore& secrets, std::vector<std::string> machineIdPaths)
    : preferences_(preferences), secrets_(secrets), machineIdPaths_(std::move(machineIdPaths)) {}

bool Config::flag(const char* key, bool fallback) const { return preferences_.boolValue(key).value_or(fallback); }

// This flag stands apart from the login model: saveLoginModel() neither sets nor clears it.
bool Config::getIsLogin() const { return flag(prefs::kIsLogin, false); }
void Config::saveIsLogin(bool value) { preferences_.setBool(prefs::kIsLogin, value); }

std::optional<LoginModel> Config::getLoginModel() const {
  auto model = readStoredModel<LoginModel>(preferences_, prefs::kLoginModel);
  if (!model) return std::nullopt;
  // A missing or unreadable session secret does not void the login: the model is still returned,
  // as the preferences hold it.
  if (const auto secretText = secrets_.value(kSessionSecret)) {
    if (const auto secrets = parseObject(*secretText)) restoreSessionSecrets(*model, *secrets);
  }
  return model;
}

std::string Config::saveLoginModel(const std::optional<LoginModel>& model) {
  if (!model) {
    // Logging out has to clear both halves, or the session secrets would stay behind without a
    // model.
    preferences_.remove(prefs::kLoginModel);
    return secrets_.remove(kSessionSecret);
  }
  // Works on a copy because takeSessionSecrets() empties the fields it takes, and the caller's
  // model must keep them.
  LoginModel stored = *model;
  const boost::json::object secrets = takeSessionSecrets(stored);
  preferences_.setText(prefs::kLoginModel, toJsonText(stored.toJson()));
  // Written even when the model has no secrets: the entry is then "{}", which replaces those of an
  // earlier session, so they cannot be joined to the new model.
  return secrets_.setValue(kSessionSecret, toJsonText(secrets));
}

std::optional<SettingLanguageModel> Config::getLanguageModel() const {
  return readStoredModel<SettingLanguageModel>(preferences_, prefs::kLanguageModel);
}

void Config::saveLanguageModel(const SettingLanguageModel& model) {
  preferences_.setText(prefs::kLanguageModel, toJsonText(model.toJson()));
}

// The one flag here that starts as true: it stays so until saveIsFirstInstallation() stores false,
// while the others start as false.
bool Config::getIsFirstInstallation() const { return flag(prefs::kFirstInstallation, true); }
void Config::saveIsFirstInstallation() { preferences_.setBool(prefs::kFirstInstallation, false); }
bool Config::getFirstGuide() const { return flag(prefs::kFirstGuide, false); }
void Config::saveFirstGuide() { preferences_.setBool(prefs::kFirstGuide, true); }
bool Config::getTestFirstGuide() const { return flag(prefs::kTestFirstGuide, false); }
void Config::saveTestFirstGuide() { preferences_.setBool(prefs::kTestFirstGuide, true); }
bool Config::getNoRemindGoogleAuthenticator() const { return flag(prefs::kNoRemindGoogleAuthenticator, false); }
void Config::saveNoRemindGoogleAuthenticator() { preferences_.setBool(prefs::kNoRemindGoogleAuthenticator, true); }
bool Config::getNoShowUnFavoriteAlert() const { return flag(prefs::kNoShowUnFavoriteAlert, false); }
void Config::saveNoShowUnFavoriteAlert(bool value) { preferences_.setBool(prefs::kNoShowUnFavoriteAlert, value); }

std::string Config::getAdsApiDomain() const { return preferences_.textValue(prefs::kAdsApiDomain).value_or(""); }
void Config::saveAdsApiDomain(const std::string& text) { preferences_.setText(prefs::kAdsApiDomain, text); }
std::string Config::getBitApiDomain() const { return preferences_.textValue(prefs::kBitApiDomain).value_or(""); }
void Config::saveBitApiDomain(const std::string& text) { preferences_.setText(prefs::kBitApiDomain, text); }

std::string Config::getAdsApiKey() const { return secrets_.value(kAdsApiKeySecret).value_or(""); }
std::string Config::saveAdsApiKey(const std::string& key) {
  // An empty key removes the entry instead of storing an empty secret; getAdsApiKey() returns ""
  // for an absent entry, so the caller reads back what it saved.
  if (key.empty()) return secrets_.remove(kAdsApiKeySecret);
  return secrets_.setValue(kAdsApiKeySecret, key);
}

std::string Config::getBeginPort() const { return preferences_.textValue(prefs::kBeginPort).value_or(""); }
std::string Config::getEndPort() const { return preferences_.textValue(prefs::kEndPort).value_or(""); }

long long Config::getStaticDirectConnectionFormat() const {
  // Only an absent value gives 1; a stored 0 is returned as 0.
  return preferences_.intValue(prefs::kStaticDirectConnectionFormat).value_or(1);
}
void Config::saveStaticDirectConnectionFormat(long long value) {
  preferences_.setInt(prefs::kStaticDirectConnectionFormat, value);
}

std::optional<std::string> Config::deviceIdentifier() {
  // A stored identifier wins over the machine id, so it stays the same if that id changes later.
  // The machine id files are read only when nothing is stored, and null is returned when they give
  // no id either.
  if (auto stored = secrets_.value(kDeviceSecret)) return stored;
  const auto machineId = readMachineId(machineIdPaths_);
  if (!machineId) return std::nullopt;
  std::string identifier = deviceIdentifierFor(*machineId);
  // A failed write costs nothing lasting: the next run derives the same identifier again.
  secrets_.setValue(kDeviceSecret, identifier);
  return identifier;
}

}  // namespace app
