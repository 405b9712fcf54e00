/*
 * Turns the application's operations into service calls: an operation supplies server, path and
 * form, and wraps the caller's callbacks into the steps that Request runs. Success steps read the
 * payload into models first and send one of the wrong shape to the failure step. Operations that
 * may move to the second host take their failure steps from switching(), which repeats the call
 * after the switch. Loading flags, table clearing and dialogs go through hooks_, while config_
 * keeps the saved sign-in.
 */
#include "http/RequestRepository.h"

#include "http/NetError.h"
#include "http/PayloadModels.h"
#include "utils/store/Config.h"

namespace app {
namespace {

constexpr auto kPc = ServiceServer::pc;
constexpr auto kResource = ServiceServer::resource;

// The success step of a reply read as a list of M; a payload of another shape goes to fail.
template <class M>
Request::Success listStep(Request& request, std::string path, Request::Fail fail, std::function<void()> before,
                          std::function<void(const std::vector<M>&)> give) {
  // The step holds request by reference, so request must outlive it. path and fail are kept for
  // the parsing failure.
  return [&request, path = std::move(path), fail = std::move(fail), before = std::move(before),
          give = std::move(give)](const boost::json::value& payload) {
    auto models = arrayModels<M>(payload);
    // The failure step clears what before would have cleared.
    if (!models) return request.reportParsingFailure(path, fail);
    // Runs ahead of give, so a loading flag is already off when the caller receives the list.
    if (before) before();
    if (give) give(*models);
  };
}

// The counterpart of listStep() for a single object. If the payload is no object or M cannot read
// it, give is not called and the failure step and toast follow instead.
template <class M>
Request::Success objectStep(Request& request, std::string path, Request::Fail fail,
                            std::function<void(const M&)> give) {
  return [&request, path = std::move(path), fail = std::move(fail), give = std::move(give)](
             const boost::json::value& payload) {
    auto model = objectModel<M>(payload);
    if (!model) return request.reportParsingFailure(path, fail);
    if (give) give(*model);
  };
}

// Ignores the payload, so a null one from an empty success still counts as done.
Request::Success doneStep(std::function<void()> done) {
  return [done = std::move(done)](const boost::json::value&) {
    if (done) done();
  };
}

// Passes the payload on unchecked; the receiver has to expect null, which is what an empty success
// delivers.
Request::Success payloadStep(std::function<void(const boost::json::value&)> give) {
  return [give = std::move(give)](const boost::json::value& payload) {
    if (give) give(payload);
  };
}

Request::Callbacks callbacks(Request::Fail fail, bool isLoading, Request::Success success, Request::Done done = {}) {
  // Filled by position, so the order here must match the fields of Request::Callbacks.
  return {std::move(fail), isLoading, std::move(success), std::move(done)};
}

// Does nothing, but its presence matters: failWith() toasts only when a failure step exists.
// Passing {} instead keeps a failure out of the user's sight.
void nothing(int, const std::string&) {}

std::optional<std::int64_t> ipNumOf(const boost::json::value& payload) {
  const auto* object = payload.if_object();
  if (!object) return std::nullopt;
  const auto* number = object->if_contains("ip_num");
  // Only a JSON integer counts: {"ip_num":12} gives 12, while {"ip_num":"12"} gives nullopt.
  if (!number || !number->is_int64()) return std::nullopt;
  return number->as_int64();
}

}  // namespace

RequestRepository::RequestRepository(RequestUi& ui, RepositoryHooks& hooks, Config& config)
    : request_(ui), hooks_(hooks), config_(config) {}

void RequestRepository::post(ServiceServer server, const std::string& path, const std::optional<FormData>& form,
                             Request::Callbacks callbacks) {
  // The base address is looked up at sending time, which is how a repeat after a switch reaches
  // the second host.
  request_.post(path, form, RequestApi::baseUrlOf(server), std::move(callbacks));
}

// Gives two failure steps. reply is for the failures Request finds itself, from a timeout to an
// error code in the envelope, and may switch and repeat. shape is for a payload the success step
// cannot read; it runs the caller's step but neither switches nor repeats, since a host did
// answer.
RequestRepository::SwitchingFail RequestRepository::switching(ServiceServer server, Fail own,
                                                              std::function<void()> repeat) {
  // A failure step that is present, so the envelope toasts the failure either way.
  Fail shape = own ? own : Fail(nothing);
  Fail reply = [server, own = std::move(own), repeat = std::move(repeat)](int code, const std::string& message) {
    // The caller's step comes before the repeat. For the line list it turns loading off and the
    // repeat turns it on again; in the other order the flag would be off while the repeat is still
    // running.
    if (own) own(code, message);
    // The first failure on a server sets its flag and repeats the call. If the repeat fails too,
    // switchHost() returns false and the chain ends.
    if (RequestApi::switchHost(server)) repeat();
  };
  return {std::move(reply), std::move(shape)};
}

RequestRepository::Fail RequestRepository::signInFailure() {
  return [this](int code, const std::string&) {
    // The log call has a failure step that does nothing, so its own failure does not start another
    // log call.
    logOperateRequest(code == NetError::kTimedOut ? "login_timeout" : "login_failed");
  };
}

// The lambda keeps the bare pointer, so token must outlive the call, as a string literal does.
RequestRepository::Fail RequestRepository::logOnTimeout(const char* token) {
  return [this, token](int code, const std::string&) {
    if (code == NetError::kTimedOut) logOperateRequest(token);
  };
}

// Clears the saved flag, the saved model and the controller's state together, so that none of them
// still shows a signed-in account.
void RequestRepository::resetSignedIn() {
  config_.saveIsLogin(false);
  config_.saveLoginModel(std::nullopt);
  hooks_.resetSignedInState();
}

// The common end of a registration and of a login that needs no further code. The caller gets the
// model before the log call and the reminder.
void RequestRepository::onSignedIn(const LoginModel& model, const RepositoryHooks::LoginCallback& callback) {
  if (callback) callback(model);
  logOperateRequest("login_ok");
  if (!config_.getNoRemindGoogleAuthenticator()) hooks_.showGoogleAuthenticatorReminderAlert();
}

void RequestRepository::onLoginPayload(const boost::json::value& payload,
                                       const RepositoryHooks::LoginCallback& callback, const Fail& fail) {
  auto model = objectModel<LoginModel>(payload);
  // Checked before closeDialog(), so the login dialog stays open when the payload cannot be read.
  if (!model) return request_.reportParsingFailure("/v3/user/login", fail);
  hooks_.closeDialog();
  // A model without account info gives an empty address to the pages below.
  const std::string email = model->info ? model->info->email : "";
  const auto& auth = model->auth_info;
  if (auth && auth->is_open == 1 && auth->cate == "google_auth") {
    // A code is still due, so the sign-in state is cleared and the callback is handed to the page
    // instead of being run here. The model goes along for the page to use.
    resetSignedIn();
    return hooks_.showGoogleAuthenticatorPage(email, *model, callback);
  }
  if (auth && auth->is_open == 1 && auth->cate == "email") {
    resetSignedIn();
    return hooks_.showMailboxAuthenticatorPage(email, *model, callback);
  }
  // Reached when is_open is not 1, when auth_info is absent, or when cate is neither of the two
  // kinds above.
  onSignedIn(*model, callback);
}

void RequestRepository::login(const std::string& email, const std::string& password,
                              RepositoryHooks::LoginCallback callback) {
  Fail fail = signInFailure();
  // The same failure step serves a refused login and an unreadable payload, so both are logged as
  // "login_failed"; only a timeout gets the other token.
  auto success = [this, callback, fail](const boost::json::value& payload) { onLoginPayload(payload, callback, fail); };
  post(kPc, "/v3/user/login", FormData{{"email", email}, {"password", password}}, callbacks(fail, true, success));
}

void RequestRepository::userRegister(const std::string& email, const std::string& password,
                                     const std::string& rePassword, const std::string& inviterCode,
                                     RepositoryHooks::LoginCallback callback) {
  const std::string path = "/v2/user/register";
  Fail fail = signInFailure();
  // Unlike login(), this goes straight to onSignedIn(): auth_info is not looked at and no dialog
  // is closed.
  auto success = objectStep<LoginModel>(request_, path, fail,
                                        [this, callback](const LoginModel& model) { onSignedIn(model, callback); });
  post(kPc, path,
       FormData{{"email", email}, {"password", password}, {"re_password", rePassword}, {"inviter_code", inviterCode}},
       callbacks(fail, true, success));
}

void RequestRepository::userForget(const std::string& email, const std::string& code, const std::string& password,
                                   const std::string& rePassword, RepositoryHooks::LoginCallback callback) {
  const std::string path = "/v2/user/forget";
  Fail fail = signInFailure();
  // Does the callback and the log call itself rather than through onSignedIn(), which would also
  // bring up the authenticator reminder.
  auto success = objectStep<LoginModel>(request_, path, fail, [this, callback](const LoginModel& model) {
    if (callback) callback(model);
    logOperateRequest("login_ok");
  });
  post(kPc, path, FormData{{"email", email}, {"password", password}, {"re_password", rePassword}, {"code", code}},
       callbacks(fail, true, success));
}

void RequestRepository::userSendCode(const std::string& email, Done callback) {
  // The caller is told of success only; a failure is left to the toast.
  post(kPc, "/v2/user/send_code", FormData{{"email", email}, {"type", "find"}},
       callbacks(nothing, true, doneStep(std::move(callback))));
}

void RequestRepository::emailAuthSendCode(const std::string& sessionId, Fail fail, Done success) {
  // The form key is session_id here, but session in the two calls that submit the code.
  post(kPc, "/v2/user/send_check", FormData{{"session_id", sessionId}},
       callbacks(std::move(fail), true, doneStep(std::move(success))));
}

void RequestRepository::emailAuthLogin(const std::string& code, const std::string& session, Fail fail, Done success) {
  // A failure reaches the caller's step and is toasted if fail is set; with an empty fail it is
  // only logged.
  post(kPc, "/v2/user/auth_email", FormData{{"code", code}, {"session", session}},
       callbacks(std::move(fail), true, doneStep(std::move(success))));
}

void RequestRepository::googleAuthLogin(const std::string& code, const std::string& session, Fail fail, Done success) {
  post(kPc, "/v2/user/auth_login", FormData{{"code", code}, {"session", session}},
       callbacks(std::move(fail), true, doneStep(std::move(success))));
}

void RequestRepository::logout() {
  // Tells the service and nothing more; the saved sign-in is not reset here. Code 1 counts as
  // success on this path, so it raises no toast.
  post(kPc, "/v3/user/logout", std::nullopt, callbacks(logOnTimeout("logout_timeout"), false, {}));
}

void RequestRepository::logOperateRequest(const std::string& operate, const std::optional<std::string>& param) {
  // An absent param is passed on as a field without a value rather than left out of the form.
  post(kPc, "/log/operate", FormData{{"operate", operate}, {"param", param}}, callbacks(nothing, false, {}));
}

void RequestRepository::logErrorRequest(const std::string& reason, const std::string& param) {
  post(kPc, "/log/error", FormData{{"reason", reason}, {"param", param}}, callbacks(nothing, false, {}));
}

void RequestRepository::logInstallRequest(Done callback) {
  post(kPc, "/log/install", FormData{{"operate", "1"}}, callbacks(nothing, false, doneStep(std::move(callback))));
}

void RequestRepository::feedbackRequest(const std::string& cate, const std::string& content, const std::string& email,
                                        Done callback, Done finished) {
  // callback runs on success only, whereas finished hangs on the done step and so also runs after
  // a failure.
  post(kPc, "/log/feedback", FormData{{"cate", cate}, {"content", content}, {"email", email}},
       callbacks(nothing, false, doneStep(std::move(callback)), [finished = std::move(finished)](const auto&) {
         if (finished) finished();
       }));
}

void RequestRepository::logExtract(const std::string& checktype, const std::string& result,
                                   const std::string& domaintype, const std::string& domainurl) {
  // No failure step at all, so unlike the other log calls a failure here shows no toast.
  post(kPc, "/v2/log/tiqu",
       FormData{{"checktype", checktype}, {"result", result}, {"domaintype", domaintype}, {"domainurl", domainurl}},
       callbacks({}, false, {}));
}

void RequestRepository::exchangeCdkRequest(const std::string& cdkey, Give<boost::json::object> callback) {
  auto success = [callback = std::move(callback)](const boost::json::value& payload) {
    // Called only with an object; a null payload or another shape leaves the callback uncalled.
    if (const auto* object = payload.if_object(); object && callback) callback(*object);
  };
  post(kPc, "/v1/ex_cdk", FormData{{"cdkey", cdkey}}, callbacks(nothing, false, success));
}

void RequestRepository::checkUpdateRequest(Give<std::optional<UpdateModel>> callback) {
  const std::string path = "/v2/check_version";
  const auto fail =
      switching(kPc, logOnTimeout("checkupdate_timeout"), [this, callback] { checkUpdateRequest(callback); });
  auto success = [this, path, shape = fail.shape, callback](const boost::json::value& payload) {
    // Code 2 on this path arrives as a null payload and means there is no model to give. It has to
    // be caught before objectModel(), which would turn it into a parsing failure.
    if (payload.is_null()) {
      if (callback) callback(std::nullopt);
      return;
    }
    auto model = objectModel<UpdateModel>(payload);
    if (!model) return request_.reportParsingFailure(path, shape);
    if (callback) callback(model);
  };
  post(kPc, path, std::nullopt, callbacks(fail.reply, true, success));
}

void RequestRepository::getIpsNumberRequest(bool isLoading, Give<std::int64_t> callback, Give<std::int64_t> done) {
  const std::string path = "/v3/user/get_ip";
  // The repeat is started without done, because the last step of the first attempt already answers
  // it. done therefore runs once, with the first attempt's result.
  const auto fail = switching(kPc, {}, [this, isLoading, callback] { getIpsNumberRequest(isLoading, callback); });
  auto success = [this, path, shape = fail.shape, callback](const boost::json::value& payload) {
    auto number = ipNumOf(payload);
    if (!number) return request_.reportParsingFailure(path, shape);
    if (callback) callback(*number);
  };
  auto awaited = [done = std::move(done)](const boost::json::value& payload) {
    // done gets a number in any case: 12 for {"ip_num":12}, and 0 after a failure or when the
    // field is unreadable.
    if (done) done(ipNumOf(payload).value_or(0));
  };
  post(kPc, path, std::nullopt, callbacks(fail.reply, isLoading, success, awaited));
}

void RequestRepository::checkIpRequest(Fail fail, bool isLoading, Give<std::string> success) {
  const std::string path = "/v1/checkip";
  const auto step =
      switching(kPc, fail, [this, fail, isLoading, success] { checkIpRequest(fail, isLoading, success); });
  auto onPayload = [this, path, shape = step.shape, success](const boost::json::value& payload) {
    const auto* object = payload.if_object();
    const auto* ip = object ? object->if_contains("ip") : nullptr;
    // A payload that is no object, lacks ip or holds it as something other than text is reported
    // through shape, so it causes no repeat.
    if (!ip || !ip->is_string()) return request_.reportParsingFailure(path, shape);
    if (success) success(std::string(ip->as_string()));
  };
  post(kPc, path, std::nullopt, callbacks(step.reply, isLoading, onPayload));
}

void RequestRepository::configRequest(Give<ConfigModel> callback) {
  const std::string path = "/v1/config";
  // With no step of its own, switching() puts in nothing(), so a payload of the wrong shape is
  // still toasted.
  const auto fail = switching(kPc, {}, [this, callback] { configRequest(callback); });
  post(kPc, path, std::nullopt,
       callbacks(fail.reply, false, objectStep<ConfigModel>(request_, path, fail.shape, callback)));
}

void RequestRepository::bannerRequest(Give<std::vector<BannerModel>> callback) {
  const std::string path = "/v1/banner";
  const auto fail = switching(kPc, {}, [this, callback] { bannerRequest(callback); });
  // The empty argument is the before step: there is no loading flag to turn off for this list.
  post(kPc, path, FormData{{"place", "index"}},
       callbacks(fail.reply, false, listStep<BannerModel>(request_, path, fail.shape, {}, callback)));
}

void RequestRepository::supportLanguageRequest(Give<std::vector<SettingLanguageModel>> callback) {
  const std::string path = "/v2/support_la";
  const auto fail = switching(kPc, {}, [this, callback] { supportLanguageRequest(callback); });
  post(kPc, path, std::nullopt,
       callbacks(fail.reply, false, listStep<SettingLanguageModel>(request_, path, fail.shape, {}, callback)));
}

void RequestRepository::popupRequest(Give<std::optional<PopupModel>> callback) {
  const std::string path = "/v1/popup";
  // Present but without effect: failWith() leaves out the toast on this path, so a failure ends in
  // the log. The call does not switch hosts either.
  Fail fail = nothing;
  auto success = [this, path, fail, callback](const boost::json::value& payload) {
    // Code -1 on this path is an empty success and arrives as null, which the caller sees as
    // nullopt rather than as an error.
    if (payload.is_null()) {
      if (callback) callback(std::nullopt);
      return;
    }
    auto model = objectModel<PopupModel>(payload);
    if (!model) return request_.reportParsingFailure(path, fail);
    if (callback) callback(model);
  };
  post(kPc, path, FormData{}, callbacks(fail, false, success));
}

void RequestRepository::getLineListRequest(const LineListQuery& query, Give<std::vector<LineModel>> callback,
                                           bool firstBatch, Give<JsonResult<std::vector<LineModel>>> done) {
  const std::string path = "/api/v2/get_line_list";
  hooks_.setLineListLoading(true);
  // A later batch leaves the rows already shown in place.
  if (firstBatch) hooks_.clearLineList();
  // The own step turns loading off for a failed call and, through shape, for an unreadable list.
  // The repeat turns it on again by entering this method anew, and clears the table again if this
  // is a first batch.
  const auto fail = switching(
      kResource, [this](int, const std::string&) { hooks_.setLineListLoading(false); },
      [this, query, callback, firstBatch] { getLineListRequest(query, callback, firstBatch); });
  auto success =
      listStep<LineModel>(request_, path, fail.shape, [this] { hooks_.setLineListLoading(false); }, callback);
  auto awaited = [done = std::move(done)](const boost::json::value& payload) {
    if (!done) return;
    auto lines = arrayModels<LineModel>(payload);
    // A failed call leaves a null payload, which is no array, so a waiting caller gets this error
    // instead of an empty list. An empty array from the service does give an empty list.
    if (!lines) return done(JsonError{"", "the line list was not delivered"});
    done(std::move(*lines));
  };
  post(kResource, path,
       FormData{{"user", query.user},
                {"pwd", query.pwd},
                {"country", query.country},
                {"state", query.state},
                {"city", query.city},
                {"isp", query.isp},
                {"postal", query.postal},
                {"start_ip", query.startIp},
                {"end_ip", query.endIp},
                {"num", std::to_string(query.num)}},
       callbacks(fail.reply, false, success, awaited));
}

void RequestRepository::getTodayListRequest(const std::string& username, Fail fail,
                                            Give<std::vector<TodayListModel>> success, Done done) {
  hooks_.clearTodayList();
  hooks_.setTodayListLoading(true);
  // The true marks a request whose list is on show, so todayList() looks after the loading flag.
  todayList(username, std::move(fail), std::move(success), std::move(done), true);
}

void RequestRepository::lookUpTodayList(const std::string& username, Give<std::vector<TodayListModel>> success) {
  // Fetches the same list without touching the table or its loading flag. The caller has no
  // failure step, but switching() supplies one, so a failure is still toasted.
  todayList(username, {}, std::move(success), {}, false);
}

void RequestRepository::todayList(const std::string& username, Fail fail, Give<std::vector<TodayListModel>> success,
                                  Done done, bool shown) {
  const std::string path = "/api/get_tl";
  // Shared by the failure and success steps; it does nothing for a mere lookup, whose flag was not
  // turned on.
  const auto loaded = [this, shown] {
    if (shown) hooks_.setTodayListLoading(false);
  };
  const auto step = switching(
      kResource,
      [this, fail, loaded](int code, const std::string& message) {
        // The flag goes off first, then the timeout is logged, and the caller's step comes last.
        // An unreadable payload comes here too, with code 1000, and so is not logged as a timeout.
        loaded();
        if (code == NetError::kTimedOut) logOperateRequest("getTodaylist_timeout");
        if (fail) fail(code, message);
      },
      [this, username, fail, success, shown] {
        // A shown list repeats through the public method so that the table is cleared and loading
        // turned on again. Neither branch passes done on, as the first attempt answers it.
        if (shown) return getTodayListRequest(username, fail, success);
        todayList(username, fail, success, {}, false);
      });
  auto onPayload = listStep<TodayListModel>(request_, path, step.shape, loaded, success);
  auto awaited = [done = std::move(done)](const boost::json::value&) {
    if (done) done();
  };
  post(kResource, path, FormData{{"username", username}}, callbacks(step.reply, false, onPayload, awaited));
}

void RequestRepository::putTodayListRequest(const TodayListPut& entry, Payload callback) {
  // A text reply on this path counts as success without being parsed, so the callback then gets
  // null. With no failure step, failures stay in the log.
  post(kResource, "/api/put_tl",
       FormData{{"username", entry.username},
                {"sn", entry.sn},
                {"server", entry.server},
                {"bind_port", entry.bindPort},
                {"bind_time", entry.bindTime},
                {"ip", entry.ip},
                {"code", entry.code},
                {"state", entry.state},
                {"city", entry.city},
                {"area", entry.area}},
       callbacks({}, false, payloadStep(std::move(callback))));
}

void RequestRepository::deleteTodayListIpsRequest(const std::string& username, const std::string& ip,
                                                  Payload callback) {
  // Shows the busy overlay, but a failure brings no toast because no failure step is given.
  post(kResource, "/api/del_tl_ip", FormData{{"username", username}, {"ip", ip}},
       callbacks({}, true, payloadStep(std::move(callback))));
}

void RequestRepository::getCollectListRequest(const std::string& username,
                                              Give<std::vector<FavoriteListModel>> callback) {
  const std::string path = "/api/collect_list";
  // Emptied before the call goes out, so old rows are not shown while the new list loads or after
  // it fails.
  hooks_.clearFavoriteList();
  hooks_.setFavoriteListLoading(true);
  // Used twice: Request calls it for a failed call and listStep() for an unreadable list, so
  // loading is turned off both ways. There is no host switch here.
  Fail fail = [this](int, const std::string&) { hooks_.setFavoriteListLoading(false); };
  auto success = listStep<FavoriteListModel>(
      request_, path, fail, [this] { hooks_.setFavoriteListLoading(false); }, std::move(callback));
  post(kResource, path, FormData{{"username", username}}, callbacks(fail, false, success));
}

void RequestRepository::collectRequest(const std::string& username, std::int64_t collect, const std::string& ip,
                                       Payload callback) {
  // Code -1 counts as an empty success on this path, so the callback has to accept null as well as
  // a payload.
  post(kResource, "/api/collect", FormData{{"username", username}, {"collect", std::to_string(collect)}, {"ip", ip}},
       callbacks({}, true, payloadStep(std::move(callback))));
}

void RequestRepository::addCollectRemarkRequest(const std::string& username, const std::string& ip,
                                                const std::string& remark, Payload callback, Fail fail) {
  post(kResource, "/api/collect_remark", FormData{{"username", username}, {"ip", ip}, {"remark", remark}},
       callbacks(std::move(fail), false, payloadStep(std::move(callback))));
}

void RequestRepository::staticRenewRequest(const std::string& user, const std::string& id,
                                           const std::string& staticId, Payload callback, Fail fail) {
  post(kResource, "/api/static_renew", FormData{{"user", user}, {"id", id}, {"static_id", staticId}},
       callbacks(std::move(fail), true, payloadStep(std::move(callback))));
}

// Takes fail before success, the reverse of staticRenewRequest(), so arguments cannot be carried
// over from one call to the other as they stand.
void RequestRepository::staticChangeRequest(const std::string& user, const std::string& usedId, const std::string& sn,
                                            const std::string& type, Fail fail, Payload success) {
  post(kResource, "/api/change_static", FormData{{"user", user}, {"used_id", usedId}, {"sn", sn}, {"type", type}},
       callbacks(std::move(fail), true, payloadStep(std::move(success))));
}

}  // namespace app
