#pragma once
// The application's calls to the service's PC API server and resource API server: each builds
// its form (keys in sending order), posts it to the server's base address as it stands when
// sent, and turns the payload into models for the caller's callback.
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonResult.h"
#include "http/Request.h"
#include "http/RequestApi.h"
#include "http/RepositoryHooks.h"
#include "pages/home/model/ConfigModels.h"
#include "pages/home/model/FavoriteListModel.h"
#include "pages/home/model/LineModel.h"
#include "pages/home/model/SettingLanguageModel.h"
#include "pages/home/model/TodayListModel.h"
#include "pages/login/model/LoginModel.h"

namespace app {

class Config;

struct LineListQuery {
  std::string user;  // brindle text of the user name
  std::string pwd;   // the stored proxy password (brindle text)
  std::string city;
  std::string country;
  std::string endIp;
  std::string isp;
  std::int64_t num = 0;
  std::string startIp;
  std::string state;
  std::optional<std::string> postal;  // absent: sent as the bare key
};

struct TodayListPut {
  std::string username, sn, server, bindPort, bindTime, ip, code, state, city, area;
};

class RequestRepository {
 public:
  using Fail = Request::Fail;
  using Done = std::function<void()>;
  template <class T>
  using Give = std::function<void(const T&)>;
  using Payload = Give<boost::json::value>;

  RequestRepository(RequestUi& ui, RepositoryHooks& hooks, Config& config);

  // PC API server.
  void login(const std::string& email, const std::string& password, RepositoryHooks::LoginCallback callback);
  void userRegister(const std::string& email, const std::string& password, const std::string& rePassword,
                    const std::string& inviterCode, RepositoryHooks::LoginCallback callback);
  void userForget(const std::string& email, const std::string& code, const std::string& password,
                  const std::string& rePassword, RepositoryHooks::LoginCallback callback);
  void userSendCode(const std::string& email, Done callback);
  void emailAuthSendCode(const std::string& sessionId, Fail fail, Done success);
  void emailAuthLogin(const std::string& code, const std::string& session, Fail fail, Done success);
  void googleAuthLogin(const std::string& code, const std::string& session, Fail fail, Done success);
  void logout();
  void logOperateRequest(const std::string& operate, const std::optional<std::string>& param = std::nullopt);
  void logErrorRequest(const std::string& reason, const std::string& param);
  void logInstallRequest(Done callback);
  // finished runs after the reply or the failure, whichever comes.
  void feedbackRequest(const std::string& cate, const std::string& content, const std::string& email, Done callback,
                       Done finished = {});
  void logExtract(const std::string& checktype, const std::string& result, const std::string& domaintype,
                  const std::string& domainurl);
  void exchangeCdkRequest(const std::string& cdkey, Give<boost::json::object> callback);
  void checkUpdateRequest(Give<std::optional<UpdateModel>> callback);
  // done (the awaited value): ip_num, or 0 when the call failed.
  void getIpsNumberRequest(bool isLoading, Give<std::int64_t> callback, Give<std::int64_t> done = {});
  void checkIpRequest(Fail fail, bool isLoading, Give<std::string> success);
  void configRequest(Give<ConfigModel> callback);
  void bannerRequest(Give<std::vector<BannerModel>> callback);
  void supportLanguageRequest(Give<std::vector<SettingLanguageModel>> callback);
  void popupRequest(Give<std::optional<PopupModel>> callback);

  // Resource API server. firstBatch empties the shown list; a next batch appends.
  void getLineListRequest(const LineListQuery& query, Give<std::vector<LineModel>> callback, bool firstBatch = true,
                          Give<JsonResult<std::vector<LineModel>>> done = {});
  // done runs when the first attempt has finished.
  void getTodayListRequest(const std::string& username, Fail fail, Give<std::vector<TodayListModel>> success,
                           Done done = {});
  // The same list for a look of the controller's own: the shown today list stays as it is.
  void lookUpTodayList(const std::string& username, Give<std::vector<TodayListModel>> success);
  void putTodayListRequest(const TodayListPut& entry, Payload callback);
  void deleteTodayListIpsRequest(const std::string& username, const std::string& ip, Payload callback);
  void getCollectListRequest(const std::string& username, Give<std::vector<FavoriteListModel>> callback);
  void collectRequest(const std::string& username, std::int64_t collect, const std::string& ip, Payload callback);
  // fail, when given, also makes the failure's toast show.
  void addCollectRemarkRequest(const std::string& username, const std::string& ip, const std::string& remark,
                               Payload callback, Fail fail = {});
  // fail, when given, also makes the failure's toast show.
  void staticRenewRequest(const std::string& user, const std::string& id, const std::string& staticId,
                          Payload callback, Fail fail = {});
  void staticChangeRequest(const std::string& user, const std::string& usedId, const std::string& sn,
                           const std::string& type, Fail fail, Payload success);

 private:
  void post(ServiceServer server, const std::string& path, const std::optional<FormData>& form,
            Request::Callbacks callbacks);
  struct SwitchingFail {
    // Transport failures and failure codes: own, then the server moves to its second host and
    // the call repeats once; a call that failed on the second host stays failed.
    Fail reply;
    // A code-0 payload of the wrong shape: own only. The host answered; another host would
    // not make the service's data any different.
    Fail shape;
  };
  SwitchingFail switching(ServiceServer server, Fail own, std::function<void()> repeat);
  // shown: the call drives the shown today list's loading flag.
  void todayList(const std::string& username, Fail fail, Give<std::vector<TodayListModel>> success, Done done,
                 bool shown);
  void onLoginPayload(const boost::json::value& payload, const RepositoryHooks::LoginCallback& callback,
                      const Fail& fail);
  void onSignedIn(const LoginModel& model, const RepositoryHooks::LoginCallback& callback);
  void resetSignedIn();
  Fail signInFailure();
  Fail logOnTimeout(const char* token);

  Request request_;
  RepositoryHooks& hooks_;
  Config& config_;
};

}  // namespace app
