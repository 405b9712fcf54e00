/*
 * Checks and applies what the settings dialog edits, from the port range and country limit to the
 * language, the browser addresses and launch at login. Typed values sit in observable fields until
 * a save call checks them, and the preference and config stores hold what is in effect. The port
 * range takes the longest path: validation, a question about bound ports, the engine's answer, and
 * only then storage and the forward list. Helpers such as the engine plugin, translations and
 * toaster are looked up in the registry at each use and may be absent. Answers that arrive later
 * test alive_ before they touch this object.
 */
#include "pages/home/viewModel/HomeSettingViewModel.h"

#include <QHostAddress>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "TranslationMgr.h"
#include "common/KeyValueFile.h"
#include "common/ObjectRegistry.h"
#include "http/Request.h"
#include "http/RequestApi.h"
#include "pages/home/controller/PortForwardBook.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/LaunchAtLogin.h"
#include "utils/Logger.h"
#include "utils/WebAddress.h"
#include "utils/store/AppStores.h"
#include "utils/store/FileStoreKeys.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/PlainText.h"

namespace app {
namespace {

// The comma-separated pieces of the text, empty ones included, in their order.
std::vector<std::string> piecesOf(const std::string& text) {
  // "US,,GB" gives "US", "" and "GB". An empty text gives one empty piece, so the result always
  // holds at least one entry.
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return pieces;
    start = comma + 1;
  }
}

std::string upperCase(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for negative char values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Each piece upper-cased, repeats dropped after their first occurrence.
std::vector<std::string> normalisedCountryCodes(const std::string& text) {
  // "us,US,gb" gives US and GB in that order, while an empty text gives a single empty code, which
  // limitCountryUsed has to allow for.
  std::vector<std::string> codes;
  for (auto& piece : piecesOf(text)) {
    std::string code = upperCase(std::move(piece));
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
  }
  return codes;
}

// Only the country's own code is upper-cased here, so the code passed in must be upper case
// already.
bool namesACountry(const std::string& code, const std::vector<CountryModel>& countries) {
  return std::any_of(countries.begin(), countries.end(),
                     [&](const CountryModel& country) { return upperCase(country.code) == code; });
}

// The anti-detect browsers answer on this machine; their own default host counts as such.
bool isThisMachine(const QUrl& address, const std::string& defaultAddress) {
  const QString host = address.host();
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  // A host name that is no IP literal makes a null QHostAddress, which is not loopback, and falls
  // through to the comparison with the default host.
  if (QHostAddress(host).isLoopback()) return true;
  return host.compare(QUrl(QString::fromStdString(defaultAddress)).host(), Qt::CaseInsensitive) == 0;
}

}  // namespace

const char* HomeSettingViewModel::staticFormatText(long long format) {
  switch (format) {
    case 1: return "hostname:port:username:password";
    case 2: return "username:password:hostname:port";
    case 3: return "username:password@hostname:port";
    default: return "";
  }
}

std::string HomeSettingViewModel::directConnectionText(long long format, const std::string& forward,
                                                       const std::string& account, const std::string& password) {
  // The layouts must stay in step with staticFormatText. With forward "host:1025", account "u" and
  // password "p", format 2 gives "u:p:host:1025" and format 3 gives "u:p@host:1025". Format 1 and
  // any unknown number give "host:1025:u:p", whereas staticFormatText answers an unknown number
  // with an empty text.
  switch (format) {
    case 2: return account + ":" + password + ":" + forward;
    case 3: return account + ":" + password + "@" + forward;
    default: return forward + ":" + account + ":" + password;
  }
}

bool HomeSettingViewModel::isUsableLanguageCode(const std::string& code) {
  // "en", "zh_CN" and "pt-BR" pass; "e" is too short and "en1" fails on its digit.
  if (code.size() < 2 || code.size() > 10) return false;
  return std::all_of(code.begin(), code.end(),
                     [](unsigned char c) { return std::isalpha(c) != 0 || c == '_' || c == '-'; });
}

HomeSettingViewModel::HomeSettingViewModel(ObjectRegistry& registry, AppStores& stores, KeyValueFile& fileStore,
                                           HomeSearchViewModel& search, PortForwardBook& portForwards)
    : registry_(registry), stores_(stores), fileStore_(fileStore), search_(search), portForwards_(portForwards) {}

HomeSettingViewModel::~HomeSettingViewModel() = default;

// ---- start-up ----

std::string HomeSettingViewModel::portInEffect(const char* key, const char* fallback) const {
  // A missing entry and a stored empty text count the same, so the fallback covers both.
  const std::string stored = stores_.preferences().textValue(key).value_or("");
  return stored.empty() ? fallback : stored;
}

std::string HomeSettingViewModel::portSetting(const char* key, const char* fallback) {
  const std::string text = portInEffect(key, fallback);
  // A missing or empty text is stored as the default (a stored default is written again).
  if (text == fallback) stores_.preferences().setText(key, text);
  return text;
}

void HomeSettingViewModel::initializeSettings() {
  beginPortController.set(portSetting(prefs::kBeginPort, kDefaultBeginPort));
  endPortController.set(portSetting(prefs::kEndPort, kDefaultEndPort));
  // Unlike the ports, the country limit has no default: a missing one shows as empty and nothing
  // is written back.
  limitCountryController.set(stores_.preferences().textValue(prefs::kLimitCountry).value_or(""));
  // setLanguageList makes the same call, so the mark comes out right whichever of the two runs
  // last.
  markShownLanguage();
}

void HomeSettingViewModel::setLanguageList(std::vector<SettingLanguageModel> languages) {
  // selectLanguage would refuse such a code anyway, so the dialog does not offer it.
  const auto dropped = std::erase_if(languages, [](const auto& language) { return !isUsableLanguageCode(language.code); });
  if (dropped > 0) Logger::write(QStringLiteral("%1 offered languages left out: not a language code").arg(dropped), false);
  languageList.set(std::move(languages));
  markShownLanguage();
}

// A user who never chose a language reads the one taken from the system: that one is the
// current choice the dialog shows.
void HomeSettingViewModel::markShownLanguage() {
  std::optional<std::string> code;
  if (const auto saved = stores_.config().getLanguageModel(); saved && !saved->code.empty()) {
    code = saved->code;
  } else if (const auto translations = registry_.find<TranslationMgr>()) {
    code = translations->currentLocale();
  }
  // With neither a saved choice nor translations the marks stay as they were. A code that no entry
  // carries clears them all.
  if (!code) return;
  languageList.update([&](std::vector<SettingLanguageModel>& list) {
    for (auto& language : list) language.isSelected = language.code == *code;
  });
}

// ---- the port range ----

std::optional<HomeSettingViewModel::PortRangeEdit> HomeSettingViewModel::validPortRange() {
  const std::string beginText = beginPortController();
  const std::string endText = endPortController();
  // The fields keep what was typed: it is what the message speaks of.
  const auto refuse = [this](const char* key) {
    toast(ToastKind::info, key);
    return std::nullopt;
  };
  if (beginText.empty()) return refuse("Please enter begin port");
  if (endText.empty()) return refuse("Please enter end port");
  const auto begin = wholeNumber(beginText);
  const auto end = wholeNumber(endText);
  // The fields take every keystroke; a text that is no port number is told the valid range.
  const auto noPort = [](const std::optional<long long>& port) { return !port || *port > kHighestPort; };
  if (noPort(begin) || noPort(end)) return refuse("[Ps: The range of port values is 1025-65535]");
  // The lower bound is tested on the begin port alone, since the last check puts the end port at
  // or above it. This test also catches negative begin ports, which noPort lets through.
  if (*begin < kLowestBeginPort) return refuse("Start port not less than 1025!");
  // Both ends count, hence the + 1: 1025 to 1524 is 500 ports and 1525 would make it 501. A
  // reversed range such as 2000 to 1990 comes to -9, passes here and is caught by the next check.
  if (*end - *begin + 1 > kMostPorts) return refuse("The port range cannot exceed 500!");
  if (*end < *begin) {
    return refuse("The end port number should not be less than the start port number, please re-enter");
  }
  // The texts go to the preferences as typed, while the numbers serve the engine and the forward
  // list.
  return PortRangeEdit{beginText, endText, *begin, *end};
}

std::string HomeSettingViewModel::beginPortInEffect() const {
  return portInEffect(prefs::kBeginPort, kDefaultBeginPort);
}

std::string HomeSettingViewModel::endPortInEffect() const { return portInEffect(prefs::kEndPort, kDefaultEndPort); }

int HomeSettingViewModel::boundPortsOutsideFields() const {
  const auto begin = wholeNumber(beginPortController());
  const auto end = wholeNumber(endPortController());
  // Fields that hold no number count as zero bound ports. portUpdateUsed validates first, so there
  // the count always rests on a usable range.
  if (!begin || !end) return 0;
  const auto& list = portForwards_.list();
  return static_cast<int>(std::count_if(list.begin(), list.end(), [&](const PortForwardModel& entry) {
    return isBound(entry) && !portInRange(entry.port, *begin, *end);
  }));
}

void HomeSettingViewModel::showPortRangeInEffect() {
  beginPortController.set(beginPortInEffect());
  endPortController.set(endPortInEffect());
}

// The first call passes confirmedFrees as false. needsConfirmation means nothing has changed yet:
// the caller asks the user and calls again with true, which validates the fields afresh. applying
// does not mean success, as the outcome comes by toast and through done, and done is not called
// when the engine refuses the range.
HomeSettingViewModel::PortRangeSave HomeSettingViewModel::portUpdateUsed(PortListDone done, bool confirmedFrees) {
  const auto range = validPortRange();
  if (!range) return PortRangeSave::refused;
  if (!confirmedFrees && boundPortsOutsideFields() > 0) return PortRangeSave::needsConfirmation;
  applyPortRange(*range, std::move(done));
  return PortRangeSave::applying;
}

void HomeSettingViewModel::applyPortRange(const PortRangeEdit& range, PortListDone done) {
  const auto plugin = registry_.find<S5ProxyPlugin>();
  // Without an engine nothing can be occupied, so this counts as an answer of 0 and the range is
  // stored at once. done then runs before portUpdateUsed has returned.
  if (!plugin) return onPortRangeAnswer(range, 0, done);
  std::weak_ptr<int> alive = alive_;
  // The engine takes a first port and a count, not a last port: 1025 to 1034 is sent as "1025" and
  // "10".
  plugin->setPortRange(QString::number(range.begin), QString::number(range.end - range.begin + 1),
                       [this, alive, range, done](const MethodReply& reply) {
                         if (alive.expired()) return;
                         bool isCount = false;
                         // toInt sets isCount only if the value converts. An error, a missing
                         // value or one that is no number all become nullopt, which
                         // onPortRangeAnswer must be able to tell from a real 0.
                         const int unusable = reply.value ? reply.value->toInt(&isCount) : 0;
                         onPortRangeAnswer(range, isCount && !reply.error ? std::optional(unusable) : std::nullopt,
                                           done);
                       });
}

void HomeSettingViewModel::storePortRange(const PortRangeEdit& range) {
  stores_.preferences().setText(prefs::kBeginPort, range.beginText);
  stores_.preferences().setText(prefs::kEndPort, range.endText);
  portForwards_.rebuildForRange(range.begin, range.end);
  // The link of the API page binds from the first port of the range.
  search_.updateApiURL();
}

// Three outcomes meet here. A positive count means the range was refused, so nothing is stored and
// the fields go back to the range in effect. nullopt means there was no usable answer, so the
// range is stored but the list is not narrowed. A count of 0 means the range was taken, so it is
// stored and the list is cut to it.
void HomeSettingViewModel::onPortRangeAnswer(const PortRangeEdit& range, const std::optional<int>& unusable,
                                             const PortListDone& done) {
  if (unusable && *unusable > 0) {
    // The engine refused the range whole: it listens and relays as before, and so do the
    // stored range and the list.
    toast(ToastKind::plain, "The port you entered is occupied, please change another port to input!");
    showPortRangeInEffect();
    return;
  }
  // Stored before the outcomes part, because both remaining ones keep the new range. A refusal has
  // to return before this point.
  storePortRange(range);
  if (!unusable) {
    // The engine still listens on the old range and relays what is bound there, so the list
    // keeps those bindings; the next start brings the new range.
    Logger::write(QStringLiteral("the engine did not take the port range %1-%2 over").arg(range.begin).arg(range.end),
                  true);
    toast(ToastKind::plain, kRestartForPortRange);
    if (done) done(portForwards_.list());
    return;
  }
  // The engine has freed every port outside the range (or holds none before its start).
  const PortList& list = portForwards_.dropOutsideRange(range.begin, range.end);
  toast(ToastKind::success, "Port Set succeeded");
  if (done) done(list);
}

// ---- the country limit ----

void HomeSettingViewModel::limitCountryUsed(const std::vector<CountryModel>& countries) {
  const auto codes = normalisedCountryCodes(limitCountryController());
  const std::string normalised = joined(codes);
  const bool valid = std::all_of(codes.begin(), codes.end(), [&](const auto& code) { return namesACountry(code, countries); });
  // An empty field yields one empty code, which names no country; the second test lets it through
  // so that the limit can be cleared. In "us,,gb" the empty middle piece makes the whole entry
  // fail, since every code has to match.
  if (!valid && !normalised.empty()) {
    toast(ToastKind::plain, "Save failed, please enter the country code correctly!");
    limitCountryController.set(stores_.preferences().textValue(prefs::kLimitCountry).value_or(""));
    return;
  }
  stores_.preferences().setText(prefs::kLimitCountry, normalised);
  // The field now shows the text as stored, upper-cased and without repeats.
  limitCountryController.set(normalised);
  toast(ToastKind::success, "Limit Country save succeeded");
  // The country drop-down offers the limited list from now on.
  if (search_.countryController().empty()) search_.searchCountry("");
}

// ---- the freeze time ----

void HomeSettingViewModel::setFreezeTime() {
  const std::string text = freezeTimeController();
  const auto hours = wholeNumber(text);
  // A text that is no whole number ends here without a message; only a number out of range gets
  // one.
  if (!hours) return;
  if (*hours < 0 || *hours > kMostFreezeHours) return showAsWritten(ToastKind::info, translated("0-48") + translated("小时"));
  const auto ui = registry_.find<RequestUi>();
  if (!ui) return;
  // The request object is made on the first save that finds a RequestUi, and later saves use it
  // again.
  if (!pcRequest_) pcRequest_ = std::make_unique<Request>(*ui);
  std::weak_ptr<int> alive = alive_;
  // The parsed number serves the range check alone, and the text is sent as typed. Nothing is
  // stored locally, so success is reported only once the server has answered.
  pcRequest_->post("/v2/user/set_frozen", FormData{{"hour", text}}, RequestApi::baseurlLogin(),
                   Request::Callbacks{[this, alive](int, const std::string&) {
                                        if (!alive.expired()) toast(ToastKind::plain, "Save failed");
                                      },
                                      false,
                                      [this, alive](const boost::json::value&) {
                                        if (!alive.expired()) showAsWritten(ToastKind::success, "Freeze time save succeeded");
                                      },
                                      {}});
}

// ---- the language ----

void HomeSettingViewModel::selectLanguage(const SettingLanguageModel& language) {
  // The code becomes the locale and a request header of every later call.
  if (!isUsableLanguageCode(language.code)) {
    Logger::write(QStringLiteral("language not switched: the offered code is not a language code"), true);
    return;
  }
  // The locale is switched before retranslateStaticIpType runs, as that translates through the
  // same TranslationMgr and would otherwise produce the old language.
  if (const auto translations = registry_.find<TranslationMgr>()) translations->setCurrentLocale(language.code);
  stores_.config().saveLanguageModel(language);
  retranslateStaticIpType();
}

void HomeSettingViewModel::pickLanguage(std::size_t index) {
  if (index >= languageList().size()) return;
  // A copy, so the chosen entry stays valid whatever happens to the list during the switch.
  const SettingLanguageModel chosen = languageList()[index];
  selectLanguage(chosen);
  // Marked by position rather than by code, so exactly one entry is selected even if two share a
  // code.
  languageList.update([index](std::vector<SettingLanguageModel>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) list[i].isSelected = i == index;
  });
}

void HomeSettingViewModel::retranslateStaticIpType() {
  const auto& types = HomeSearchViewModel::staticIpTypes();
  const int index = search_.staticIpTypeIndex;
  // The index counts from 1, so 2 reads types[1]. With 0 or a number past the end there is no type
  // to translate.
  if (index < 1 || index > static_cast<int>(types.size())) return;
  // Translation starts from the key in the list, not from the text on display, so repeated
  // language changes never translate a translation.
  const std::string text = translated(types[static_cast<std::size_t>(index - 1)]);
  search_.staticIpTypeController.set(text);
  search_.selectedStaticIpType.set(text);
  // The next start shows the type in the saved language.
  fileStore_.setValue(filekeys::kStaticIpType, boost::json::value(text));
  // A failed save is only logged; the fields already show the new text and keep it.
  if (const auto error = fileStore_.save()) {
    Logger::write(QStringLiteral("static-IP type not stored (%1)").arg(*error), true);
  }
}

// ---- the direct-connection format ----

void HomeSettingViewModel::selectStaticFormat(int format) {
  // These bounds match the three layouts of staticFormatText. Any other number changes nothing and
  // leaves the format view open.
  if (format < 1 || format > 3) return;
  staticFormat = format;
  staticFormatController.set(staticFormatText(format));
  isShowFormatView.set(false);
  stores_.config().saveStaticDirectConnectionFormat(format);
}

// ---- the anti-detect browsers' addresses ----

HomeSettingViewModel::ApiDomainSave HomeSettingViewModel::saveAdsApiDomain(bool confirmedRemote) {
  return saveApiDomain(true, confirmedRemote);
}

HomeSettingViewModel::ApiDomainSave HomeSettingViewModel::saveBitApiDomain(bool confirmedRemote) {
  return saveApiDomain(false, confirmedRemote);
}

void HomeSettingViewModel::showApiDomainInEffect(bool ads) {
  auto& config = stores_.config();
  (ads ? adsApiDomainController : bitApiDomainController).set(ads ? config.getAdsApiDomain() : config.getBitApiDomain());
}

bool HomeSettingViewModel::saveAdsApiKey() {
  const std::string key = QString::fromStdString(adsApiKeyController()).trimmed().toStdString();
  // An empty text from saveAdsApiKey means success. On failure the field keeps what was typed,
  // blanks included; the trimmed key is put there only after it has been stored. A key that is
  // empty after trimming is saved like any other.
  if (const auto error = stores_.config().saveAdsApiKey(key); !error.empty()) {
    // The reason goes to the log only: it may quote the store, never the key.
    Logger::write(QStringLiteral("AdsPower API key not stored (%1)").arg(QString::fromStdString(error)), true);
    showAsWritten(ToastKind::error, "save failed", kApiDomainToastMilliseconds);
    return false;
  }
  adsApiKeyController.set(key);
  showAsWritten(ToastKind::success, "save succeeded", kApiDomainToastMilliseconds);
  return true;
}

// ads picks the field, the default address and the store entry; the steps are the same for both
// browsers. An empty text skips the checks and is saved as it is. An address on another host first
// returns needsConfirmation with nothing stored, and the caller repeats the call with
// confirmedRemote set, which checks the format again.
HomeSettingViewModel::ApiDomainSave HomeSettingViewModel::saveApiDomain(bool ads, bool confirmedRemote) {
  const std::string text = ads ? adsApiDomainController() : bitApiDomainController();
  if (!text.empty()) {
    // The address is the base of calls that carry proxy credentials to the browser.
    const QUrl address(QString::fromStdString(text), QUrl::StrictMode);
    if (!isWebAddress(address)) {
      toast(ToastKind::info, "The domain name you entered is not in the correct format, please try again!");
      showApiDomainInEffect(ads);
      return ApiDomainSave::refused;
    }
    const char* defaultAddress = ads ? RequestApi::kAdsPowerDefaultBaseurl : RequestApi::kBitBrowserDefaultBaseurl;
    if (!confirmedRemote && !isThisMachine(address, defaultAddress)) return ApiDomainSave::needsConfirmation;
  }
  ads ? stores_.config().saveAdsApiDomain(text) : stores_.config().saveBitApiDomain(text);
  showAsWritten(ToastKind::success, "save succeeded", kApiDomainToastMilliseconds);
  return ApiDomainSave::saved;
}

// ---- launch at login ----

void HomeSettingViewModel::toggleLaunchAtStartup() {
  if (const auto launch = registry_.find<LaunchAtLogin>()) {
    // The direction comes from what launch reports, not from the observable the dialog shows. The
    // state is read again afterwards, so a failed change leaves the switch showing what launch
    // reports.
    const auto error = launch->isEnabled() ? launch->disable() : launch->enable();
    if (error) Logger::write(QStringLiteral("launch at login not changed: %1").arg(*error), true);
    isLaunchAtStartup.set(launch->isEnabled());
  }
  isLaunchHover.set(false);
}

// ---- helpers ----

std::string HomeSettingViewModel::translated(const std::string& key) const {
  const auto translations = registry_.find<TranslationMgr>();
  // Without translations the key itself is shown, which works because most keys are readable
  // English sentences.
  return translations ? translations->tr(key) : key;
}

// For keys that still need translating. Callers with finished text, such as the joined range
// message in setFreezeTime, use showAsWritten so that it is not looked up again.
void HomeSettingViewModel::toast(ToastKind kind, const std::string& key, int milliseconds) {
  showAsWritten(kind, translated(key), milliseconds);
}

void HomeSettingViewModel::showAsWritten(ToastKind kind, const std::string& text, int milliseconds) {
  // Without a Toaster the message is dropped, and callers are not told.
  if (const auto toaster = registry_.find<Toaster>()) toaster->showToast(kind, QString::fromStdString(text), milliseconds);
}

}  // namespace app
