/*
 * Runs the repository's calls against a local sandbox service and checks both ends: the requests
 * the sandbox recorded, and what reached the caller's callbacks, the recording UI and the
 * recording hooks. A parameterised suite pins server, path and form keys for the calls in its
 * table; the tests after it cover login outcomes, loading flags, the move to a second host, badly
 * shaped payloads and silent failures. Calls return before their reply is in, so a test waits on
 * some visible effect before it asserts. Tests that need a particular reply script it, or change
 * the host table, before making the call.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <functional>

#include "http/HttpTestSupport.h"
#include "http/RequestApi.h"
#include "http/RequestRepository.h"

namespace app {
namespace {

using sandbox::ApiServer;
using testing::SandboxFixture;
using testing::waitFor;

// Shared setup for the tests: one sandbox, two recorders and a repository wired to them. gtest
// builds a new fixture object for each test, so recorded events start out empty.
class RequestRepositoryTest : public ::testing::Test {
 protected:
  // The config comes from the sandbox's stores, so a test can read or preset through sandbox_ the
  // same sign-in state the repository works on.
  RequestRepositoryTest() : repository_(ui_, hooks_, sandbox_.stores_->config()) {}

  // Waits until the sandbox has recorded count requests on path.
  bool arrived(const std::string& path, std::size_t count = 1) {
    // At least count is enough here, so a surplus request does not fail the wait. Tests that care
    // about repeats compare the exact number of records afterwards.
    return waitFor([&] { return sandbox_.recordsOf(path).size() >= count; });
  }
  // Takes a snapshot of the operate values recorded so far, in the order of the records. It does
  // not wait, so call arrived() for "/log/operate" first.
  std::vector<std::string> operateTokens() const {
    std::vector<std::string> tokens;
    for (const auto& record : sandbox_.recordsOf("/log/operate")) tokens.push_back(record.formValue("operate"));
    return tokens;
  }
  // Enciphers with the sandbox's own cipher, giving the form in which LineListQuery expects user
  // and pwd and which the sandbox can read back.
  std::string brindle(const std::string& plain) { return sandbox_.api().data().cipher().encipher(plain); }

  // The declaration order matters: members are built top down and destroyed bottom up. repository_
  // is given the sandbox's config, ui_ and hooks_ in its constructor, so it must stay last to be
  // built after them and gone before them.
  SandboxFixture sandbox_;
  testing::RecordingUi ui_;
  testing::RecordingHooks hooks_;
  RequestRepository repository_;
};

// One row of the table: a call to make and the request it must produce. name also becomes the
// suffix of the generated test's name.
struct OperationCase {
  const char* name;
  std::function<void(RequestRepository&)> call;
  ApiServer server;
  std::string path;
  std::vector<std::string> form;  // keys in arrival order; a bare key ends in "!"
};

// gtest finds this overload by its name and argument type and uses it to print the parameter.
// Without it, a failing case would be described by a dump of the struct's bytes.
void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.name; }

// Combines the fixture with the table, so each row runs as its own test with its own sandbox
// records.
class OperationTest : public RequestRepositoryTest, public ::testing::WithParamInterface<OperationCase> {};

// Checks the request alone, not the reply. The arrival check is an ASSERT because front() on an
// empty list would be undefined. Comparing the key vectors as a whole makes a missing, extra or
// reordered key fail alike.
TEST_P(OperationTest, HitsItsServerAndPathWithItsFormKeysInOrder) {
  const OperationCase& c = GetParam();
  c.call(repository_);
  ASSERT_TRUE(arrived(c.path)) << c.path;
  const auto record = sandbox_.recordsOf(c.path).front();
  EXPECT_EQ(record.server, c.server);
  EXPECT_EQ(testing::formKeys(record), c.form);
}

// Stands in where a signature demands a fail callback and the test has no interest in it. Being at
// namespace scope, it can be used inside the table's lambdas without a capture.
const auto noFail = [](int, const std::string&) {};

// The keys follow sending order, which can differ from argument order: userForget takes code
// second but sends it last. An empty key list means that no form fields are expected. Many rows
// pass {} for a callback, which is an empty std::function, and invoking one throws, so the
// repository has to check before calling it. The lambda at the end names the tests; gtest requires
// those names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Operations, OperationTest,
    ::testing::Values(
        OperationCase{"login", [](auto& r) { r.login("demo", "demo-pass-26", {}); }, ApiServer::pc, "/v3/user/login",
                      {"email", "password"}},
        OperationCase{"userRegister", [](auto& r) { r.userRegister("e", "p", "p", "i", {}); }, ApiServer::pc,
                      "/v2/user/register", {"email", "password", "re_password", "inviter_code"}},
        OperationCase{"userForget", [](auto& r) { r.userForget("e", "c", "p", "p", {}); }, ApiServer::pc,
                      "/v2/user/forget", {"email", "password", "re_password", "code"}},
        OperationCase{"userSendCode", [](auto& r) { r.userSendCode("e", {}); }, ApiServer::pc, "/v2/user/send_code",
                      {"email", "type"}},
        OperationCase{"emailAuthSendCode", [](auto& r) { r.emailAuthSendCode("s", noFail, {}); }, ApiServer::pc,
                      "/v2/user/send_check", {"session_id"}},
        OperationCase{"emailAuthLogin", [](auto& r) { r.emailAuthLogin("c", "s", noFail, {}); }, ApiServer::pc,
                      "/v2/user/auth_email", {"code", "session"}},
        OperationCase{"googleAuthLogin", [](auto& r) { r.googleAuthLogin("c", "s", noFail, {}); }, ApiServer::pc,
                      "/v2/user/auth_login", {"code", "session"}},
        OperationCase{"logout", [](auto& r) { r.logout(); }, ApiServer::pc, "/v3/user/logout", {}},
        OperationCase{"logOperateWithoutParam", [](auto& r) { r.logOperateRequest("x"); }, ApiServer::pc,
                      "/log/operate", {"operate", "param!"}},
        OperationCase{"logError", [](auto& r) { r.logErrorRequest("r", "p"); }, ApiServer::pc, "/log/error",
                      {"reason", "param"}},
        OperationCase{"logInstall", [](auto& r) { r.logInstallRequest({}); }, ApiServer::pc, "/log/install",
                      {"operate"}},
        OperationCase{"feedback", [](auto& r) { r.feedbackRequest("c", "t", "e", {}); }, ApiServer::pc,
                      "/log/feedback", {"cate", "content", "email"}},
        OperationCase{"logExtract", [](auto& r) { r.logExtract("1", "2", "3", "4"); }, ApiServer::pc, "/v2/log/tiqu",
                      {"checktype", "result", "domaintype", "domainurl"}},
        OperationCase{"exchangeCdk", [](auto& r) { r.exchangeCdkRequest("k", {}); }, ApiServer::pc, "/v1/ex_cdk",
                      {"cdkey"}},
        OperationCase{"checkUpdate", [](auto& r) { r.checkUpdateRequest({}); }, ApiServer::pc, "/v2/check_version",
                      {}},
        OperationCase{"getIpsNumber", [](auto& r) { r.getIpsNumberRequest(false, {}); }, ApiServer::pc,
                      "/v3/user/get_ip", {}},
        OperationCase{"checkIp", [](auto& r) { r.checkIpRequest(noFail, false, {}); }, ApiServer::pc, "/v1/checkip",
                      {}},
        OperationCase{"config", [](auto& r) { r.configRequest({}); }, ApiServer::pc, "/v1/config", {}},
        OperationCase{"banner", [](auto& r) { r.bannerRequest({}); }, ApiServer::pc, "/v1/banner", {"place"}},
        OperationCase{"supportLanguage", [](auto& r) { r.supportLanguageRequest({}); }, ApiServer::pc,
                      "/v2/support_la", {}},
        OperationCase{"popup", [](auto& r) { r.popupRequest({}); }, ApiServer::pc, "/v1/popup", {}},
        OperationCase{"getLineList",
                      [](auto& r) {
                        // Only num is set. The untouched strings still go out as keys with an
                        // empty value, while the absent postal goes out as a bare key, hence
                        // "postal!" in the expected list.
                        LineListQuery query;
                        query.num = 20;
                        r.getLineListRequest(query, {});
                      },
                      ApiServer::resource, "/api/v2/get_line_list",
                      {"user", "pwd", "country", "state", "city", "isp", "postal!", "start_ip", "end_ip", "num"}},
        OperationCase{"getTodayList", [](auto& r) { r.getTodayListRequest("u", noFail, {}); }, ApiServer::resource,
                      "/api/get_tl", {"username"}},
        OperationCase{"putTodayList", [](auto& r) { r.putTodayListRequest({"u", "s", "v", "p", "t", "i", "c", "st", "ci", "a"}, {}); },
                      ApiServer::resource, "/api/put_tl",
                      {"username", "sn", "server", "bind_port", "bind_time", "ip", "code", "state", "city", "area"}},
        OperationCase{"deleteTodayListIps", [](auto& r) { r.deleteTodayListIpsRequest("u", "i", {}); },
                      ApiServer::resource, "/api/del_tl_ip", {"username", "ip"}},
        OperationCase{"getCollectList", [](auto& r) { r.getCollectListRequest("u", {}); }, ApiServer::resource,
                      "/api/collect_list", {"username"}},
        OperationCase{"collect", [](auto& r) { r.collectRequest("u", 1, "i", {}); }, ApiServer::resource,
                      "/api/collect", {"username", "collect", "ip"}},
        OperationCase{"addCollectRemark", [](auto& r) { r.addCollectRemarkRequest("u", "i", "r", {}); },
                      ApiServer::resource, "/api/collect_remark", {"username", "ip", "remark"}},
        OperationCase{"staticRenew", [](auto& r) { r.staticRenewRequest("u", "1", "2", {}); }, ApiServer::resource,
                      "/api/static_renew", {"user", "id", "static_id"}},
        OperationCase{"staticChange", [](auto& r) { r.staticChangeRequest("u", "1", "s", "t", noFail, {}); },
                      ApiServer::resource, "/api/change_static", {"user", "used_id", "sn", "type"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the plain success path with the sandbox's own reply. The hooks must see the close before
// the reminder, and the loading overlay must be opened and dismissed once.
TEST_F(RequestRepositoryTest, LoginDeliversTheModelLogsAndRemindsOfTwoStepSignIn) {
  std::optional<LoginModel> model;
  repository_.login("demo", "demo-pass-26", [&](const LoginModel& m) { model = m; });
  ASSERT_TRUE(waitFor([&] { return model.has_value(); }));
  ASSERT_TRUE(model->info);
  EXPECT_EQ(model->info->username, "demo");
  EXPECT_TRUE(model->session_id);
  // The log entry is a request of its own, so the model's delivery does not prove that it has
  // arrived yet.
  ASSERT_TRUE(arrived("/log/operate"));
  EXPECT_EQ(operateTokens(), std::vector<std::string>{"login_ok"});
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"close", "reminder"}));
  EXPECT_EQ(ui_.events, (std::vector<std::string>{"loading", "dismiss"}));
}

TEST_F(RequestRepositoryTest, LoginThatNeedsTheAuthenticatorSignsOutAndOpensTheDialog) {
  auto& config = sandbox_.stores_->config();
  // Starts from a signed-in state, so that the false read at the end shows the login call cleared
  // it and not that it was never set.
  config.saveIsLogin(true);
  sandbox::ScriptedReply reply;
  reply.code = 0;
  // A well-formed login payload with the authenticator switched on, in both info and auth_info.
  // Its email, d@x, is what the dialog event must carry, giving "google:d@x".
  boost::json::value payload = boost::json::parse(
      R"({"session_id":"S","info":{"areas":"","email":"d@x","ip_nums":1,"level":1,"username":"demo","uid":1,)"
      R"("pwd":"p","total_money":0.0,"google_auth":1,"google_bind_url":"","return_ip":0,"return_ip_detail":""},)"
      R"("auth_info":{"is_open":1,"cate":"google_auth","info":""}})");
  reply.data = payload;
  sandbox_.api().script("/v3/user/login", reply);
  bool called = false;
  repository_.login("demo", "x", [&](const LoginModel&) { called = true; });
  ASSERT_TRUE(waitFor([&] { return hooks_.events.size() >= 3; }));
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"close", "reset", "google:d@x"}));
  // The caller must not take this reply for a finished login: neither its callback nor a
  // "login_ok" entry may follow from it.
  EXPECT_FALSE(called);
  EXPECT_FALSE(config.getIsLogin());
  EXPECT_TRUE(sandbox_.recordsOf("/log/operate").empty());
}

// A refusal by the service and a timeout must be logged under different tokens, so both are
// provoked in turn on one repository.
TEST_F(RequestRepositoryTest, FailedLoginsLogWhy) {
  repository_.login("demo", "wrong", {});
  ASSERT_TRUE(arrived("/log/operate"));
  EXPECT_EQ(operateTokens(), std::vector<std::string>{"login_failed"});
  EXPECT_EQ(ui_.events.back(), "toast:Incorrect email or password");

  // The reply is held back for 3000 ms against a limit of 300 ms, so the client gives up long
  // before it comes. Only the login path is scripted to be slow; the log request that follows is
  // not delayed and can get through under the short limit.
  HttpRequest::settings().timeoutMs = 300;
  sandbox::ScriptedReply slow;
  slow.delay = std::chrono::milliseconds(3000);
  slow.times = 1;
  sandbox_.api().script("/v3/user/login", slow);
  repository_.login("demo", "demo-pass-26", {});
  // Waits for two records because the first login has already left one.
  ASSERT_TRUE(arrived("/log/operate", 2));
  EXPECT_EQ(operateTokens(), (std::vector<std::string>{"login_failed", "login_timeout"}));
}

TEST_F(RequestRepositoryTest, LineListKeepsTheLoadingFlagAndParsesLines) {
  LineListQuery query;
  query.user = brindle("demo");
  query.pwd = brindle("demo-pass-26");
  query.num = 3;
  std::optional<std::vector<LineModel>> delivered;
  std::optional<JsonResult<std::vector<LineModel>>> awaited;
  repository_.getLineListRequest(query, [&](const auto& lines) { delivered = lines; }, true,
                                 [&](const auto& result) { awaited = result; });
  // Checked straight after the call with no wait: the flag must be raised and the old list emptied
  // before getLineListRequest returns.
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"line:loading", "line:clear"}));
  // Waiting on done and then asserting delivered also pins their order: the callback must have run
  // by the time done has.
  ASSERT_TRUE(waitFor([&] { return awaited.has_value(); }));
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->size(), 3u);
  ASSERT_TRUE(*awaited);
  // The first star opens the optional, the second the JsonResult inside it, which is why success
  // is asserted on the line before.
  EXPECT_EQ((**awaited).size(), 3u);
  EXPECT_EQ(hooks_.events.back(), "line:loaded");

  // Forgets the first call's events so that the comparison sees the second call alone. With
  // firstBatch false there must be no "line:clear", since the new lines are added to those shown.
  hooks_.events.clear();
  repository_.getLineListRequest(query, {}, false);
  EXPECT_EQ(hooks_.events, std::vector<std::string>{"line:loading"});
}

TEST_F(RequestRepositoryTest, FailingLineListSwitchesTheResourceServerOnceAndStaysThere) {
  // The first host is closed; the second is the sandbox.
  auto hosts = RequestApi::hosts();
  // The sandbox's address has to be copied to the second slot before the first is overwritten, or
  // it would be lost.
  hosts.resourceSecond = hosts.resourceFirst;
  hosts.resourceFirst = testing::closedBaseUrl();
  RequestApi::configure(hosts);
  LineListQuery query;
  query.user = brindle("demo");
  query.pwd = brindle("demo-pass-26");
  query.num = 2;
  std::optional<std::vector<LineModel>> delivered;
  repository_.getLineListRequest(query, [&](const auto& lines) { delivered = lines; });
  ASSERT_TRUE(waitFor([&] { return delivered.has_value(); }));
  EXPECT_TRUE(RequestApi::resourceHostSwitched());
  EXPECT_FALSE(RequestApi::pcHostSwitched());
  // One record, although the call was made twice: the first attempt went to the closed address and
  // never reached the sandbox. That attempt also accounts for the single toast. The PC server's
  // switch stays untouched, as the two servers move independently.
  EXPECT_EQ(sandbox_.recordsOf("/api/v2/get_line_list").size(), 1u);
  EXPECT_EQ(ui_.events, std::vector<std::string>{"toast:Unknown exception"});

  // Every later resource call goes to the second host straight away.
  std::optional<std::vector<TodayListModel>> today;
  repository_.getTodayListRequest(brindle("demo"), noFail, [&](const auto& list) { today = list; });
  ASSERT_TRUE(waitFor([&] { return today.has_value(); }));
  EXPECT_EQ(ui_.events.size(), 1u);
}

// With both addresses closed, the call fails, moves to the second host, repeats once and fails
// again. That makes two toasts, and a third would mean the repeat had itself been repeated.
TEST_F(RequestRepositoryTest, SecondFailureAfterTheSwitchIsFinal) {
  auto hosts = RequestApi::hosts();
  hosts.pcFirst = testing::closedBaseUrl();
  hosts.pcSecond = testing::closedBaseUrl();
  RequestApi::configure(hosts);
  // Being optional, this tells a delivered 0, the value for a failed call, from done not having
  // run at all.
  std::optional<std::int64_t> awaited;
  repository_.getIpsNumberRequest(false, {}, [&](std::int64_t n) { awaited = n; });
  ASSERT_TRUE(waitFor([&] { return awaited.has_value(); }));
  EXPECT_EQ(*awaited, 0);
  EXPECT_TRUE(RequestApi::pcHostSwitched());
  // The retry's failure is toasted too; bounded wait for it, then nothing further.
  ASSERT_TRUE(waitFor([&] { return ui_.events.size() >= 2; }));
  EXPECT_EQ(ui_.events, (std::vector<std::string>{"toast:Unknown exception", "toast:Unknown exception"}));
}

TEST_F(RequestRepositoryTest, WrongShapedPayloadFailsTheCallButKeepsTheFirstHost) {
  // Both hosts are the sandbox's PC server; the Host header of each record tells them apart.
  auto hosts = RequestApi::hosts();
  // Uses the same port under the name localhost, so either host reaches the same sandbox and a
  // wrongly switched call would still be recorded.
  hosts.pcSecond = "http://localhost:" + std::to_string(sandbox_.api().ports().pc);
  RequestApi::configure(hosts);
  const std::string firstHost = hosts.pcFirst.substr(std::string("http://").size());
  sandbox::ScriptedReply list;
  list.code = 0;
  // The code reports success but the data is a list where the config needs an object, so the
  // failure lies in the shape and not in the host. Because the script applies once, a mistaken
  // repeat would get a normal config and set delivered.
  list.data = boost::json::array{};
  list.times = 1;
  sandbox_.api().script("/v1/config", list);
  bool delivered = false;
  repository_.configRequest([&](const ConfigModel&) { delivered = true; });
  ASSERT_TRUE(waitFor([&] { return !ui_.events.empty(); }));
  EXPECT_EQ(ui_.events, std::vector<std::string>{"toast:Data parsing error!"});
  EXPECT_FALSE(delivered);
  EXPECT_FALSE(RequestApi::pcHostSwitched());

  std::vector<SettingLanguageModel> languages;
  repository_.supportLanguageRequest([&](const auto& list) { languages = list; });
  ASSERT_TRUE(waitFor([&] { return !languages.empty(); }));
  // The predicate never holds, so this waits out its full limit and gives an unwanted repeat time
  // to arrive before the records are counted.
  waitFor([] { return false; }, 200);
  // The failed call was not repeated, and the later call went to the first host.
  ASSERT_EQ(sandbox_.recordsOf("/v1/config").size(), 1u);
  const auto later = sandbox_.recordsOf("/v2/support_la");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0].header("Host"), firstHost);
}

// Both slots hold the sandbox's address, so both attempts are recorded, hence two records. The
// scripted -1 is used up by the first attempt and the repeat gets the ordinary reply. The caller
// therefore sees one failure and then the address. The failure's message arrives empty, not as the
// service's "none", and no toast is shown.
TEST_F(RequestRepositoryTest, CheckIpMinusOneFailsQuietlyAndRepeatsOnTheSecondHost) {
  auto hosts = RequestApi::hosts();
  hosts.pcSecond = hosts.pcFirst;
  RequestApi::configure(hosts);
  sandbox::ScriptedReply none;
  none.code = -1;
  none.msg = "none";
  none.times = 1;
  sandbox_.api().script("/v1/checkip", none);
  std::vector<std::pair<int, std::string>> failures;
  std::optional<std::string> ip;
  repository_.checkIpRequest([&](int code, const std::string& m) { failures.emplace_back(code, m); }, false,
                             [&](const std::string& text) { ip = text; });
  ASSERT_TRUE(waitFor([&] { return ip.has_value(); }));
  EXPECT_EQ(failures, (std::vector<std::pair<int, std::string>>{{-1, ""}}));
  EXPECT_EQ(*ip, "203.0.113.45");
  EXPECT_TRUE(ui_.events.empty());
  EXPECT_EQ(sandbox_.recordsOf("/v1/checkip").size(), 2u);
}

// Starts five calls together and reads each result from the sandbox's standard data, including the
// two whose answer is that there is nothing to show.
TEST_F(RequestRepositoryTest, ModelsAreReadFromThePayloads) {
  std::optional<ConfigModel> config;
  std::optional<std::vector<BannerModel>> banners;
  std::optional<std::vector<SettingLanguageModel>> languages;
  // These turn true only when the callback receives an empty optional. If a model were delivered
  // instead, the flag would stay false and the wait below would fail.
  bool noUpdate = false, noPopup = false;
  repository_.configRequest([&](const ConfigModel& m) { config = m; });
  repository_.bannerRequest([&](const auto& list) { banners = list; });
  repository_.supportLanguageRequest([&](const auto& list) { languages = list; });
  repository_.checkUpdateRequest([&](const auto& m) { noUpdate = !m; });
  repository_.popupRequest([&](const auto& m) { noPopup = !m; });
  ASSERT_TRUE(waitFor([&] { return config && banners && languages && noUpdate && noPopup; }));
  EXPECT_EQ(config->website, "https://sandbox.test");
  EXPECT_EQ(banners->size(), 3u);
  EXPECT_EQ(languages->size(), 8u);
  // One overlay pair for five calls: the others must run without showing anything.
  EXPECT_TRUE(ui_.events == (std::vector<std::string>{"loading", "dismiss"}));
}

// The loading flag must be lowered on failure too, or the favorites list would stay in its loading
// state. An object is sent where a list is expected, so the callback must not run and the parsing
// toast must appear.
TEST_F(RequestRepositoryTest, WrongShapedPayloadClearsTheLoadingFlagAndToasts) {
  sandbox::ScriptedReply object;
  object.code = 0;
  object.data = boost::json::object{{"not", "a list"}};
  sandbox_.api().script("/api/collect_list", object);
  bool called = false;
  repository_.getCollectListRequest("u", [&](const auto&) { called = true; });
  ASSERT_TRUE(waitFor([&] { return hooks_.events.size() >= 3; }));
  EXPECT_EQ(hooks_.events, (std::vector<std::string>{"favorite:clear", "favorite:loading", "favorite:loaded"}));
  EXPECT_FALSE(called);
  EXPECT_EQ(ui_.events, std::vector<std::string>{"toast:Data parsing error!"});
}

// Three calls whose failures must not be toasted, made against closed first hosts. The callbacks
// given here are for success, so the shared counter has to stay at 0.
TEST_F(RequestRepositoryTest, SilentOperationsShowNothingOnFailure) {
  auto hosts = RequestApi::hosts();
  hosts.resourceFirst = testing::closedBaseUrl();
  hosts.pcFirst = testing::closedBaseUrl();
  RequestApi::configure(hosts);
  int done = 0;
  repository_.collectRequest("u", 1, "i", [&](const auto&) { ++done; });
  repository_.putTodayListRequest({"u", "s", "v", "p", "t", "i", "c", "st", "ci", "a"}, [&](const auto&) { ++done; });
  repository_.logExtract("1", "2", "3", "4");
  // Bounded: the overlay of collectRequest closes when its call has failed.
  ASSERT_TRUE(waitFor([&] { return ui_.events.size() >= 2; }));
  // collectRequest's overlay says nothing about the other two calls, so this waits out the full
  // limit to let a late toast show up before the events are compared.
  waitFor([] { return false; }, 300);
  EXPECT_EQ(ui_.events, (std::vector<std::string>{"loading", "dismiss"}));
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace app
