#pragma once
// The main window's controller and the hub of the application's state: the tables, the port
// bindings, the detection state, the device's addresses, the notices and the pop-up flags.
// Views read its observables and call its operations; everything runs on the GUI thread.
#include <QTimer>

#include <boost/json/value.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/BaseGetController.h"
#include "common/Observable.h"
#include "common/Toaster.h"
#include "http/Request.h"
#include "http/ServicePages.h"
#include "pages/home/controller/EngineApiClient.h"
#include "pages/home/controller/EngineFreeLedger.h"
#include "pages/home/controller/FavoriteRemarkSaves.h"
#include "pages/home/controller/PortBindingForm.h"
#include "pages/home/controller/PortForwardBook.h"
#include "pages/home/controller/RefreshTimer.h"
#include "pages/home/model/ConfigModels.h"
#include "pages/home/model/DetectionModels.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/NoticeModels.h"
#include "pages/home/model/TodayListApiFiltrateModels.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/home/model/UsedListModel.h"
#include "pages/home/controller/TodayListDialogs.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "pages/home/view/ispProxy/TableSortViewModels.h"
#include "pages/home/viewModel/FeedbackViewModel.h"
#include "pages/home/viewModel/FingerprintBrowserViewModel.h"
#include "pages/home/viewModel/HomeLongProxyViewModel.h"
#include "pages/home/viewModel/HomeSettingViewModel.h"
#include "pages/home/viewModel/LeftNavigationViewModel.h"
#include "pages/home/viewModel/MenuViewModel.h"
#include "pages/login/controller/HomeSessionHooks.h"

namespace app {

class AppStores;
class HomeAlerts;
class KeyValueFile;
class HomeSignInFlow;
class S5ProxyPlugin;

class HomePageController : public BaseGetController, public HomeSessionHooks {
  Q_OBJECT
 public:
  using PortList = std::vector<PortForwardModel>;
  using BoolDone = std::function<void(bool)>;
  // What a binding came to: bound, or why not (the engine's code and message, or the failure
  // of the request with code kNoReply).
  struct BindingOutcome {
    static constexpr int kNoReply = -1000;
    static constexpr int kStopped = -1001;  // the user stopped it while its line was checked
    bool bound = false;
    int code = 0;
    std::string reason;
  };
  using BindingDone = std::function<void(const BindingOutcome&)>;

  // The two well-known hosts offered as detection targets; the first is the default one.
  static constexpr const char* kFirstDefaultHost = "www.google.com";
  static constexpr const char* kSecondDefaultHost = "www.bing.com";
  // A today-list IP stays usable for six hours; static bindings keep the expiry of the IP.
  static constexpr std::int64_t kUsableSeconds = 21600;
  static constexpr std::int64_t kTodayKeepSeconds = 86400;
  static constexpr int kStaticUsedPeriodSeconds = 3600;
  static constexpr int kStaticRedrawSeconds = 2;
  // How long a restore waits for the engine to serve: 60 looks, half a second apart.
  static constexpr int kEngineWaitAttempts = 60;
  static constexpr int kEngineWaitStepMs = 500;
  // How long the balance waits for extracted IPs to reach the today list: 20 looks, half a
  // second apart.
  static constexpr int kChargeLooks = 20;
  static constexpr int kChargeLookStepMs = 500;
  // How often Stop asks the engine to end the check of the row under test until its binding
  // answers.
  static constexpr int kStopRepeatMs = 400;

  HomePageController(ObjectRegistry& registry, AppStores& stores, KeyValueFile& fileStore, QObject* parent = nullptr);
  ~HomePageController() override;
  // The registered stores' controller; null until the stores are registered.
  static std::shared_ptr<HomePageController> create(ObjectRegistry& registry);

  // The start-up sequence; only the first call does anything.
  void onInit();

  // Start-up requests.
  void configRequest();
  void getSupportLanguagesRequest();
  void bannerRequest();
  // A pop-up in the reply opens the activity dialog.
  void activePopupRequest();
  void checkIp(bool isLoading = false);
  // deviceIp found again. A start before the network was up (a launch at login) found none,
  // and the screens that show it would keep it blank for the whole run.
  void refreshDeviceIp();
  void getMsgNoticeListRequest(bool isLoading = true, std::function<void(const NoticeListModel&)> success = {});
  void msgReadNoticeRequest(std::int64_t id);
  // done runs after the reply or the failure; signed out nothing is sent and done never runs.
  void msgDelNoticeRequest(std::int64_t id, std::function<void()> done = {});
  void importantNoticeShow() override;
  void checkUpdateRequest();
  // Forced unless "force_update" is exactly "false" (a missing one forces too), but only with
  // an http or https address to update from: a forced overlay that cannot update would lock
  // the window for the rest of the run.
  static bool isForcedUpdate(const UpdateModel& model);
  // Closes the redeem-code dialog itself on success, whichever dialog is on top.
  void exchangeCdk();
  // done receives whether the reply holds a record (an id).
  void getGlobalBalance(std::function<void(bool)> done = {});
  // At most once per run, for an account with a positive all-balance: the transfer tip.
  void handleTransferGlobalBalance();
  void showTransferGlobalBalanceTipAlert();
  void updateUserData() override;
  // http and https addresses only: addresses from the service never start other programs.
  void jumpBrowser(const std::optional<std::string>& url);
  // The service's country-code and tutorial pages, from the settings.
  ServicePages servicePages();

  // Signed in: the IP balance into ipsNumber (the overlay when isLoading, its toast when both
  // flags are on); done gets it, or nullopt when the query failed (the request layer has shown
  // why). Signed out: the login dialog and 0.
  void getIpsNumber(bool isLoading = false, bool isShowSuccessLoading = true,
                    std::function<void(std::optional<int>)> done = {});
  // Every balance card from the service again: after actions whose effect only the service
  // knows (a redeem code, a transfer made on the web site). Signed out nothing is asked.
  void refreshBalances();
  // extractableIpsNumber := the smaller of the balance and the number of ports.
  void getExtractedIpsNumber();
  // EndPort - BeginPort + 1 of the stored range (an absent text counts as 0).
  int portCount() const;

  // ---- the ISP pages' three tables; of overlapping loads of one table the newest wins ----
  using LineRows = std::vector<LineModel>;
  using LinesGiven = std::function<void(const LineRows&)>;
  // A list of IPs as a dialog and a request take it: joined by "," and one by one.
  using IpSelection = std::pair<std::string, std::vector<std::string>>;
  static constexpr int kLineBatch = 100;

  // The first batch for the current filters, also when signed out (without credentials).
  // With isExtract the shown list is left empty for the caller; done gets the batch, or
  // nullopt when the request failed.
  void getLineListRequest(bool isExtract = false, int num = kLineBatch, LinesGiven successBlock = {},
                          std::function<void(const std::optional<LineRows>&)> done = {});
  // Another batch for the same filters, appended. callback runs once: with the new rows, or
  // with none when the batch failed, a reload or a newer next batch made it stale, or a first
  // batch is still on its way (that one brings the rows).
  void loadMoreLineListRequest(LinesGiven callback = {});
  // Back on the proxy list: reloads it when the filter fields no longer say what its rows
  // were loaded with (the API pages share the fields).
  void reloadLineListIfFilterChanged();
  bool searchIsEmpty() const;

  void getTodayListRequest(std::function<void(const std::vector<TodayListModel>&)> success = {});
  // Drops the rows bound more than a day ago; a row without a readable bind time stays.
  void removeMoreThan24(std::vector<TodayListModel>& rows) const;
  void updateTodayListIsCheckAll();
  void setTodayListIsCheckAll();
  void searchTodayList();
  IpSelection getTodayListDisableIps() const;
  IpSelection getTodayListSelectedIps() const;
  void showDeleteTodayListAlert(const std::string& ips, const std::vector<std::string>& ipList);
  void showDeleteTodayListEmptyAlert(const std::string& messageKey);
  void deleteTodayListIpsRequest(const std::string& ips);

  void getCollectListRequest(std::function<void(const std::vector<FavoriteListModel>&)> successBlock = {});
  // collect 1 adds, 0 removes; the service's -1 on this path also reaches the callback.
  void collectRequest(int collect, const std::string& ip, std::function<void(const boost::json::value&)> callback);
  // ip is plain; it travels enciphered. A failure shows its toast and reaches failure, so the
  // field can keep what the user typed.
  void addCollectRemarkRequest(const std::string& ip, const std::string& remark, std::function<void()> callback,
                               std::function<void()> failure = {});
  void searchFavoriteList();
  // The search source while the shown list holds exactly its rows (after a favourite load, a
  // start-up with a stored today list, or a search with neither keyword nor type), else null:
  // a sort of the shown rows then reorders the source too.
  std::vector<TodayListModel>* unfilteredTodayListIfShown();
  std::vector<FavoriteListModel>* unfilteredFavoriteListIfShown();

  // Navigation: the ISP page's entries (1 proxy list, 2 today list, 3 in-page API panel,
  // 4 favourites, 5 API page) and the static pages' entries (1 static list, 2 used list).
  void clickLeftButton(int type);
  void clickLongLeftButton(int type);

  // The exclusive pop-up family: each show operation opens its own member and closes the
  // other fourteen.
  void closeAllPopupView();
  void showCountrySearchView();
  void showStateSearchView();
  void showCitySearchView();
  void showIspSearchView();
  void showPostalSearchView();
  void showPersonalCenterView();
  void showLongCountrySearchView();
  void showLongIspTypeSearchView();
  void showLongUsedIspTypeSearchView();
  void showLongValiditySearchView();
  void showStaticDirectConnectionFormatView();
  void showStaticDirectConnectionGuideView();
  // The detection dialog's host list through its field.
  void showDetectUrlSearchView();
  // The first-run guides were seen to their end; stored as "first_guide".
  void saveFirstGuide();
  // The detection dialog's guide was seen; stored as "test_first_guide".
  void saveTestFirstGuide();
  // The type drop-downs of the today and favourite pages.
  void showTodayTypeSearchView();
  void showFavoriteTypeSearchView();
  // The help bubble of the static "Direct connection" item, beside the pointer (its position
  // in the window's overlay).
  void showDirectConnectionGuide(double pointerLeft, double pointerTop);

  // The detection mode of every later binding: 0 rapid, 1 accurate; stored, no usage event.
  void selectExtractType(int type);
  // A tap on a mode radio: the usage event "DetectionMode" every time, then the mode.
  void chooseDetectionMode(int type);

  // ---- the detection target: the host and protocol fields and their pick lists ----
  // The host pick list: the "Search history" header, the saved hosts, then recommendUrlList.
  std::vector<DetectURLModel> detectHostPickList() const;
  // A row of detectHostPickList (headers pick nothing): into the host field and stored;
  // both lists close. Never adds to the saved hosts.
  void selectDetectUrl(std::size_t row);
  // The Detection Settings pane's host list: the saved hosts, then recommendUrlList.
  std::vector<DetectURLModel> detectSettingsHostPickList() const;
  // A host into the host field and stored; no list changes.
  void chooseDetectUrl(const std::string& host);
  // A row of detectHttpList: into the protocol field and stored; both lists close.
  void selectDetectHttp(std::size_t row);
  // The same without closing a list; false for a row outside detectHttpList.
  bool chooseDetectHttp(std::size_t row);
  // Enter in the host field: keeps a new host in the saved list and as the chosen one. An
  // empty text or one saved already changes nothing; a text that is not a host name (with an
  // optional port) gets a message and is not kept. False when the text is not a host.
  bool addDetectUrl();
  // The delete mark of a saved host (an index of detectUrlList); the host field keeps its text.
  void deleteDetectUrl(std::size_t index);
  // What a binding sends as its detection target: the host field's text when it is a host
  // name, else the stored choice, else the first default host.
  DetectionSettings detectionForBinding() const;

  // ---- forward-all and the detection run ----
  // The proxy row menu's "Forward ALL Port": the balance first (below 1 the recharge prompt),
  // then, after the menu's frame, every port of the range.
  void forwardAllPortFromMenu();
  // Every port when the balance covers them, else the offer of the smaller run.
  void startForwardAllPort();
  // count lines on consecutive ports from startPort, fetching what the shown list lacks.
  void forwardAllPortRequest(int count, int startPort);
  void goForwardAllPort(int startPort, const LineRows& lines);
  // New rows for the detection dialog, which opens. Refused while a run is active (its
  // dialog shows again): false. finished gets, once the run of these rows has ended, whether
  // every row passed; rows armed anew before a run ends them with false.
  bool armDetection(std::vector<LastIspLineModel> rows, BoolDone finished = {});
  // The dialog's Start: the run and the host kept, once per armed set of rows; a host field
  // that is not a host name gets a message instead.
  void startExtraction();
  // The dialog's Stop: the check of the row under test ends and the rows after it are
  // stopped; their ports keep what they relayed before the run.
  void stopDetection();
  // "Get proxy again": the failed rows bound again on fresh lines of the proxy list.
  bool canExtractAgain() const;
  void extractFailedAgain();
  void batchISPExtraction();
  void checkUnavailableRequest(const LastIspLineModel& row);
  // callback runs when the service accepted; done gets whether it did.
  void checkReturnRequest(const std::string& ips, std::function<void()> callback, std::function<void(bool)> done = {});
  // The recharge address of the signed-in account, "" when none.
  std::string payUrl(bool forStatic) const;
  // The balance with the overlay: below 1 the recharge prompt; a failed query stops quietly
  // (the request layer has shown why); otherwise enough runs.
  void withIpBalance(std::function<void()> enough);

  // Port binding through the engine.
  void setPortSession(const std::string& port, SetPortType origin, const BindingSource& source, bool isLoading,
                      BoolDone done = {});
  // The same, telling why a binding failed.
  void bindPort(const std::string& port, SetPortType origin, const BindingSource& source, bool isLoading,
                BindingDone done);
  // Records a binding the engine made in the port-forward list. A port that held the same IP
  // is freed there and in the engine, so the two agree.
  void recordBound(const PortBinding& binding);
  void reportTodayListRequest(const PortBindingForm& binding, const std::string& port, const std::string& bindTime,
                              std::function<void()> success = {});
  void freePort(const std::string& port);
  void freeAllPort() override;
  // "deviceIp:port" of every bound port, one per line, to the clipboard, and the toast.
  void copyAll();
  // The lines copyAll copies.
  std::string boundPortAddresses() const;
  // The address the local ports are reached at: deviceIp, or 127.0.0.1 when it is empty.
  std::string localProxyHost() const;
  // The address the API page's links name: deviceIp while LAN sharing is on, else 127.0.0.1
  // (the extraction endpoints then answer loopback callers only).
  std::string apiLinkHost();
  void updatePortForwardListBindIp(const std::vector<TodayListModel>& loaded);
  // Restores the stored bindings once the used list (every used IP of the reply) arrived.
  void setLastPortsSession(const std::vector<UsedListModel>& usedList, std::function<void()> finished = {});
  void _handleExpiredStaticLine(const std::vector<UsedListModel>& fullUsedList);
  // A port whose session the engine may hold although the list does not show it bound (a
  // refusal after the engine stored it, or a binding that got no answer): freed there quietly.
  void releaseInEngine(const std::string& port);
  void startProxy() override;
  // One pass of the ApiRecord loop; done runs when the answer has been stored.
  void apiRecord(std::function<void()> done = {});

  bool isProxyStarted() const override { return isProxyStarted_; }
  void setTransferTipShown(bool shown) override { isTransferTipShown = shown; }
  void setIpsNumber(int value) override { ipsNumber.set(value); }

  // Unix seconds; ages of bindings and expiries are measured against it.
  void setClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }
  std::int64_t now() const { return clock_(); }

  // The one door to the port-forward list.
  PortForwardBook& portForwards() { return portForwards_; }
  // The frees and bindings under way; the static pages' bindings take part.
  EngineFreeLedger& engineFrees() { return frees_; }
  const RefreshTimer& lineListTimer() const { return lineListTimer_; }
  const RefreshTimer& todayListTimer() const { return todayListTimer_; }
  const RefreshTimer& staticRedrawTimer() const { return staticRedrawTimer_; }
  const RefreshTimer& staticUsedTimer() const { return staticUsedTimer_; }

  // Fields, in the order the views know them.
  Observable<ConfigModel> configModel;
  Observable<UpdateModel> updateModel;
  Observable<PopupModel> popupModel;
  Observable<int> homeType{1};
  Observable<std::vector<LineModel>> lineList;
  Observable<std::vector<BannerModel>> bannerList;
  // The banner in view on the ISP page's navigation.
  Observable<int> bannerIndex{0};
  Observable<NoticeListModel> noticeListModel;
  Observable<std::vector<LastIspLineModel>> pendingLines;
  // The index in pendingLines of the row whose state or result changed last.
  Observable<std::size_t> detectRowChanged{0};
  Observable<std::vector<LastIspLineModel>> testRecordLines;
  Observable<int> testRecordAvailableCount{0};
  Observable<int> availableCount{0};
  Observable<int> unavailableCount{0};
  // Plain IPs of the rows that failed in the current run or re-test, until returned.
  std::vector<std::string> failedIps;
  Observable<int> extractableIpsNumber{0};
  Observable<bool> detectTipClosed{false};
  Observable<bool> lineListNoMore{false};
  bool isCancelDetection = false;
  int detectPhase = 0;
  Observable<bool> startEnabled{true};
  Observable<bool> stopEnabled{true};
  LeftNavigationViewModel leftNavigationViewModel;
  Observable<std::string> cdkController;
  Observable<std::vector<TodayListModel>> todayList;
  std::vector<TodayListModel> allTodayList;
  Observable<bool> isBatchManagement{false};
  Observable<bool> isTodayListCheckAll{false};
  Observable<PortList> portForwardList;
  Observable<std::vector<FavoriteListModel>> favoriteList;
  std::vector<FavoriteListModel> allFavoriteList;
  // Shared with the replies of the saves, which may come after the controller went.
  const std::shared_ptr<FavoriteRemarkSaves> favoriteRemarkSaves = std::make_shared<FavoriteRemarkSaves>();
  Observable<std::string> todayListSearchController;
  Observable<std::string> favoriteListSearchController;
  Observable<bool> showMainlandTip{false};
  Observable<bool> isCdkHover{false};
  Observable<std::string> deviceIp;
  Observable<int> ipsNumber{0};
  Observable<bool> isDirectConnectionGuideShown{false};
  Observable<double> directConnectionGuideX{0};
  Observable<double> directConnectionGuideY{0};
  Observable<bool> isIpsRefreshHover{false};
  // The pointer is over the refresh icon of the static balance card.
  Observable<bool> isRechargeHover{false};
  Observable<std::string> localIp{std::string("----")};
  Observable<std::string> appVersion;
  Observable<bool> showPortForwardList{false};
  Observable<bool> showUpdate{false};
  Observable<bool> showPersonalCenter{false};
  Observable<bool> showImportantNotice{false};
  std::optional<NoticeModel> importantNotice;
  Observable<bool> hasUnreadNotice{false};
  HomeSearchViewModel searchViewModel;
  HomeSettingViewModel settingViewModel;
  FeedbackViewModel feedbackViewModel;
  HomeLongProxyViewModel longProxyViewModel;
  MenuViewModel menuViewModel;
  FingerprintBrowserViewModel fingerprintBrowserViewModel;
  Observable<bool> isDetecting{false};
  Observable<int> extractType{1};
  Observable<GlobalBalanceModel> globalBalanceModel;
  bool isTransferTipShown = false;
  Observable<bool> isLineListLoading{false};
  Observable<bool> isTodayListLoading{false};
  Observable<bool> isFavoriteListLoading{false};
  Observable<bool> isStaticListLoading{false};
  Observable<bool> isStaticUsedListLoading{false};
  Observable<std::string> detectUrlController;
  Observable<std::string> detectHttpController;
  Observable<std::vector<DetectURLModel>> detectUrlList;
  std::vector<DetectURLModel> recommendUrlList;
  const std::vector<std::string> detectHttpList{"http://", "https://"};
  Observable<std::string> selectedDetectUrl;
  Observable<bool> openDetectUrls{false};
  Observable<bool> showPortForwardGuide{false};
  Observable<bool> showTestRecordGuide{false};
  Observable<bool> showTestStartGuide{false};
  // Pointer over the activity pop-up's close button.
  Observable<bool> popupCloseHover{false};
  ProxyListSortViewModel proxyListSortViewModel;
  TodayListSortViewModel todayListSortViewModel;
  FavoriteListSortViewModel favoriteListSortViewModel;

  // ---- the API extraction page: its tab and today-list view, kept across openings, and the
  // today-list filters' options, computed at each opening from the stored today list ----
  void todayListApiFiltrate();
  Observable<int> apiPageIndex{0};
  Observable<int> todayListApiIndex{0};
  std::vector<TodayListApiFiltrateModel> todayApiFiltrateModels;
  std::vector<std::string> todayApiAllStates;
  std::vector<std::string> todayApiAllCities;
  Observable<std::vector<std::string>> todayApiCountries;
  // The states of the country chosen last.
  std::vector<TodayListApiFiltrateStateModel> todayApiStateModels;
  Observable<std::vector<std::string>> todayApiStates;
  Observable<std::vector<std::string>> todayApiCities;
  Observable<std::vector<std::string>> todayApiIsps;
  Observable<std::vector<std::string>> todayApiFormats{std::vector<std::string>{"json", "txt"}};
  Observable<std::vector<std::string>> todayApiPorts;

 private:
  void restoreDetectionSettings();
  void applyStoredSignIn();
  void loadStoredTodayList();
  void applyStoredFormat();
  // Starts the store's write; what failed is logged, never shown.
  void saveFileStore(const char* what);
  void storeDetectUrls();
  void runApiRecordLoop();
  void finishLoadMore(const LineRows& rows);
  // Country, state, city, ISP, zip, first and last IP of the filter fields.
  using LineFilterTexts = std::array<std::string, 7>;
  LineFilterTexts lineFilterTexts() const;
  void startTimers(const ConfigModel& config);
  void startStaticUsedTimer();
  void openOnly(Observable<bool>* flag);

  // Detection passes.
  struct DetectionPass;
  struct OwedRefund {
    std::string ip, port;
    bool operator==(const OwedRefund&) const = default;
  };
  void reopenRunningDetection();
  void beginPass();
  void continuePass(std::shared_ptr<DetectionPass> pass);
  void onTested(DetectionPass& pass, std::size_t index, const std::string& port, const LineModel& line,
                const BindingOutcome& outcome);
  void onRetested(DetectionPass& pass, std::size_t index, const std::string& port, const LineModel& line,
                  const BindingOutcome& outcome);
  void onStopped(DetectionPass& pass, std::size_t index, const std::string& port, const LineModel& line);
  // The IP the list shows bound on the port, "" when it is free.
  std::string keptIpOf(const std::string& port) const;
  // The port keeps what it relayed; the row says so.
  void stopRow(std::size_t index);
  // The row shows why its line failed and what its port still carries.
  void noteFailure(std::size_t index, const BindingOutcome& outcome);
  // Up to count of the candidates, each line once and none bound on a port outside the run.
  LineRows linesForRun(const LineRows& candidates, int count, int startPort) const;
  void stopUntested(const DetectionPass& pass);
  std::optional<LineModel> freshLine() const;
  void finishPass(std::shared_ptr<DetectionPass> pass);
  void setRowState(std::size_t index, std::int64_t state, std::optional<std::int64_t> result,
                   const std::optional<LineModel>& line);
  void logExtraction(bool passed);
  bool stillRelays(const OwedRefund& refund) const;
  void sendOwedRefunds();

  // Binding steps.
  // Bound for code 0; every other outcome is toasted and logged as its origin asks.
  BindingOutcome onBindingReply(SetPortType origin, const PortBindingForm& binding, bool isLoading,
                                const std::optional<std::string>& body, const NetError& error);
  void recordBinding(const std::string& port, SetPortType origin, const BindingSource& source,
                     const PortBindingForm& binding, bool isLoading);
  void recordProxyListBinding(const std::string& port, const BindingSource& source, const PortBindingForm& binding,
                              const std::string& bindTime);
  // How a free in the engine shows itself: the user's own (overlay, and a toast when it
  // fails), a clean-up free (the same, but a failure is shown once and its retries are quiet)
  // or one the user never asked for (nothing shown).
  enum class FreeStyle { shown, cleanUp, quiet };
  // Frees the port in the engine; on code 0 the list records it free. done gets the outcome.
  void freeInEngine(const std::string& port, FreeStyle style, BoolDone done);
  // Ends the checks of the port's bindings under way now in the engine, which then answer the
  // stop refusal; each asked again until its binding has answered.
  void stopChecksUnderWay(const std::string& port);
  void stopCheckUntilTheBindingAnswers(const std::string& port, const std::string& checkId);
  void retryOwedFrees();
  void waitForEngine(int attemptsLeft, BoolDone ready);
  struct RestorePass;
  void continueRestore(std::shared_ptr<RestorePass> pass);
  // Frees the expired static bindings (in the list only, with the pass's other frees) and
  // hands the others to the static pages, which bind them all at once.
  void restoreStatic(const std::vector<PortForwardModel>& entries, const std::vector<UsedListModel>& usedList,
                     RestorePass& pass);
  void storeApiRecords(const std::string& text);
  // The service charges an extracted IP once it is on the today list: the balance is asked
  // for when every one of ips is there (or after attemptsLeft looks).
  void refreshBalanceOnceListed(std::vector<std::string> ips, int attemptsLeft);

  // The signed-in account's user name as brindle text, "" when signed out.
  std::string brindleUserName() const;
  std::string userName() const;
  std::string deviceIdentifier();
  std::shared_ptr<Toaster> toaster() const;
  std::shared_ptr<S5ProxyPlugin> plugin() const;
  std::shared_ptr<HomeAlerts> alerts() const;
  void openApiPage();
  void logError(const std::string& reason, const FormData& form);
  void logOperate(const std::string& operate, const std::optional<std::string>& param = std::nullopt);
  std::string translated(const std::string& key);
  void toastInfo(const std::string& key);
  void toast(ToastKind kind, const std::string& key);
  // Signed out: the login dialog instead, and false.
  bool signedInOrLogin();
  void postPc(const std::string& path, const std::optional<FormData>& form, bool isLoading, Request::Success success,
              Request::Done done = {});

  AppStores& stores_;
  KeyValueFile& fileStore_;
  PortForwardBook portForwards_;
  EngineApiClient engine_;
  std::function<std::int64_t()> clock_;
  bool isProxyStarted_ = false;
  std::unique_ptr<Request> pcRequest_;
  // The newest request of each table; a reply of an older one changes nothing.
  std::uint64_t lineListRequestId_ = 0;
  std::uint64_t loadMoreRequestId_ = 0;
  bool lineListArrived_ = false;  // the newest first batch has answered
  LineFilterTexts shownLinesFilter_;  // what the newest first batch asked for
  LinesGiven loadMoreDone_;       // the caller of the next batch on its way, until told
  bool todayListIsAll_ = false;
  bool favoriteListIsAll_ = false;
  std::uint64_t todayListRequestId_ = 0;
  std::uint64_t favoriteListRequestId_ = 0;
  RefreshTimer lineListTimer_, todayListTimer_, staticRedrawTimer_, staticUsedTimer_;
  EngineFreeLedger frees_;
  // Failed IPs not yet returned to the balance: kept until "/check/return" accepts them.
  std::vector<OwedRefund> owedRefunds_;
  bool refundInFlight_ = false;
  // Every line the armed rows have held: their own and those their re-tests drew.
  std::vector<std::string> heldLineIps_;
  // The caller of the armed rows, told when their run ends.
  BoolDone armedRowsFinished_;
  // The index in pendingLines of the row whose binding is under way.
  std::optional<std::size_t> rowUnderTest_;
};

}  // namespace app
