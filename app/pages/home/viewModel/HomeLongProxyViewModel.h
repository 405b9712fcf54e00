#pragma once
// The state and the service requests of the "Long-term Proxy" mode (exclusive long-term static
// IPs, bought as packages per country): the static list, the used list with its type filter
// and search, the static countries, balances and packages, the change candidates, and the
// binding of a static IP to a local port through the engine. The home controller creates it
// and holds it for the whole run; everything runs on the GUI thread.
#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ObjectRegistry.h"
#include "common/Observable.h"
#include "common/RequestGeneration.h"
#include "common/Toaster.h"
#include "http/Request.h"
#include "pages/home/controller/EngineApiClient.h"
#include "pages/home/controller/HomeAlerts.h"
#include "pages/home/controller/EngineReply.h"
#include "pages/home/controller/StaticPagesHooks.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/PortForwardModel.h"
#include "pages/home/model/StaticModels.h"
#include "pages/home/model/UsedListModel.h"
#include "pages/home/viewModel/LongLeftNavigationViewModel.h"
#include "pages/home/viewModel/LongProxyListSortViewModel.h"
#include "pages/home/viewModel/LongUsedListSortViewModel.h"
#include "pages/home/viewModel/StaticPortBindingForm.h"
#include "pages/login/model/LoginModel.h"

namespace app {

class Config;
class HomePageController;
class HomeSearchViewModel;

class HomeLongProxyViewModel : public StaticPagesHooks {
 public:
  using UsedListBlock = std::function<void(const UsedList&)>;
  using AreaInfoBlock = std::function<void(const StaticIpAreaInfoModel&)>;
  using TakeSuccess = std::function<void(const UsedListModel&)>;
  using Payload = std::function<void(const boost::json::value&)>;

  // Binding sources of setPortSession, and the take's use_type: 1 an IP of the static list,
  // 2 an IP of the used list.
  static constexpr int kFromStaticList = 1;
  static constexpr int kFromUsedList = 2;

  struct PortSessionOptions {
    bool isAutoSetPort = false;  // a restore: no take, no overlay, no toasts but the error one
    bool isLoading = false;
    std::optional<LineModel> lineModel{};
    std::optional<UsedListModel> usedListModel{};
    std::function<void(bool bound)> done{};  // after the engine's reply (or the refused take)
  };

  HomeLongProxyViewModel(HomePageController& home, HomeSearchViewModel& search, Config& config,
                         ObjectRegistry& registry);
  ~HomeLongProxyViewModel() override;

  // ---- loads ----
  // The five loads of a signed-in session; the used list's arrival restores the stored
  // bindings.
  void initialize();
  void getStaticListRequest() override;
  // successBlock gets every used IP of the reply, also when a newer load replaced the list.
  void getStaticUsedListRequest(UsedListBlock successBlock = {}) override;
  void getStaticCountryListRequest();
  void getStaticBalanceRequest();
  void getStaticIpInfoRequest(int ispType, AreaInfoBlock successBlock) override;
  void getStaticIpInfoRequest(int ispType, bool isLoading, AreaInfoBlock successBlock);
  // The packages per country of the chosen type and the balances of every package.
  void reloadPackages();
  void getChangeStaticListRequest(const std::string& country);

  // ---- packages and the used list ----
  void setLongValidityBalance() override;
  std::vector<StaticIpInfoListModel> getValidityModels() override;
  void userSetStaticRequest(std::int64_t packageId) override;
  // Deletes the used IP at the service; once it is gone, the local port that relayed it is
  // freed in the engine and the used list reloads.
  void delStaticUsedRequest(std::int64_t id);
  // fail, when given, also makes the failure's toast show.
  void staticRenewRequest(const std::string& id, const std::string& staticId,
                          std::function<void(const boost::json::value&)> success, Request::Fail fail = {});
  // New direct-connection credentials and remark of a used IP; once the service took them the
  // used list reloads, "编辑成功" shows and edited runs. A refusal is the wrapper's toast.
  void setAccountRequest(const std::string& account, std::int64_t id, const std::string& password,
                         const std::string& remark, std::function<void()> edited = {});
  // Exchanges the used IP for the candidate of serial number sn (as the candidate list gave it);
  // type "offline" or "online". fail gets a refusal or a transport failure, after its toast.
  void staticChangeRequest(const std::string& usedId, const std::string& sn, const std::string& type,
                           Request::Fail fail, Payload success);
  // The candidate list of the change of a used IP (its id as decimal text, its country, the
  // change type and its IP).
  void showChangeStaticIPAlert(const std::string& usedId, const std::string& country, const std::string& type,
                               const std::string& ip);
  void searchUsedList();
  // Every used IP of the last load, of every type, with the search text emptied.
  void recallUsedList();
  // The used list told to its watchers again, so its rows redraw with their current ports.
  void republishUsedList();
  void showLoginPage();

  // ---- the renewal dialog ----
  // Opens the renewal dialog of a used IP. A card chosen beyond the packages of its country
  // becomes the last one, so a user with IPs left is not sent to the payment page.
  void showRenewStaticIPDetailsAlert(const std::string& ip, const std::string& id, std::int64_t expired,
                                     const std::string& country);
  // The country's entry of staticIpAreaInfo, nullopt when there is none.
  std::optional<StaticIpInfoModel> renewCountry(const std::string& country) const;
  std::vector<StaticIpInfoListModel> renewPackages(const std::string& country) const;
  // The package of the chosen card; nullopt when renewIndex is not one of the country's.
  std::optional<StaticIpInfoListModel> renewPackage(const std::string& country) const;
  // The chosen package has an IP left to spend.
  bool canRenew(const std::string& country) const;
  // What the chosen package would make the IP's expiry, on the home controller's clock.
  std::optional<std::int64_t> renewedExpiryOf(const StaticRenewalTarget& target) const;
  // The dialog's main button: the renewal from the chosen package, else the static payment
  // page. renewed runs once the service has renewed; a refusal is toasted and changes nothing.
  void renewOrRecharge(const StaticRenewalTarget& target, std::function<void()> renewed);

  // ---- the package details overlay ----
  // "Use" of a package: the static list of its type, country and package, with the package
  // made the account's active one, so that a take spends the package on screen; the overlay
  // closes and the proxy list's tab shows.
  void useStaticPackage(const StaticInfoListModel& package);

  // ---- binding ----
  // Takes the IP at the service; success gets the taken IP.
  void putStaticRequest(int ispType, const std::string& ip, int useType, bool isLoading = false,
                        TakeSuccess success = {});
  // Takes the IP (unless a restore), binds it to the port in the engine and records the
  // binding as type 4 (source 1) or 5 (source 2).
  void setPortSession(const std::string& port, int source, PortSessionOptions options);
  // Binds stored type-4 and type-5 records again, all at once; the static lists reload once
  // after the last reply when a static-list IP was bound.
  void restoreBindings(const std::vector<PortForwardModel>& records);

  // ---- fields, in the order the views know them ----
  Observable<std::vector<LineModel>> staticList;
  Observable<std::vector<UsedListModel>> usedList;
  std::vector<UsedListModel> allUsedList;
  Observable<std::vector<StaticCountryListModel>> staticCountryList;
  Observable<StaticIpAreaInfoModel> staticIpAreaInfo;
  Observable<StaticInfoModel> staticInfo;
  Observable<std::vector<StaticIpInfoListModel>> validityModels;
  Observable<std::vector<LineModel>> changeIpList;
  Observable<bool> isShowStaticDetails{false};
  Observable<int> renewIndex{0};
  LongLeftNavigationViewModel longLeftNavigationViewModel;
  LongProxyListSortViewModel longProxyListSortViewModel;
  LongUsedListSortViewModel longUsedListSortViewModel;
  Observable<std::string> usedSearchController;

 private:
  struct TakeOutcome {
    bool accepted = false;  // the service answered code 0
    std::optional<UsedListModel> taken;
  };
  using TakeDone = std::function<void(const TakeOutcome&)>;
  using Fail = Request::Fail;

  // Signed out: the login dialog instead, and false.
  bool signedInOrLogin();
  bool isSubAccount() const;
  std::string userText() const;
  std::string userName() const;
  std::optional<std::string> sessionId() const;
  int staticIpTypeIndex() const;

  void post(bool pcServer, const std::string& path, const FormData& form, Request::Callbacks callbacks);
  void storeUsedList(const UsedList& rows);
  std::vector<StaticIpInfoListModel> packagesOfChosenCountry() const;
  UsedList usedRowsOfChosenType() const;

  void take(int ispType, const std::string& ip, int useType, bool isLoading, TakeDone done);
  void bind(const std::string& port, int source, PortSessionOptions options, bool reloadWhenBound);
  void sendToEngine(const std::string& port, int source, std::shared_ptr<StaticPortBindingForm> binding,
                    std::shared_ptr<PortSessionOptions> options, bool reloadWhenBound);
  // True for code 0; every other outcome is toasted and logged as the options ask.
  // answered: a reply arrived, though it may not read as the engine's answer.
  bool onEngineReply(const StaticPortBindingForm& binding, const PortSessionOptions& options,
                     const std::optional<EngineReply>& reply, bool answered, const NetError& error);
  void recordBinding(const std::string& port, int source, const StaticPortBindingForm& binding,
                     const PortSessionOptions& options);
  // The lists and balances a take from the static list changes at the service.
  void reloadAfterStaticTake();
  void toast(ToastKind kind, const std::string& key);
  std::string translated(const std::string& key) const;
  void showLoading(bool shown);
  void logError(const std::string& reason, const FormData& form);
  void logOperate(const std::string& operate);

  HomePageController& home_;
  HomeSearchViewModel& search_;
  Config& config_;
  ObjectRegistry& registry_;
  std::unique_ptr<Request> request_;
  EngineApiClient engine_;
  RequestGeneration staticListLoads_, usedListLoads_, countryListLoads_, balanceLoads_, areaInfoLoads_,
      changeListLoads_;
};

}  // namespace app
