/*
 * Loads the account's static IP lists, countries, balances and packages, publishes them with
 * set(), and derives from them what the home page shows. The view model's own requests go through
 * post(), while IP changes, renewals and logs use the request object of the home controller. A
 * load draws an id from its own counter and publishes its reply only while that id is current, so
 * a slow answer cannot replace a newer one. Country, validity and type are read from the search
 * view model, so they must be set there before a load starts. Actions that spend or return an IP
 * finish with reloads instead of editing the published values.
 */
#include "pages/home/viewModel/HomeLongProxyViewModel.h"

#include <algorithm>

#include "CryptoUtils.h"
#include "TranslationMgr.h"
#include "http/PayloadModels.h"
#include "http/RequestApi.h"
#include "http/RequestRepository.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/view/ispProxy/HomeSearchViewModel.h"
#include "pages/home/viewModel/StaticRenewalDate.h"
#include "plugin/EngineApiAccess.h"
#include "utils/DisplayPing.h"
#include "utils/PlainText.h"
#include "utils/store/Config.h"

namespace app {
namespace {

// Overwrites the ping of every row with a value from displayPing(), called once per row, so a ping
// carried by the reply is not the one shown. Rows come in by value, so callers move them in.
template <class Row>
std::vector<Row> withDisplayPing(std::vector<Row> rows) {
  for (auto& row : rows) row.ping = displayPing();
  return rows;
}

// For requests that raise no loading flag in the home controller: a failure then has nothing to
// undo, and the values published earlier stay. Loads that do raise such a flag pass their own step
// to lower it.
void ignoredFailure(int, const std::string&) {}

}  // namespace

// The lambda handed to the base ends in logOperate, which reads home_, and home_ is not bound yet
// while the base is built. The base may therefore keep the lambda but must not call it during
// construction.
HomeLongProxyViewModel::HomeLongProxyViewModel(HomePageController& home, HomeSearchViewModel& search, Config& config,
                                               ObjectRegistry& registry)
    : longLeftNavigationViewModel([this](const std::string& operate) { logOperate(operate); }),
      home_(home),
      search_(search),
      config_(config),
      registry_(registry),
      engine_(registry.find<EngineApiAccess>().get()) {}

HomeLongProxyViewModel::~HomeLongProxyViewModel() = default;

// ---- the signed-in account ----

bool HomeLongProxyViewModel::signedInOrLogin() {
  // False means the login page has been asked for, so callers simply return. Nothing is sent then
  // and no callback of theirs runs, unless they call it themselves as take() does.
  if (config_.getIsLogin()) return true;
  showLoginPage();
  return false;
}

void HomeLongProxyViewModel::showLoginPage() {
  if (const auto ui = registry_.find<RequestUi>()) ui->showLoginPage();
}

// Just the value 1 marks a sub-account; a missing login or an absent is_child counts as a main
// account. Sub-accounts skip the balance and package loads, so staticInfo and staticIpAreaInfo
// keep what they held.
bool HomeLongProxyViewModel::isSubAccount() const {
  const auto stored = config_.getLoginModel();
  return stored && stored->is_child.value_or(0) == 1;
}

std::string HomeLongProxyViewModel::userName() const {
  const auto stored = config_.getLoginModel();
  return stored && stored->info ? stored->info->username : "";
}

// The value of "user" in the forms: the account name after brindleEncrypto, not the plain name.
// The plain name from userName() goes into the binding form for the engine.
std::string HomeLongProxyViewModel::userText() const { return CryptoUtils::brindleEncrypto(userName()); }

std::optional<std::string> HomeLongProxyViewModel::sessionId() const {
  const auto stored = config_.getLoginModel();
  return stored ? stored->session_id : std::nullopt;
}

int HomeLongProxyViewModel::staticIpTypeIndex() const { return search_.staticIpTypeIndex; }

// Callbacks are given in the order failure step, loading mark, success, finished. Without a
// registered RequestUi nothing is sent and none of them runs. The Request is made on first use and
// kept, so reply handlers can rely on request_ being set.
void HomeLongProxyViewModel::post(bool pcServer, const std::string& path, const FormData& form,
                                  Request::Callbacks callbacks) {
  if (!request_) {
    const auto ui = registry_.find<RequestUi>();
    if (!ui) return;
    request_ = std::make_unique<Request>(*ui);
  }
  request_->post(path, form, pcServer ? RequestApi::baseurlLogin() : RequestApi::baseurl(), std::move(callbacks));
}

// ---- loads ----

void HomeLongProxyViewModel::initialize() {
  // This block gets the used rows of all types, not just the chosen one, because a stored port may
  // relay an IP of another type.
  getStaticUsedListRequest([this](const UsedList& all) { home_.setLastPortsSession(all); });
  getStaticListRequest();
  getStaticCountryListRequest();
  getStaticBalanceRequest();
  getStaticIpInfoRequest(staticIpTypeIndex(), [this](const StaticIpAreaInfoModel& info) {
    // Fills an empty choice only, so a country already picked survives. With balances of 0, 2 and
    // 5 in list order, the second country is taken: the first positive balance wins, not the
    // largest. If none is positive, an empty country is passed on.
    if (search_.longCountryController().empty()) {
      std::string country;
      if (info.lists) {
        const auto& lists = *info.lists;
        const auto first = std::find_if(lists.begin(), lists.end(), [](const auto& c) { return c.balance > 0; });
        if (first != lists.end()) country = first->country;
      }
      search_.selectLongCountry(country);
    }
    setLongValidityBalance();
  });
}

void HomeLongProxyViewModel::getStaticListRequest() {
  if (!signedInOrLogin()) return;
  FormData form{{"user", userText()}};
  // A type of 0 or less and an empty country are left out of the form, so the service gets no
  // filter instead of a zero or an empty value.
  if (staticIpTypeIndex() > 0) form.push_back({"isp_type", std::to_string(staticIpTypeIndex())});
  if (!search_.longCountryController().empty()) form.push_back({"country", search_.longCountryController()});
  // From here on, an older load may neither fill the list nor lower the loading flag, which now
  // belongs to this load. If loads 7 and 8 overlap and the reply to 7 comes last, it finds 8
  // current and is dropped, and the rows of 8 stay.
  const auto id = staticListLoads_.next();
  staticList.set({});
  home_.isStaticListLoading.set(true);
  const std::string path = "/api/v4/static_list";
  Fail fail = [this, id](int, const std::string&) {
    if (staticListLoads_.isCurrent(id)) home_.isStaticListLoading.set(false);
  };
  auto success = [this, id, path, fail](const boost::json::value& payload) {
    // Parsing comes before the id check, so an unreadable reply is reported even when a newer load
    // has taken over. The failure step checks the id itself and leaves the newer load's flag
    // alone.
    auto rows = arrayModels<LineModel>(payload);
    if (!rows) return request_->reportParsingFailure(path, fail);
    if (!staticListLoads_.isCurrent(id)) return;
    home_.isStaticListLoading.set(false);
    staticList.set(withDisplayPing(std::move(*rows)));
    longProxyListSortViewModel.clearSort();
  };
  post(false, path, form, {fail, false, success, {}});
}

// Asks for all types at once: the form has no isp_type, and the chosen type is applied locally, so
// a search in the used list needs no request. successBlock does not run when the user is signed
// out, the request fails or the reply cannot be read.
void HomeLongProxyViewModel::getStaticUsedListRequest(UsedListBlock successBlock) {
  if (!signedInOrLogin()) return;
  const auto id = usedListLoads_.next();
  usedList.set({});
  home_.isStaticUsedListLoading.set(true);
  const std::string path = "/api/static_used";
  Fail fail = [this, id](int, const std::string&) {
    if (usedListLoads_.isCurrent(id)) home_.isStaticUsedListLoading.set(false);
  };
  auto success = [this, id, path, fail, successBlock](const boost::json::value& payload) {
    auto rows = arrayModels<UsedListModel>(payload);
    if (!rows) return request_->reportParsingFailure(path, fail);
    const UsedList all = withDisplayPing(std::move(*rows));
    // A newer load owns the shown list; the block still gets this reply, since what it
    // restores or frees does not depend on the chosen type.
    if (usedListLoads_.isCurrent(id)) storeUsedList(all);
    if (successBlock) successBlock(all);
  };
  post(false, path, FormData{{"user", userText()}}, {fail, false, success, {}});
}

// The order matters: usedRowsOfChosenType() reads allUsedList and the search text, so both are set
// before it is called. A reload therefore also clears what the user had typed in the search box.
void HomeLongProxyViewModel::storeUsedList(const UsedList& rows) {
  home_.isStaticUsedListLoading.set(false);
  allUsedList = rows;
  longUsedListSortViewModel.clearSort();
  usedSearchController.set("");
  usedList.set(usedRowsOfChosenType());
}

HomeLongProxyViewModel::UsedList HomeLongProxyViewModel::usedRowsOfChosenType() const {
  UsedList rows;
  const int type = staticIpTypeIndex();
  // With no type chosen the result is empty, while getStaticListRequest() in the same state merely
  // omits the filter.
  if (type <= 0) return rows;
  const std::string wanted = caseFolded(usedSearchController());
  // The box offers the country code too: a row names its country in full and carries the code.
  const auto holds = [&wanted](const std::string& text) { return holdsFolded(text, wanted); };
  // Type is tested first, then the search text against IP, country and code, where one match is
  // enough. Searching "us" with type 1 chosen keeps a type 1 row of "United States" through its
  // code "US", as the country name does not contain "us"; the same row with type 2 is dropped.
  for (const auto& row : allUsedList) {
    if (row.isp_type != type) continue;
    if (!wanted.empty() && !holds(row.ip) && !holds(row.country) && !holds(row.code)) continue;
    rows.push_back(row);
  }
  return rows;
}

void HomeLongProxyViewModel::getStaticCountryListRequest() {
  if (!signedInOrLogin()) return;
  const auto id = countryListLoads_.next();
  const std::string path = "/api/country_list";
  auto success = [this, id, path](const boost::json::value& payload) {
    auto rows = arrayModels<StaticCountryListModel>(payload);
    if (!rows) return request_->reportParsingFailure(path, ignoredFailure);
    if (!countryListLoads_.isCurrent(id)) return;
    // Put ahead of the service's rows, so a successful load never publishes an empty list, and a
    // row at index n of the reply sits at n + 1 here.
    rows->insert(rows->begin(), StaticCountryListModel{"ALL", "ALL", "ALL"});
    staticCountryList.set(std::move(*rows));
  };
  post(false, path, FormData{}, {ignoredFailure, false, success, {}});
}

void HomeLongProxyViewModel::getStaticBalanceRequest() {
  if (!signedInOrLogin() || isSubAccount()) return;
  const auto id = balanceLoads_.next();
  const std::string path = "/v3/user/static_balance";
  auto success = [this, id, path](const boost::json::value& payload) {
    auto model = objectModel<StaticInfoModel>(payload);
    if (!model) return request_->reportParsingFailure(path, ignoredFailure);
    if (balanceLoads_.isCurrent(id)) staticInfo.set(std::move(*model));
  };
  // Requests to this server identify the account by its session id, not by the encrypted user name
  // the other server takes.
  post(true, path, FormData{{"session-id", sessionId()}}, {ignoredFailure, false, success, {}});
}

void HomeLongProxyViewModel::getStaticIpInfoRequest(int ispType, AreaInfoBlock successBlock) {
  getStaticIpInfoRequest(ispType, false, std::move(successBlock));
}

void HomeLongProxyViewModel::getStaticIpInfoRequest(int ispType, bool isLoading, AreaInfoBlock successBlock) {
  if (!signedInOrLogin() || isSubAccount()) return;
  const auto id = areaInfoLoads_.next();
  const std::string path = "/v3/user/list_static_area";
  auto success = [this, id, path, successBlock](const boost::json::value& payload) {
    auto model = objectModel<StaticIpAreaInfoModel>(payload);
    if (!model) return request_->reportParsingFailure(path, ignoredFailure);
    // The packages of an older choice of type must not pick this type's country.
    if (!areaInfoLoads_.isCurrent(id)) return;
    staticIpAreaInfo.set(std::move(*model));
    // Runs after the packages are stored and before the balance is set: in initialize() the block
    // may pick the country, and the balance has to be looked up for that pick. An empty block is
    // allowed, as reloadPackages() passes one.
    if (successBlock) successBlock(staticIpAreaInfo());
    setLongValidityBalance();
  };
  post(true, path, FormData{{"session-id", sessionId()}, {"isp_type", std::to_string(ispType)}},
       {ignoredFailure, isLoading, success, {}});
}

// Uses the same path as the main static list but has its own counter and target, so the two loads
// do not cancel each other. It sends neither user nor type, needs no sign-in check, and leaves the
// previous changeIpList in place until a good reply arrives.
void HomeLongProxyViewModel::getChangeStaticListRequest(const std::string& country) {
  FormData form;
  if (!country.empty()) form.push_back({"country", country});
  const auto id = changeListLoads_.next();
  const std::string path = "/api/v4/static_list";
  auto success = [this, id, path](const boost::json::value& payload) {
    auto rows = arrayModels<LineModel>(payload);
    if (!rows) return request_->reportParsingFailure(path, ignoredFailure);
    if (changeListLoads_.isCurrent(id)) changeIpList.set(withDisplayPing(std::move(*rows)));
  };
  post(false, path, form, {ignoredFailure, true, success, {}});
}

// ---- packages and the used list ----

std::vector<StaticIpInfoListModel> HomeLongProxyViewModel::packagesOfChosenCountry() const {
  // The country must match exactly. Before the packages are loaded, or when the choice is empty or
  // unknown, the result is an empty list. It is a copy, so a later reload does not change what a
  // caller holds.
  const auto& lists = staticIpAreaInfo().lists;
  if (!lists) return {};
  const auto country = std::find_if(lists->begin(), lists->end(), [this](const StaticIpInfoModel& c) {
    return c.country == search_.longCountryController();
  });
  return country == lists->end() ? std::vector<StaticIpInfoListModel>{} : country->pak_list;
}

void HomeLongProxyViewModel::setLongValidityBalance() {
  const auto packages = packagesOfChosenCountry();
  // Matched by package name within the chosen country: if "30 Days" has a balance of 3 there, 3 is
  // shown, and a name that country does not offer gives 0.
  const auto chosen = std::find_if(packages.begin(), packages.end(), [this](const StaticIpInfoListModel& p) {
    return p.pak_name == search_.longValidityController();
  });
  search_.longValidityBalance.set(chosen == packages.end() ? 0 : static_cast<int>(chosen->balance));
}

std::vector<StaticIpInfoListModel> HomeLongProxyViewModel::getValidityModels() {
  auto packages = packagesOfChosenCountry();
  // The call publishes as well as returns, so it is more than a getter: users of validityModels
  // see the new packages too.
  validityModels.set(packages);
  return packages;
}

void HomeLongProxyViewModel::userSetStaticRequest(std::int64_t packageId) {
  if (!signedInOrLogin()) return;
  // Whatever the service answers, the packages and balances are read again.
  auto done = [this](const boost::json::value&) { reloadPackages(); };
  post(true, "/v2/user/set_static", FormData{{"user_static_id", std::to_string(packageId)}}, {{}, true, {}, done});
}

void HomeLongProxyViewModel::delStaticUsedRequest(std::int64_t id) {
  if (!signedInOrLogin()) return;
  // The IP is looked up before the request because a reload may have replaced allUsedList by the
  // time the answer comes. An id that is not in the list leaves the IP empty, and the request is
  // still sent.
  const auto row = std::find_if(allUsedList.begin(), allUsedList.end(), [id](const UsedListModel& r) { return r.id == id; });
  const std::string ip = row == allUsedList.end() ? std::string() : row->ip;
  // A port left relaying an IP the account no longer holds would only fail its connections.
  auto success = [this, ip](const boost::json::value&) {
    if (const auto port = boundPort(home_.portForwardList(), ip)) home_.freePort(*port);
    getStaticUsedListRequest();
  };
  post(false, "/api/del_static_used", FormData{{"id", std::to_string(id)}, {"user", userText()}},
       {ignoredFailure, true, success, {}});
}

void HomeLongProxyViewModel::setAccountRequest(const std::string& account, std::int64_t id,
                                               const std::string& password, const std::string& remark,
                                               std::function<void()> edited) {
  if (!signedInOrLogin()) return;
  auto success = [this, edited = std::move(edited)](const boost::json::value&) {
    getStaticUsedListRequest();
    // The Chinese text, "edited successfully", is a translation key that toast() looks up. The
    // reload has already been started when edited() runs, but its rows have not arrived yet.
    toast(ToastKind::success, "编辑成功");
    if (edited) edited();
  };
  // The service takes these two in plain text, unlike the credentials it hands out.
  post(false, "/api/set_account",
       FormData{{"id", std::to_string(id)}, {"account", account}, {"password", password}, {"remark", remark}},
       {ignoredFailure, false, success, {}});
}

void HomeLongProxyViewModel::staticChangeRequest(const std::string& usedId, const std::string& sn,
                                                 const std::string& type, Request::Fail fail, Payload success) {
  // When the user is signed out or the home controller has no request object, neither callback
  // runs, so a caller must not wait for one. staticRenewRequest() keeps the same rule.
  if (!config_.getIsLogin()) return showLoginPage();
  if (home_.request) home_.request->staticChangeRequest(userText(), usedId, sn, type, std::move(fail), std::move(success));
}

void HomeLongProxyViewModel::showChangeStaticIPAlert(const std::string& usedId, const std::string& country,
                                                     const std::string& type, const std::string& ip) {
  if (const auto dialogs = registry_.find<HomeAlerts>()) dialogs->showChangeStaticIPAlert({usedId, country, type, ip});
}

// Two independent loads: the first renews the packages per country and the balance of the chosen
// validity, the second the account totals in staticInfo. Their replies may arrive in either order,
// so the two can briefly disagree.
void HomeLongProxyViewModel::reloadPackages() {
  getStaticIpInfoRequest(staticIpTypeIndex(), {});
  getStaticBalanceRequest();
}

void HomeLongProxyViewModel::staticRenewRequest(const std::string& id, const std::string& staticId,
                                                std::function<void(const boost::json::value&)> success,
                                                Request::Fail fail) {
  if (!config_.getIsLogin()) return showLoginPage();
  if (home_.request) home_.request->staticRenewRequest(userText(), id, staticId, std::move(success), std::move(fail));
}

void HomeLongProxyViewModel::searchUsedList() { usedList.set(usedRowsOfChosenType()); }

// Shows the used rows of all types, whereas searchUsedList() with an empty text shows those of the
// chosen type.
void HomeLongProxyViewModel::recallUsedList() {
  usedSearchController.set("");
  usedList.set(allUsedList);
}

void HomeLongProxyViewModel::republishUsedList() {
  // An update that changes no row, made to notify those watching the list: after a binding it is
  // the port-forward record that has changed, not the rows.
  usedList.update([](std::vector<UsedListModel>&) {});
}

// ---- the renewal dialog ----

void HomeLongProxyViewModel::showRenewStaticIPDetailsAlert(const std::string& ip, const std::string& id,
                                                           std::int64_t expired, const std::string& country) {
  const auto packages = renewPackages(country);
  // The index may remain from a country with more packages. An index of 3 with two packages
  // becomes 1, the last one. With no packages it is left alone, and renewPackage() then returns
  // nothing.
  if (!packages.empty() && renewIndex() >= static_cast<int>(packages.size())) {
    renewIndex.set(static_cast<int>(packages.size()) - 1);
  }
  if (const auto dialogs = registry_.find<HomeAlerts>()) {
    dialogs->showRenewStaticIPDetailsAlert(StaticRenewalTarget{ip, id, expired, country});
  }
}

std::optional<StaticIpInfoModel> HomeLongProxyViewModel::renewCountry(const std::string& country) const {
  const auto& lists = staticIpAreaInfo().lists;
  if (!lists) return std::nullopt;
  const auto entry = std::find_if(lists->begin(), lists->end(), [&](const auto& c) { return c.country == country; });
  if (entry == lists->end()) return std::nullopt;
  return *entry;
}

std::vector<StaticIpInfoListModel> HomeLongProxyViewModel::renewPackages(const std::string& country) const {
  const auto entry = renewCountry(country);
  return entry ? entry->pak_list : std::vector<StaticIpInfoListModel>{};
}

std::optional<StaticIpInfoListModel> HomeLongProxyViewModel::renewPackage(const std::string& country) const {
  const auto packages = renewPackages(country);
  const int index = renewIndex();
  // Checked on each call because a reload can shorten the package list after the index was chosen.
  if (index < 0 || index >= static_cast<int>(packages.size())) return std::nullopt;
  return packages[static_cast<std::size_t>(index)];
}

bool HomeLongProxyViewModel::canRenew(const std::string& country) const {
  const auto package = renewPackage(country);
  return package && package->balance >= 1;
}

std::optional<std::int64_t> HomeLongProxyViewModel::renewedExpiryOf(const StaticRenewalTarget& target) const {
  // The balance plays no part here: a package with 0 left still gets a date, although
  // renewOrRecharge() would then open the payment page.
  const auto package = renewPackage(target.country);
  if (!package) return std::nullopt;
  return renewedExpiry(target.expired, home_.now(), package->expire_day);
}

void HomeLongProxyViewModel::renewOrRecharge(const StaticRenewalTarget& target, std::function<void()> renewed) {
  if (!canRenew(target.country)) return home_.jumpBrowser(home_.payUrl(true));
  // Has a value here, because canRenew() has just found the same package with a balance of at
  // least 1; the dereference below depends on that check.
  const auto package = renewPackage(target.country);
  auto success = [this, renewed = std::move(renewed)](const boost::json::value&) {
    toast(ToastKind::success, "Renewal successful");
    if (renewed) renewed();
    getStaticUsedListRequest();
    // The renewal spent one IP of the package: the cards and the strip show what is left.
    reloadPackages();
  };
  // A failure callback, so that the service's reason is shown and the dialog stays as it was.
  staticRenewRequest(target.id, std::to_string(package->id), std::move(success), ignoredFailure);
}

// ---- the package details overlay ----

void HomeLongProxyViewModel::useStaticPackage(const StaticInfoListModel& package) {
  const int type = static_cast<int>(package.isp_type);
  const std::string typeKey = HomeSearchViewModel::staticIpTypeKey(type);
  // Must come before the loads below, since the static list request reads its country and type
  // from the search view model.
  search_.pointAtStaticPackage(package.country, package.pak_name, type, typeKey.empty() ? "" : translated(typeKey));
  isShowStaticDetails.set(false);
  getStaticIpInfoRequest(type, [](const StaticIpAreaInfoModel&) {});
  // Gives a figure at once from the totals already loaded, or 0 if there is no match; a later
  // package reply sets it again. Country, package and type must all match: if one package has 4
  // left as type 1 and 9 as type 2, choosing type 1 shows 4.
  std::int64_t balance = 0;
  if (const auto& lists = staticInfo().lists) {
    const auto same = std::find_if(lists->begin(), lists->end(), [&](const StaticInfoListModel& p) {
      return p.country == package.country && p.pak_id == package.pak_id && p.isp_type == package.isp_type;
    });
    if (same != lists->end()) balance = same->balance;
  }
  search_.longValidityBalance.set(static_cast<int>(balance));
  // Without this the account's earlier choice stays active, and a take from the list shown
  // would spend another package than the one on screen.
  userSetStaticRequest(package.static_id);
  getStaticListRequest();
  if (longLeftNavigationViewModel.currentItem == 2) longLeftNavigationViewModel.leftNavigationClick(1);
}

// ---- messages and logs ----

std::string HomeLongProxyViewModel::translated(const std::string& key) const {
  const auto translations = registry_.find<TranslationMgr>();
  // Without a translation manager the key itself is shown, so keys should be readable text.
  return translations ? translations->tr(key) : key;
}

void HomeLongProxyViewModel::toast(ToastKind kind, const std::string& key) {
  const auto toaster = registry_.find<Toaster>();
  if (!toaster) return;
  toaster->showToast(kind, QString::fromStdString(translated(key)));
}

// Calls come in pairs: bind() shows the mark, and either the refused take or the engine's answer
// dismisses it. A new way out between the two must dismiss it as well.
void HomeLongProxyViewModel::showLoading(bool shown) {
  const auto toaster = registry_.find<Toaster>();
  if (!toaster) return;
  if (shown) toaster->showLoading();
  else toaster->dismissLoading();
}

void HomeLongProxyViewModel::logError(const std::string& reason, const FormData& form) {
  if (home_.request) {
    // Binding forms are built with the user name and session id, so the form passes through
    // reportableForm() before it is encoded for the log.
    home_.request->logErrorRequest(reason, QString::fromUtf8(encodeJsonForm(reportableForm(form))).toStdString());
  }
}

void HomeLongProxyViewModel::logOperate(const std::string& operate) {
  if (home_.request) home_.request->logOperateRequest(operate);
}

}  // namespace app
