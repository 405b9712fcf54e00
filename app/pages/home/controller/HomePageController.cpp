/*
 * Ties the main window's view models, stores, timers and service requests together and runs the
 * start-up sequence that fills them. onInit restores stored settings, sends the opening requests,
 * hands the view models their callbacks, then loads the port-forward list, starts the proxy and
 * applies the stored sign-in. Replies arrive in lambdas that write observables for the views to
 * read; the configuration reply also starts the timers whose periods the service sets. Several
 * account requests first test the stored signed-in flag. Pop-ups go through one function that
 * opens one member of a family and closes the rest. Dialogs, toasts and similar services are
 * looked up in the registry at use, and an absent one is tolerated.
 */
#include "pages/home/controller/HomePageController.h"

#include <boost/json/value.hpp>

#include <QCoreApplication>
#include <QUrl>

#include "CryptoUtils.h"
#include "common/KeyValueFile.h"
#include "common/StartupStores.h"
#include "common/Toaster.h"
#include "TranslationMgr.h"
#include "http/RequestApi.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/DetectHost.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/HomeSignInFlow.h"
#include "pages/home/controller/UnixTime.h"
#include "plugin/EngineApiAccess.h"
#include "plugin/S5ProxyPlugin.h"
#include "utils/LaunchAtLogin.h"
#include "utils/Logger.h"
#include "utils/Macro.h"
#include "utils/WebAddress.h"
#include "utils/store/AppStores.h"
#include "utils/store/FileStoreKeys.h"

namespace app {
namespace {

// The first row is a heading, marked by type 2, and not a host. The saved hosts of
// restoreDetectionSettings are built with 1 where these two defaults get 0.
std::vector<DetectURLModel> recommendedHosts() {
  DetectURLModel header;
  header.type = 2;
  header.url = "Recommend";
  return {header, detectHostEntry(HomePageController::kFirstDefaultHost, 0),
          detectHostEntry(HomePageController::kSecondDefaultHost, 0)};
}

// A list missing from the reply counts as having nothing unread.
bool unreadIn(const std::optional<std::vector<NoticeModel>>& list) {
  if (!list) return false;
  return std::any_of(list->begin(), list->end(), [](const NoticeModel& n) { return n.is_read == 0; });
}

// Only the front notice is considered: if it is already read, or its show_type is 0 or less, the
// answer is nullopt even when a later notice is unread.
std::optional<NoticeModel> showable(const std::optional<std::vector<NoticeModel>>& list) {
  if (!list || list->empty()) return std::nullopt;
  const NoticeModel& first = list->front();
  if (first.show_type <= 0 || first.is_read != 0) return std::nullopt;
  return first;
}

}  // namespace

// Members are built in the order the class declares them, not in the order of this list.
// settingViewModel therefore receives a reference to portForwards_ before that object exists, so
// its constructor may keep the reference but not use the book. The hooks lambda takes the address
// of longProxyViewModel only when it is called, and wraps it in a shared_ptr with an empty owner:
// the pointer never deletes the member, and must not be used after the controller is gone.
HomePageController::HomePageController(ObjectRegistry& registry, AppStores& stores, KeyValueFile& fileStore,
                                       QObject* parent)
    : BaseGetController(registry, parent),
      leftNavigationViewModel([this](const std::string& event) { logOperate(event); }, [this] { openApiPage(); }),
      searchViewModel(stores.preferences(), stores.localStorage(), fileStore,
                      [this] { return std::shared_ptr<StaticPagesHooks>(std::shared_ptr<StaticPagesHooks>(), &longProxyViewModel); }),
      settingViewModel(registry, stores, fileStore, searchViewModel, portForwards_),
      feedbackViewModel(registry),
      longProxyViewModel(*this, searchViewModel, stores.config(), registry),
      menuViewModel(*this, stores.config(), registry),
      fingerprintBrowserViewModel(registry, *this, stores.config(), stores.preferences(), menuViewModel),
      recommendUrlList(recommendedHosts()),
      stores_(stores),
      fileStore_(fileStore),
      portForwards_(portForwardList, stores.localStorage(), stores.preferences()),
      engine_(registry.find<EngineApiAccess>().get(), this),
      clock_(nowSeconds),
      // Signed out, a tick does nothing: the today list would open the login dialog every
      // period, and the line list would answer a refusal toast.
      lineListTimer_([this] {
        if (stores_.config().getIsLogin()) getLineListRequest();
      }),
      todayListTimer_([this] {
        if (stores_.config().getIsLogin()) getTodayListRequest();
      }),
      staticRedrawTimer_([this] { longProxyViewModel.republishUsedList(); }),
      // Nor does the hourly reload of the used list, which would open the login dialog.
      staticUsedTimer_([this] {
        if (!stores_.config().getIsLogin()) return;
        longProxyViewModel.getStaticUsedListRequest([this](const auto& fullList) { _handleExpiredStaticLine(fullList); });
      }) {}

HomePageController::~HomePageController() = default;

std::shared_ptr<HomePageController> HomePageController::create(ObjectRegistry& registry) {
  const auto stores = registry.find<AppStores>();
  const auto startup = registry.find<StartupStores>();
  if (!stores || !startup) return nullptr;
  // The controller lives as long as the registry, which also holds both stores.
  return std::make_shared<HomePageController>(registry, *stores, startup->fileStore());
}

// ---- start-up ----

void HomePageController::onInit() {
  if (initialized()) return;
  BaseGetController::onInit();
  restoreDetectionSettings();
  if (!stores_.config().getFirstGuide()) showPortForwardGuide.set(true);
  searchViewModel.restoreStaticIpType(translated("双ISP"));
  const auto* stored = fileStore_.value(filekeys::kExtractType);
  // A missing entry, or one that is not a JSON integer, gives mode 1.
  extractType.set(stored && stored->is_int64() ? static_cast<int>(stored->as_int64()) : 1);
  // detectionModeName returns null for a number that is no mode, and then no usage event is sent.
  if (const char* mode = detectionModeName(extractType())) logOperate("DetectionMode", std::string(mode));
  getLineListRequest();
  configRequest();
  getSupportLanguagesRequest();
  bannerRequest();
  activePopupRequest();
  settingViewModel.bitApiDomainController.set(stores_.config().getBitApiDomain());
  settingViewModel.adsApiDomainController.set(stores_.config().getAdsApiDomain());
  settingViewModel.adsApiKeyController.set(stores_.config().getAdsApiKey());
  const auto engineAccess = registry().find<EngineApiAccess>();
  // Without LAN sharing the link names loopback: the device's address would not answer.
  searchViewModel.setDeviceAddress([this]() -> std::optional<std::string> {
    // Looked up at each call and not captured, so LAN sharing and the device address are those of
    // the moment the link is built. The engineAccess found above serves only the initial port
    // text.
    const auto access = registry().find<EngineApiAccess>();
    const auto found = getDeviceIP().address;
    if (!access || !access->lanSharing() || !found || found->isEmpty()) return std::nullopt;
    return found->toStdString();
  });
  searchViewModel.setEngineApiPort([this] {
    const auto access = registry().find<EngineApiAccess>();
    // Without an engine access the provider answers 0, while the port field below falls back to
    // kLocalApiPort.
    return access ? access->apiPort() : 0;
  });
  searchViewModel.setFirstRangePort([this] {
    // parseSeconds serves here as a plain number reader: a stored "10000" gives port 10000, and a
    // text it cannot read gives 0.
    const auto first = parseSeconds(stores_.config().getBeginPort());
    return first ? static_cast<int>(*first) : 0;
  });
  searchViewModel.apiPortController.set(
      std::to_string(engineAccess ? engineAccess->apiPort() : HomeSearchViewModel::kLocalApiPort));
  // Comes after the address and port providers and the port field are set, so that they are in
  // place when the link is made.
  searchViewModel.updateApiURL();
  if (const auto launch = registry().find<LaunchAtLogin>()) settingViewModel.isLaunchAtStartup.set(launch->isEnabled());
  searchViewModel.getLocalJsonFile();
  importantNoticeShow();
  fingerprintBrowserViewModel.initialization();
  settingViewModel.initializeSettings();
  // load returns a value only on failure. The error goes to the log and start-up continues.
  if (const auto error = portForwards_.load()) {
    Logger::write(QStringLiteral("port-forward list unreadable (%1)").arg(QString::fromStdString(error->describe())), true);
  }
  checkIp();
  // This timer has a fixed period, so it starts here without waiting for the configuration reply
  // that starts the other three.
  startStaticUsedTimer();
  logOperate("Proxylist");
  logOperate("StaticProxylist");
  startProxy();
  appVersion.set(QCoreApplication::applicationVersion().toStdString());
  refreshDeviceIp();
  if (stores_.config().getIsFirstInstallation() && request) {
    // The first-installation state is saved only from the callback. If the callback does not run,
    // the stored state stays as it was and the next start reports the installation again.
    request->logInstallRequest([this] { stores_.config().saveIsFirstInstallation(); });
  }
  applyStoredSignIn();
  loadStoredTodayList();
  applyStoredFormat();
  runApiRecordLoop();
}

void HomePageController::refreshDeviceIp() { deviceIp.set(getDeviceIP().address.value_or(QString()).toStdString()); }

// Entries of the saved host list that are not strings are skipped. The chosen host is written
// twice: selectedDetectUrl holds the stored choice, detectUrlController the text of the editable
// field, and both start out equal. Anything but a stored true leaves openDetectUrls false.
void HomePageController::restoreDetectionSettings() {
  std::vector<DetectURLModel> saved;
  if (const auto* urls = fileStore_.value(filekeys::kDetectUrls); urls && urls->is_array()) {
    for (const auto& url : urls->as_array()) {
      if (url.is_string()) saved.push_back(detectHostEntry(std::string(url.as_string()), 1));
    }
  }
  detectUrlList.set(std::move(saved));
  const std::string host = fileStore_.text(filekeys::kDetectUrl).value_or(kFirstDefaultHost);
  selectedDetectUrl.set(host);
  detectUrlController.set(host);
  detectHttpController.set(fileStore_.text(filekeys::kDetectHttp).value_or("https://"));
  const auto* open = fileStore_.value(filekeys::kOpenDetectUrls);
  openDetectUrls.set(open && open->is_bool() && open->as_bool());
}

// An unknown type is refused before anything changes. The value must be put into the store before
// saveFileStore starts the write, or the write would miss it.
void HomePageController::selectExtractType(int type) {
  if (!detectionModeName(type)) return;
  extractType.set(type);
  fileStore_.setValue(filekeys::kExtractType, type);
  saveFileStore("detection mode");
}

void HomePageController::applyStoredSignIn() {
  const auto signIn = registry().find<HomeSignInFlow>();
  const auto stored = stores_.config().getLoginModel();
  if (!stored) {
    // Without a stored login a leftover signed-in flag is cleared, so that the timers and
    // signedInOrLogin, which look only at this flag, treat the session as signed out.
    stores_.config().saveIsLogin(false);
    if (signIn) signIn->showSignedOut();
    return;
  }
  const std::string email = stored->info ? stored->info->username : "";
  const std::string password = stored->info ? decipheredOrEmpty(stored->info->pwd) : "";
  // A stored login without its info part still goes through the sign-in flow, with an empty email
  // and password.
  if (signIn) signIn->signInAgain(*stored, email, password);
}

void HomePageController::loadStoredTodayList() {
  auto stored = stores_.localStorage().getTodayList();
  // Two levels are tested: whether the list could be read at all, and whether one was stored.
  // Either failing leaves the lists untouched.
  if (!stored || !*stored) return;
  std::vector<TodayListModel> kept = std::move(**stored);
  removeMoreThan24(kept);
  // The shown list takes a copy first, because the next line moves the rows into the search
  // source. Both then hold the same rows, which is what todayListIsAll_ records.
  todayList.set(kept);
  allTodayList = std::move(kept);
  todayListIsAll_ = true;
}

void HomePageController::applyStoredFormat() {
  settingViewModel.staticFormatController.set(
      HomeSettingViewModel::staticFormatText(stores_.config().getStaticDirectConnectionFormat()));
}

// Each pass gets this method as its completion callback, so the next one begins only after the
// previous answer was stored and passes do not overlap. A pass that never calls back ends the
// loop.
void HomePageController::runApiRecordLoop() {
  apiRecord([this] { runApiRecordLoop(); });
}

// ---- timers ----

void HomePageController::startTimers(const ConfigModel& config) {
  // Periods are in seconds, as with the constants below: a flush_country of 300 reloads the line
  // list every five minutes. A period missing from the configuration leaves its timer unstarted,
  // while the redraw timer starts in any case.
  if (config.flush_country) lineListTimer_.start(*config.flush_country);
  if (config.flush_today) todayListTimer_.start(*config.flush_today);
  staticRedrawTimer_.start(kStaticRedrawSeconds);
}

void HomePageController::startStaticUsedTimer() {
  staticUsedTimer_.start(kStaticUsedPeriodSeconds);
}

// ---- requests ----

void HomePageController::configRequest() {
  if (!request) return;
  // The line list, today list and redraw timers are started only from this reply, so none of them
  // runs until a configuration has arrived.
  request->configRequest([this](const ConfigModel& model) {
    configModel.set(model);
    searchViewModel.getJsonFileFrom(model);
    startTimers(model);
  });
}

void HomePageController::getSupportLanguagesRequest() {
  if (!request) return;
  request->supportLanguageRequest([this](const auto& list) { settingViewModel.setLanguageList(list); });
}

void HomePageController::bannerRequest() {
  if (!request) return;
  request->bannerRequest([this](const auto& list) { bannerList.set(list); });
}

void HomePageController::activePopupRequest() {
  if (!request) return;
  request->popupRequest([this](const std::optional<PopupModel>& model) {
    if (!model) return;
    // Must be set before the dialog opens: showPopupViewAlert takes no argument, so the model has
    // to be in place already.
    popupModel.set(*model);
    if (const auto dialogs = alerts()) dialogs->showPopupViewAlert();
  });
}

void HomePageController::checkIp(bool isLoading) {
  if (!request) return;
  auto fail = [this](int code, const std::string&) {
    // Only code -1 raises the tip. Any other failure leaves the tip and the last known address as
    // they were; a success hides the tip.
    if (code == -1) showMainlandTip.set(true);
  };
  request->checkIpRequest(fail, isLoading, [this, isLoading](const std::string& ip) {
    localIp.set(ip);
    showMainlandTip.set(false);
    // isLoading also decides whether success is announced, so the quiet check at start-up shows no
    // toast.
    if (isLoading) toast(ToastKind::success, "The local IP address is refreshed successfully");
  });
}

// Signed out, this opens the login dialog and success never runs. A payload that is not an object,
// or that does not parse, is dropped: success is not called and the current list stays.
void HomePageController::getMsgNoticeListRequest(bool isLoading, std::function<void(const NoticeListModel&)> success) {
  if (!signedInOrLogin()) return;
  const auto language = stores_.config().getLanguageModel();
  // A missing language, or one with an empty code, falls back to "en".
  const FormData form{{"lang", language && !language->code.empty() ? language->code : "en"}};
  postPc("/v2/msg/notice_list", form, isLoading, [this, success](const boost::json::value& payload) {
    const auto* object = payload.if_object();
    auto model = object ? NoticeListModel::fromJson(*object) : JsonResult<NoticeListModel>(JsonError{"", "not an object"});
    if (!model) return;
    // A caller with its own callback takes the list over, and noticeListModel is then not updated.
    if (success) return success(*model);
    noticeListModel.set(*model);
  });
}

// Reading and deleting a notice use the same path; only the type field, "read" or "delete", tells
// them apart.
void HomePageController::msgReadNoticeRequest(std::int64_t id) {
  if (!signedInOrLogin()) return;
  postPc("/v2/msg/read_notice", FormData{{"id", std::to_string(id)}, {"type", "read"}}, false, {});
}

void HomePageController::msgDelNoticeRequest(std::int64_t id, std::function<void()> done) {
  if (!signedInOrLogin()) return;
  postPc("/v2/msg/read_notice", FormData{{"id", std::to_string(id)}, {"type", "delete"}}, true, {},
         [done = std::move(done)](const boost::json::value&) {
           if (done) done();
         });
}

bool HomePageController::signedInOrLogin() {
  if (stores_.config().getIsLogin()) return true;
  if (const auto signIn = registry().find<HomeSignInFlow>()) signIn->showSignedOut();
  return false;
}

// The Request object is made at the first post and reused afterwards. Without a registered
// RequestUi nothing is sent and neither success nor done runs, so a caller must not leave state
// that only done would undo.
void HomePageController::postPc(const std::string& path, const std::optional<FormData>& form, bool isLoading,
                                Request::Success success, Request::Done done) {
  const auto ui = registry().find<RequestUi>();
  if (!ui) return;
  if (!pcRequest_) pcRequest_ = std::make_unique<Request>(*ui);
  // A failure callback that does nothing still lets the reply envelope show its toast.
  pcRequest_->post(path, form, RequestApi::baseurlLogin(),
                   Request::Callbacks{[](int, const std::string&) {}, isLoading, std::move(success), std::move(done)});
}

// The front of the notice list wins, and the front of the msg list is tried only when that one
// cannot be shown. importantNotice is filled before the flag is raised, so whoever reacts to the
// flag finds the notice.
void HomePageController::importantNoticeShow() {
  getMsgNoticeListRequest(true, [this](const NoticeListModel& list) {
    auto chosen = showable(list.notice);
    if (!chosen) chosen = showable(list.msg);
    if (!chosen) return;
    importantNotice = chosen;
    showImportantNotice.set(true);
  });
}

void HomePageController::checkUpdateRequest() {
  if (!request) return;
  request->checkUpdateRequest([this](const std::optional<UpdateModel>& model) {
    if (!model) {
      showUpdate.set(false);
      toastInfo("No need to update");
      return;
    }
    // The model goes in before showUpdate is raised, so the overlay does not appear with the data
    // of an earlier check.
    updateModel.set(*model);
    showUpdate.set(true);
  });
}

void HomePageController::exchangeCdk() {
  if (cdkController().empty()) return toastInfo("please enter the Cdkey redeem code");
  if (!request) return;
  request->exchangeCdkRequest(cdkController(), [this](const boost::json::object& data) {
    const auto dialogs = alerts();
    if (dialogs) dialogs->closeCdkView();
    toast(ToastKind::success, "Exchange successfully");
    // The code added to the balances.
    refreshBalances();
    // The first redemption reminds of the two-step sign-in, unless the user asked never to be.
    const auto* first = data.if_contains("first_cdk");
    // Only the JSON integer 1 counts as a first redemption; an absent field, another number or the
    // text "1" shows no reminder.
    const bool firstRedemption = first && first->is_int64() && first->as_int64() == 1;
    if (dialogs && firstRedemption && !stores_.config().getNoRemindGoogleAuthenticator()) {
      dialogs->showGoogleAuthenticatorReminderAlert();
    }
  });
}

// A missing force_update is not equal to "false", so saysOptional is false and the address
// decides. A missing down_url becomes an empty text, which is no web address, so such an update is
// not forced.
bool HomePageController::isForcedUpdate(const UpdateModel& model) {
  const bool saysOptional = model.force_update == "false";
  return !saysOptional && isWebAddress(QUrl(QString::fromStdString(model.down_url.value_or("")), QUrl::StrictMode));
}

// The answer is handled in the done slot and not in success, so a failed request also reaches the
// caller, with false. The id is read before the model is moved into the observable. A reply that
// parses but has no id still replaces the model and reports false.
void HomePageController::getGlobalBalance(std::function<void(bool)> done) {
  postPc("/v2/msg/all_notice", std::nullopt, false, {}, [this, done](const boost::json::value& payload) {
    bool hasRecord = false;
    if (const auto* object = payload.if_object()) {
      if (auto model = GlobalBalanceModel::fromJson(*object)) {
        hasRecord = model->id.has_value();
        globalBalanceModel.set(std::move(*model));
      }
    }
    if (done) done(hasRecord);
  });
}

void HomePageController::handleTransferGlobalBalance() {
  if (isTransferTipShown) return;
  const auto stored = stores_.config().getLoginModel();
  const auto allBalance = stored && stored->info ? stored->info->all_balance : std::nullopt;
  // Returning here leaves isTransferTipShown unset, so a later call, for example once an account
  // is stored, looks at the balance again.
  if (!allBalance || *allBalance <= 0) return;
  // Considered once: a failed or empty answer is not asked again in this run.
  isTransferTipShown = true;
  getGlobalBalance([this](bool hasRecord) {
    if (hasRecord) showTransferGlobalBalanceTipAlert();
  });
}

void HomePageController::showTransferGlobalBalanceTipAlert() {
  if (const auto dialogs = alerts()) dialogs->showTransferGlobalBalanceTipAlert();
}

void HomePageController::updateUserData() {
  getIpsNumber();
  getLineListRequest();
  getCollectListRequest();
  getTodayListRequest();
  longProxyViewModel.initialize();
}

ServicePages HomePageController::servicePages() {
  return ServicePages::load(&stores_.config().preferences());
}

// Strict parsing makes a malformed address invalid instead of repairing it, so it fails the check
// below. Only a rejected address leaves a log line, without the address itself; an empty one or a
// missing messenger ends quietly.
void HomePageController::jumpBrowser(const std::optional<std::string>& url) {
  if (!url || url->empty()) return;
  const QUrl address(QString::fromStdString(*url), QUrl::StrictMode);
  if (!isWebAddress(address)) {
    Logger::write(QStringLiteral("address not opened: not http or https"), false);
    return;
  }
  const auto messenger = registry().find<MethodChannelMessenger>();
  if (!messenger) return;
  // The host's opener hands the address to the desktop's default browser; nothing is reported.
  messenger->invokeMethod(QStringLiteral("s5_openfile_plugin"),
                          MethodCall{QStringLiteral("open"), {{QStringLiteral("filePath"), address.toString()}}},
                          [](const MethodReply&) {});
}

// ---- navigation ----

void HomePageController::clickLeftButton(int type) {
  leftNavigationViewModel.leftNavigationClick(type);
  if (type == 2 || type == 3 || type == 4) closeAllPopupView();
  // closeAllPopupView already covers the personal centre for types 2 to 4. This line matters for
  // the other types, where the rest of the family stays as it was.
  showPersonalCenter.set(false);
  if (type == 1) reloadLineListIfFilterChanged();
}

void HomePageController::clickLongLeftButton(int type) {
  longProxyViewModel.longLeftNavigationViewModel.leftNavigationClick(type);
  // Both entries end with every pop-up closed; any other type only moves the navigation.
  if (type == 2) {
    closeAllPopupView();
    showPersonalCenter.set(false);
  } else if (type == 1) {
    showPersonalCenter.set(false);
    closeAllPopupView();
  }
}

void HomePageController::openApiPage() {
  showPersonalCenter.set(false);
  // Runs before the page is pushed, so that the page opens with filter options computed from the
  // present today list.
  todayListApiFiltrate();
  if (const auto route = registry().find<ApiPageRoute>()) route->pushApiPage();
}

// ---- the exclusive pop-up family ----

void HomePageController::openOnly(Observable<bool>* flag) {
  // The family, in the order every show operation writes it.
  for (Observable<bool>* member :
       {&searchViewModel.showCountrySearch, &searchViewModel.showStateSearch, &searchViewModel.showCitySearch,
        &searchViewModel.showIspSearch, &searchViewModel.showPostalSearch, &showPersonalCenter,
        &searchViewModel.showLongCountrySearch, &searchViewModel.showLongIspTypeSearch,
        &searchViewModel.showLongUsedIspTypeSearch, &searchViewModel.showLongValiditySearch,
        &settingViewModel.isShowFormatView, &isDirectConnectionGuideShown, &searchViewModel.showDetectUrlSearch,
        &searchViewModel.showTodayTypeSearch, &searchViewModel.showFavoriteTypeSearch}) {
    // Members are matched by address, so nullptr matches none and closes them all. A new pop-up
    // has to join the list above; a flag outside it would not be opened while the others close.
    // Writes happen one by one: going from the postal search to the country search, the country
    // flag turns true at the first write and the postal flag turns false at the fifth, so for a
    // moment both are true.
    member->set(member == flag);
  }
}

void HomePageController::closeAllPopupView() { openOnly(nullptr); }
void HomePageController::saveFirstGuide() { stores_.config().saveFirstGuide(); }
void HomePageController::saveTestFirstGuide() { stores_.config().saveTestFirstGuide(); }

void HomePageController::showTodayTypeSearchView() { openOnly(&searchViewModel.showTodayTypeSearch); }
void HomePageController::showFavoriteTypeSearchView() { openOnly(&searchViewModel.showFavoriteTypeSearch); }
void HomePageController::showCountrySearchView() { openOnly(&searchViewModel.showCountrySearch); }
void HomePageController::showStateSearchView() { openOnly(&searchViewModel.showStateSearch); }
void HomePageController::showCitySearchView() { openOnly(&searchViewModel.showCitySearch); }
void HomePageController::showIspSearchView() { openOnly(&searchViewModel.showIspSearch); }
void HomePageController::showPostalSearchView() { openOnly(&searchViewModel.showPostalSearch); }
void HomePageController::showLongCountrySearchView() { openOnly(&searchViewModel.showLongCountrySearch); }
void HomePageController::showLongIspTypeSearchView() { openOnly(&searchViewModel.showLongIspTypeSearch); }
void HomePageController::showLongUsedIspTypeSearchView() { openOnly(&searchViewModel.showLongUsedIspTypeSearch); }
void HomePageController::showLongValiditySearchView() { openOnly(&searchViewModel.showLongValiditySearch); }

void HomePageController::showPersonalCenterView() {
  openOnly(&showPersonalCenter);
  // The panel opens without waiting for this reply, and hasUnreadNotice keeps its former value
  // until it arrives. Signed out, the request opens the login dialog instead.
  getMsgNoticeListRequest(false, [this](const NoticeListModel& list) {
    hasUnreadNotice.set(unreadIn(list.notice) || unreadIn(list.msg));
  });
}

void HomePageController::showStaticDirectConnectionFormatView() { openOnly(&settingViewModel.isShowFormatView); }

void HomePageController::showStaticDirectConnectionGuideView() { openOnly(&isDirectConnectionGuideShown); }

void HomePageController::showDetectUrlSearchView() { openOnly(&searchViewModel.showDetectUrlSearch); }

void HomePageController::showDirectConnectionGuide(double pointerLeft, double pointerTop) {
  closeAllPopupView();
  // The position is set while the bubble is closed, so it does not show at its former place first.
  // A pointer at 400, 200 puts it at 300, 232.
  directConnectionGuideX.set(pointerLeft - 100);
  directConnectionGuideY.set(pointerTop + 32);
  showStaticDirectConnectionGuideView();
}

// ---- helpers ----

std::string HomePageController::userName() const {
  const auto stored = stores_.config().getLoginModel();
  return stored && stored->info ? stored->info->username : "";
}

std::string HomePageController::deviceIdentifier() { return stores_.config().deviceIdentifier().value_or(""); }

// Null when no Toaster is registered, so callers test the result. The cast lets const methods
// reach registry(); the two lookups below work the same way.
std::shared_ptr<Toaster> HomePageController::toaster() const {
  return const_cast<HomePageController*>(this)->registry().find<Toaster>();
}

std::shared_ptr<S5ProxyPlugin> HomePageController::plugin() const {
  return const_cast<HomePageController*>(this)->registry().find<S5ProxyPlugin>();
}

std::shared_ptr<HomeAlerts> HomePageController::alerts() const {
  return const_cast<HomePageController*>(this)->registry().find<HomeAlerts>();
}

void HomePageController::logError(const std::string& reason, const FormData& form) {
  // The form goes through reportableForm before it is encoded, so the report carries that result
  // and not the form as it was sent. Keep this step when changing what is logged.
  if (request) request->logErrorRequest(reason, QString::fromUtf8(encodeJsonForm(reportableForm(form))).toStdString());
}

void HomePageController::logOperate(const std::string& operate, const std::optional<std::string>& param) {
  // Without a request object the event is dropped, not queued.
  if (request) request->logOperateRequest(operate, param);
}

// Without a translation manager the key itself is returned, so the user still sees a text.
std::string HomePageController::translated(const std::string& key) {
  const auto translations = registry().find<TranslationMgr>();
  return translations ? translations->tr(key) : key;
}

void HomePageController::toastInfo(const std::string& key) { toast(ToastKind::info, key); }

// Takes a translation key and translates it here; callers should not pass text that is already
// translated.
void HomePageController::toast(ToastKind kind, const std::string& key) {
  if (const auto t = toaster()) t->showToast(kind, QString::fromStdString(translated(key)));
}

}  // namespace app
