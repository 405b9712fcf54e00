/*
 * Turns clicks in the dialog and the port menus into local HTTP calls and their replies into
 * observable state. Requests to the browsers leave through one sender, which hands back a JSON
 * object or an error; listing, alive checks and profile changes differ in how they read that pair.
 * Choosing a profile runs a chain in which each step waits for the answer before it: bind the
 * port, update the profile, then close, pause and reopen if restarting is on. Since replies come
 * late, callbacks are tied to the life of a member object and listings carry a number that marks
 * stale replies.
 */
#include "pages/home/viewModel/FingerprintBrowserViewModel.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "TranslationMgr.h"
#include "common/Toaster.h"
#include "http/RequestApi.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/viewModel/MenuViewModel.h"
#include "pages/login/controller/LoginPageController.h"
#include "utils/store/Config.h"
#include "utils/store/PreferenceKeys.h"
#include "utils/store/PreferencesStore.h"

namespace app {
namespace {

namespace calls = fingerprint_calls;

constexpr const char* kNumberKeys[] = {"type", "seq", "port"};
constexpr const char* kTextKeys[] = {"id", "groupName", "name", "remark", "user_id", "group_name", "serial_number"};

// A browser's row in the shape the profile reader takes: a number where a text belongs is
// taken as its decimal text, and any other value of the wrong kind as absent, so one odd
// field costs that field and not the profile.
boost::json::object readableRow(boost::json::object row) {
  for (const char* key : kNumberKeys) {
    // Boost.JSON keeps signed and unsigned integers as separate kinds, so both are let through. A
    // port sent as text loses its key, and the profile is then read as having no port.
    if (const auto* value = row.if_contains(key); value && !value->is_null() && !value->is_int64() && !value->is_uint64()) {
      row.erase(key);
    }
  }
  for (const char* key : kTextKeys) {
    const auto* value = row.if_contains(key);
    if (!value || value->is_null() || value->is_string()) continue;
    // The key is known to be present here, so the assignment replaces its value in place: a
    // serial_number of 5 becomes "5".
    if (value->is_int64()) row[key] = std::to_string(value->as_int64());
    else if (value->is_uint64()) row[key] = std::to_string(value->as_uint64());
    else row.erase(key);
  }
  return row;
}

// Compares the one field that identifies a profile in the given browser. An absent key matches
// nothing, so two profiles without keys are not taken for the same one. The types are not
// compared; the browser argument alone picks the field.
bool sameKey(FingerprintBrowser browser, const FingerprintBrowserModel& a, const FingerprintBrowserModel& b) {
  const auto& left = browser == FingerprintBrowser::bitBrowser ? a.id : a.user_id;
  const auto& right = browser == FingerprintBrowser::bitBrowser ? b.id : b.user_id;
  return left && right && *left == *right;
}

// The entry's type is optional, and an empty one compares unequal to every number, so an entry
// without a type counts for neither browser.
bool holdsType(const std::vector<FingerprintBrowserModel>& list, std::int64_t type) {
  return std::any_of(list.begin(), list.end(), [type](const auto& entry) { return entry.type == type; });
}

// The clock starts at the first call, so a value means nothing alone and only differences count.
// QElapsedTimer uses a monotonic clock where the platform has one, so setting the system time does
// not age the kept answers.
std::int64_t monotonicMs() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

const char* boolText(bool value) { return value ? "true" : "false"; }

}  // namespace

// QPointer turns null when life_ is destroyed, and life_ is declared last, so it goes before the
// other members: a late reply then does nothing instead of reaching them through a captured this.
// The return type is deduced, so this definition must stay above its first use.
template <class F>
auto FingerprintBrowserViewModel::guarded(F callback) {
  return [life = QPointer<QObject>(&life_), callback = std::move(callback)](auto&&... args) mutable {
    if (life) callback(std::forward<decltype(args)>(args)...);
  };
}

// Members are built in the header's order, alive_ before timing_ and life_ last. The lambdas
// capture this and look at timing_ and life_ when called, so they must not run before construction
// ends. It also means that a clock given to setTiming reaches the alive checks. The timer has
// life_ as its context, so a pending pause is dropped with this object.
FingerprintBrowserViewModel::FingerprintBrowserViewModel(ObjectRegistry& registry, HomePageController& home,
                                                         Config& config, PreferencesStore& preferences,
                                                         MenuViewModel& menu)
    : registry_(registry),
      home_(home),
      config_(config),
      preferences_(preferences),
      menu_(menu),
      openList_(preferences),
      alive_([this](FingerprintBrowser browser, std::function<void(bool)> done) { statusRequest(browser, std::move(done)); },
             [this] { return timing_.nowMs(); }),
      timing_{monotonicMs, [this](int ms, std::function<void()> call) { QTimer::singleShot(ms, &life_, std::move(call)); }} {}

// ---- switches ----

void FingerprintBrowserViewModel::initialization() {
  getBrowserList();
  // The menu flag is computed from the observable, not from the preference, so a switch that was
  // only saved takes effect once it is loaded here.
  isOpenDetection.set(getFingerprintBrowserSwitch());
  isAutoRestart.set(getFingerprintBrowserRestart());
}

bool FingerprintBrowserViewModel::getFingerprintBrowserSwitch() const {
  return preferences_.boolValue(prefs::kFingerprintBrowserSwitch).value_or(false);
}

bool FingerprintBrowserViewModel::getFingerprintBrowserRestart() const {
  return preferences_.boolValue(prefs::kFingerprintBrowserRestart).value_or(false);
}

void FingerprintBrowserViewModel::saveFingerprintBrowserSwitch(bool value) {
  preferences_.setBool(prefs::kFingerprintBrowserSwitch, value);
}

void FingerprintBrowserViewModel::saveFingerprintBrowserRestart(bool value) {
  preferences_.setBool(prefs::kFingerprintBrowserRestart, value);
}

// ---- listing ----

void FingerprintBrowserViewModel::showFingerprintBrowserList() {
  logOperate("FingerprintBrowser", std::string("Init"));
  getBrowserList();
  // The dialog does not wait for the listing: it opens at once and the rows come in as each
  // browser answers.
  if (dialogLauncher_) dialogLauncher_();
}

void FingerprintBrowserViewModel::getBrowserList() {
  // The number rises before the new requests leave. If listing 4 is still out, this makes it 5,
  // and a reply that captured 4 no longer matches and adds no rows to the emptied list.
  ++listing_;
  browserList.set({});
  bitBrowserListRequest();
  adsBrowserListRequest();
}

// Called alone, this neither empties the list nor raises the listing number, so its rows are added
// behind those already there.
void FingerprintBrowserViewModel::bitBrowserListRequest() { listRequest(FingerprintBrowser::bitBrowser); }
void FingerprintBrowserViewModel::adsBrowserListRequest() { listRequest(FingerprintBrowser::adsPower); }

void FingerprintBrowserViewModel::listRequest(FingerprintBrowser browser) {
  const auto listing = listing_;
  showLoading();
  // The error is not looked at, because a browser that is not running is an ordinary case: its
  // rows are simply missing and no message is shown.
  send(browser, calls::list(browser), 0, [this, browser, listing](const auto& reply, const NetError&) {
    // Stands before the early return, so a stale or failed reply still takes back its own
    // showLoading. A full reload makes two of each.
    dismissLoading();
    // A reload started since: its own replies fill the list.
    if (listing != listing_ || !reply || !localApiSucceeded(browser, *reply)) return;
    appendListed(browser, *reply);
  });
}

// Adds nothing unless the profiles are an array under data.list. A row that is no object, or that
// the profile reader rejects, is skipped and the others stay. The rows are added in one update, so
// the browser that answers first stands first in the list.
void FingerprintBrowserViewModel::appendListed(FingerprintBrowser browser, const boost::json::object& reply) {
  const auto* data = reply.if_contains("data");
  const auto* rows = data && data->is_object() ? data->as_object().if_contains("list") : nullptr;
  if (!rows || !rows->is_array()) return;
  const auto open = openList_.read();
  std::vector<FingerprintBrowserModel> listed;
  for (const auto& row : rows->as_array()) {
    if (!row.is_object()) continue;
    auto profile = FingerprintBrowserModel::fromJson(readableRow(row.as_object()));
    if (!profile) continue;
    // The browser that was asked decides the type, whatever the row itself carried; later steps
    // choose between id and user_id by it.
    profile->type = static_cast<std::int64_t>(browser);
    profile->isOpened = std::any_of(open.begin(), open.end(),
                                    [&](const auto& entry) { return sameKey(browser, *profile, entry); });
    listed.push_back(*std::move(profile));
  }
  browserList.update([&](auto& list) { list.insert(list.end(), listed.begin(), listed.end()); });
}

// ---- the open list ----

std::vector<FingerprintBrowserModel> FingerprintBrowserViewModel::getFingerprintBrowserOpenList() const {
  return openList_.read();
}

// Changes the stored open list only. The isOpened flag of a listed row is set by switchProfile or
// by the next listing.
void FingerprintBrowserViewModel::addFingerprintBrowserOnID(const FingerprintBrowserModel& profile) {
  openList_.add(profile);
}

void FingerprintBrowserViewModel::removeFingerprintBrowserOnID(const FingerprintBrowserModel& profile) {
  openList_.remove(profile);
}

// ---- requests of one profile ----

void FingerprintBrowserViewModel::bitBrowseStatusRequest(BoolDone done) {
  statusRequest(FingerprintBrowser::bitBrowser, std::move(done));
}

void FingerprintBrowserViewModel::adsBrowseStatusRequest(BoolDone done) {
  statusRequest(FingerprintBrowser::adsPower, std::move(done));
}

// True needs a JSON reply in which the browser reports success; a timeout, a refused connection
// and an unreadable body all count as not alive, and none of them is shown.
void FingerprintBrowserViewModel::statusRequest(FingerprintBrowser browser, BoolDone done) {
  send(browser, calls::alive(browser), kAliveTimeoutMs, [browser, done](const auto& reply, const NetError&) {
    if (done) done(reply && localApiSucceeded(browser, *reply));
  });
}

void FingerprintBrowserViewModel::bitBrowseUpdateRequest(const std::string& id, const std::string& port, BoolDone done) {
  profileRequest(FingerprintBrowser::bitBrowser, calls::update(FingerprintBrowser::bitBrowser, id, port), std::move(done));
}

void FingerprintBrowserViewModel::adsBrowseUpdateRequest(const std::string& userId, const std::string& port,
                                                         BoolDone done) {
  profileRequest(FingerprintBrowser::adsPower, calls::update(FingerprintBrowser::adsPower, userId, port), std::move(done));
}

void FingerprintBrowserViewModel::bitBrowseOpenRequest(const std::string& id, BoolDone done) {
  profileRequest(FingerprintBrowser::bitBrowser, calls::open(FingerprintBrowser::bitBrowser, id), std::move(done));
}

void FingerprintBrowserViewModel::bitBrowseCloseRequest(const std::string& id, BoolDone done) {
  profileRequest(FingerprintBrowser::bitBrowser, calls::close(FingerprintBrowser::bitBrowser, id), std::move(done));
}

void FingerprintBrowserViewModel::adsBrowseOpenRequest(const std::string& userId, BoolDone done) {
  profileRequest(FingerprintBrowser::adsPower, calls::open(FingerprintBrowser::adsPower, userId), std::move(done));
}

void FingerprintBrowserViewModel::adsBrowseCloseRequest(const std::string& userId, BoolDone done) {
  profileRequest(FingerprintBrowser::adsPower, calls::close(FingerprintBrowser::adsPower, userId), std::move(done));
}

// Shows at most one error, then calls done in every case, so that a chain of requests can decide
// for itself whether to go on.
void FingerprintBrowserViewModel::profileRequest(FingerprintBrowser browser, const LocalApiCall& call, BoolDone done) {
  send(browser, call, 0, [this, browser, done](const auto& reply, const NetError& error) {
    const bool taken = reply && localApiSucceeded(browser, *reply);
    // A reply is passed on with a default NetError, whose code has to be 0 for the two checks
    // below to be reached.
    if (error.code != 0) {
      showError(error.message);
    } else if (!reply) {
      showError(NetError::dataParsing().message);
    } else if (!taken) {
      // The browser answered and did not do it: the user must not think the profile changed.
      const std::string message = localApiMessage(*reply);
      // Only "Failed: " is translated; the name and the browser's own words follow unchanged. A
      // BitBrowser reply with the message "busy" gives "Failed: BitBrowser: busy", one without a
      // message "Failed: BitBrowser".
      showError("Failed: ", std::string(browserName(browser)) + (message.empty() ? "" : ": " + message));
    }
    if (done) done(taken);
  });
}

// The handler gets a reply with a default error, or no reply with the network's error. A body that
// is no JSON object gives neither, which lets profileRequest tell an unreadable answer from a
// failed connection. A timeoutMs of 0 keeps the default limit of the request options.
void FingerprintBrowserViewModel::send(
    FingerprintBrowser browser, const LocalApiCall& call, int timeoutMs,
    std::function<void(const std::optional<boost::json::object>& reply, const NetError& error)> handled) {
  RequestOptions options;
  options.queryParameters = call.query;
  if (call.body) {
    options.contentType = "application/json";
    options.jsonBody = call.body;
  }
  if (timeoutMs > 0) options.timeoutMs = timeoutMs;
  if (browser == FingerprintBrowser::adsPower) {
    // Read from the config for each request, so a key just saved is used by the next call.
    if (const auto key = config_.getAdsApiKey(); !key.empty()) options.extraHeaders = {{"Authorization", "Bearer " + key}};
  }
  // Both callbacks below need the handler and only one of them could take it by move, so they
  // share it.
  auto shared = std::make_shared<decltype(handled)>(std::move(handled));
  HttpRequest::request(
      call.method, call.path, std::nullopt, baseUrl(browser),
      guarded([shared](int code, const std::string& message) { (*shared)(std::nullopt, NetError{code, message}); }),
      guarded([shared](const ReplyData& data) { (*shared)(replyObject(data), NetError{}); }), std::move(options));
}

std::string FingerprintBrowserViewModel::baseUrl(FingerprintBrowser browser) const {
  return browser == FingerprintBrowser::bitBrowser ? RequestApi::bitBrowserBaseurl(config_)
                                                   : RequestApi::adsBrowserBaseurl(config_);
}

// ---- the menus ----

void FingerprintBrowserViewModel::withAlive(std::function<void(const BrowsersAlive&)> then) {
  // Joins both addresses into one text, so a change of either gives alive_ a text different from
  // the last one.
  const std::string addresses =
      baseUrl(FingerprintBrowser::bitBrowser) + " " + baseUrl(FingerprintBrowser::adsPower);
  alive_.both(addresses, std::move(then));
}

// Needs detection on and an open entry whose own browser is alive: with entries of type 2 alone
// and AdsPower down the answer is false, even if BitBrowser runs. The open list is read after the
// alive answer, so a change made meanwhile counts.
void FingerprintBrowserViewModel::getIsOpenFingerprintBrowser(Done done) {
  withAlive([this, done](const BrowsersAlive& alive) {
    const auto open = openList_.read();
    const bool offered = isOpenDetection() && !open.empty() &&
                         ((alive.bitBrowser && holdsType(open, 1)) || (alive.adsPower && holdsType(open, 2)));
    menu_.showFingerprintMenu.set(offered);
    if (done) done();
  });
}

void FingerprintBrowserViewModel::getFingerprintBrowserItems(Done done) {
  auto open = openList_.read();
  withAlive([this, open = std::move(open), done](const BrowsersAlive& alive) {
    std::vector<FingerprintBrowserModel> live;
    for (const auto& entry : open) {
      if ((entry.type == 1 && alive.bitBrowser) || (entry.type == 2 && alive.adsPower)) live.push_back(entry);
    }
    std::vector<FingerprintBrowserModel> chosen;
    // Walks the listing and not the open entries, so the menu keeps the listing's order, shows a
    // profile once even if the open list holds it twice, and leaves out an open profile that is
    // not listed.
    for (const auto& profile : browserList()) {
      const bool matches = std::any_of(live.begin(), live.end(), [&](const auto& entry) {
        return sameKey(entry.type == 1 ? FingerprintBrowser::bitBrowser : FingerprintBrowser::adsPower, entry, profile);
      });
      if (matches) chosen.push_back(profile);
    }
    menu_.fingerprintMenuItems.set(menu_.getFingerprintBrowserWidgets(chosen));
    if (done) done();
  });
}

// The rows are fetched after the flag is set, so both are up to date when done runs.
void FingerprintBrowserViewModel::checkFingerprintBrowser(Done done) {
  getIsOpenFingerprintBrowser([this, done] { getFingerprintBrowserItems(done); });
}

// ---- the dialog ----

void FingerprintBrowserViewModel::refreshBrowserList() {
  getBrowserList();
  logOperate("FingerprintBrowserRefresh");
}

void FingerprintBrowserViewModel::switchDetection() {
  // Computed once and then given to the views, the preferences and the log, so the three agree.
  const bool on = !isOpenDetection();
  isOpenDetection.set(on);
  saveFingerprintBrowserSwitch(on);
  logOperate("FingerprintBrowserDetection", std::string(boolText(on)));
}

void FingerprintBrowserViewModel::switchAutoRestart() {
  const bool on = !isAutoRestart();
  isAutoRestart.set(on);
  saveFingerprintBrowserRestart(on);
  logOperate("FingerprintBrowserRestart", std::string(boolText(on)));
}

void FingerprintBrowserViewModel::switchProfile(std::size_t index) {
  // A reload empties the list, so an index taken from an older row can lie past the end; such a
  // click does nothing.
  if (index >= browserList().size()) return;
  FingerprintBrowserModel profile;
  // The copy is taken after the flip, so its flag is the new state and decides between adding and
  // removing below.
  browserList.update([&](auto& list) {
    list[index].isOpened = !list[index].isOpened;
    profile = list[index];
  });
  if (profile.isOpened) addFingerprintBrowserOnID(profile);
  else removeFingerprintBrowserOnID(profile);
}

void FingerprintBrowserViewModel::openTutorial(FingerprintBrowser browser) {
  const ConfigModel& config = home_.configModel();
  home_.jumpBrowser(browser == FingerprintBrowser::bitBrowser ? config.bitebrowserhelp : config.adsbrowserhelp);
  logOperate("FingerprintBrowserHelp", std::string(browserName(browser)));
}

// ---- a profile chosen under a port ----

void FingerprintBrowserViewModel::chooseProfile(const FingerprintBrowserModel& profile) {
  // Port, address and country are copied now, because the binding answers later and the menu may
  // have recorded another row by then.
  const std::string port = menu_.recordedPort();
  const auto [ip, country] = menu_.recordedIpAndCountry();
  const auto login = registry_.find<LoginPageController>();
  // Logged before the binding is tried, so a choice that fails to bind is logged as well.
  logOperate("FingerprintBrowser", "port:" + port + ",Login:" + boolText(login && login->isLogin()) +
                                       ",IspIpNum:" + std::to_string(home_.ipsNumber()) +
                                       ",Type:" + (profile.type == 1 ? "bit" : "ads") + ",Ip:" + ip +
                                       ",Country:" + country);
  // A profile pointed at a port that did not take the row would browse through whatever
  // the port carried before, or through nothing.
  menu_.bindRecordedRow(guarded([this, profile, port](bool bound) {
    if (bound) pointProfileAtPort(profile, port);
  }));
}

void FingerprintBrowserViewModel::pointProfileAtPort(const FingerprintBrowserModel& profile, const std::string& port) {
  const FingerprintBrowser browser = browserOf(profile);
  const std::string key = profileKey(profile);
  // Captures copies, since the answer comes after this method has returned. Whether to restart is
  // read at that moment, so a switch changed meanwhile counts.
  auto updated = [this, browser, key](bool taken) {
    // Restarting a profile the browser did not change would only reopen the old proxy.
    if (taken && isAutoRestart()) restartProfile(browser, key);
  };
  if (browser == FingerprintBrowser::bitBrowser) bitBrowseUpdateRequest(key, port, updated);
  else adsBrowseUpdateRequest(key, port, updated);
}

void FingerprintBrowserViewModel::restartProfile(FingerprintBrowser browser, const std::string& key) {
  // The pause runs from the close's answer, not from the browser reporting the profile closed.
  auto reopen = [this, browser, key](bool) {
    // Guarded again although the default timer is tied to life_, because setTiming may install a
    // scheduler that knows nothing of it. The close's result is ignored: a failed close has
    // already been shown, and the profile is opened all the same.
    timing_.after(kReopenDelayMs, guarded([this, browser, key] {
      if (browser == FingerprintBrowser::bitBrowser) bitBrowseOpenRequest(key);
      else adsBrowseOpenRequest(key);
    }));
  };
  if (browser == FingerprintBrowser::bitBrowser) bitBrowseCloseRequest(key, reopen);
  else adsBrowseCloseRequest(key, reopen);
}

// ---- effects ----

void FingerprintBrowserViewModel::logOperate(const std::string& operate, const std::optional<std::string>& param) {
  if (home_.request) home_.request->logOperateRequest(operate, param);
}

void FingerprintBrowserViewModel::showError(const std::string& key, const std::string& detail) {
  const auto toaster = registry_.find<Toaster>();
  if (!toaster) return;
  const auto translations = registry_.find<TranslationMgr>();
  // Only the key is translated, and it is shown as it stands when no translator is registered; the
  // detail is appended untouched.
  const std::string text = (translations ? translations->tr(key) : key) + detail;
  toaster->showToast(ToastKind::error, QString::fromStdString(text));
}

void FingerprintBrowserViewModel::showLoading() {
  if (const auto toaster = registry_.find<Toaster>()) toaster->showLoading();
}

void FingerprintBrowserViewModel::dismissLoading() {
  if (const auto toaster = registry_.find<Toaster>()) toaster->dismissLoading();
}

}  // namespace app
