/*
 * Sends real calls to a sandbox server or a loopback peer and checks both ends: the headers and
 * body that arrived there, and the callbacks and interface events that came of the reply. A test
 * prepares a scripted reply, stored login or shared setting first, then starts the call and waits
 * with waitFor before it reads any result, because the callbacks run later. Calls through Request
 * also cover its handling of the code, msg and data envelope, while callAndWait goes straight to
 * HttpRequest to reach the options of a single call.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include <QFile>
#include <chrono>
#include <QSslCertificate>

#include "common/JsonText.h"
#include "http/HttpTestSupport.h"
#include "http/NetError.h"
#include "http/Request.h"
#include "http/RequestApi.h"

namespace app {
namespace {

using sandbox::ApiServer;
using sandbox::ScriptedReply;
using testing::SandboxFixture;
using testing::waitFor;

// Both optionals stay empty when neither callback ran, which is the expected result for an ended
// session. finished is set by done, so even that case can be waited for.
struct Outcome {
  bool finished = false;
  std::optional<std::string> success;  // the payload as JSON text
  std::optional<std::pair<int, std::string>> failure;
};

// One Request.post with both callbacks, waited for.
Outcome postAndWait(Request& request, const std::string& path, const std::string& base,
                    std::optional<FormData> form = FormData{}, bool withSuccess = true) {
  // The callbacks hold this by shared pointer: if the wait gives up, a late reply still writes to
  // a live object and not to the stack frame of a function that has returned.
  auto outcome = std::make_shared<Outcome>();
  Request::Callbacks callbacks;
  callbacks.fail = [outcome](int code, const std::string& message) { outcome->failure.emplace(code, message); };
  if (withSuccess) {
    // Kept as text, a payload of JSON null becomes "null" and stays distinct from a success
    // callback that never ran.
    callbacks.success = [outcome](const boost::json::value& payload) { outcome->success = toJsonText(payload); };
  }
  callbacks.done = [outcome](const boost::json::value&) { outcome->finished = true; };
  request.post(path, form, base, std::move(callbacks));
  EXPECT_TRUE(waitFor([&] { return outcome->finished; })) << path;
  return *outcome;
}

// is_child is 0 on purpose: a zero has to be sent as "0" and not be dropped like a missing value.
LoginModel signedIn() {
  LoginModel model;
  model.session_id = "S-1";
  model.is_child = 0;
  LoginInfoModel info;
  info.uid = 10001;
  info.username = "demo";
  info.pwd = "P";
  model.info = info;
  return model;
}

// Members are built in this order and destroyed in reverse, so request_ goes first, while the ui_
// it was given and the sandbox still exist.
class HttpRequestTest : public ::testing::Test {
 protected:
  SandboxFixture sandbox_;
  testing::RecordingUi ui_;
  Request request_{ui_};
  std::string pc() const { return sandbox_.base(ApiServer::pc); }
};

TEST_F(HttpRequestTest, SignedOutSendsOnlyTheHeadersThatHaveValuesInOrder) {
  postAndWait(request_, "/v1/config", pc());
  auto records = sandbox_.recordsOf("/v1/config");
  ASSERT_EQ(records.size(), 1u);
  // Without a login, session-id, uid, username and is-child are left out altogether, not sent with
  // empty values.
  EXPECT_EQ(testing::commonHeaderNames(records[0]),
            (std::vector<std::string>{"platform", "language", "lang", "channel", "union-id", "version", "build"}));
  EXPECT_EQ(records[0].header("platform"), "mac");
  EXPECT_EQ(records[0].header("lang"), "en");
  EXPECT_EQ(records[0].header("channel"), "normal");
  EXPECT_EQ(records[0].header("union-id"), *sandbox_.stores_->config().deviceIdentifier());
  EXPECT_EQ(records[0].method, "POST");
}

TEST_F(HttpRequestTest, SignedInSendsEveryHeaderInOrder) {
  // The login and language have to be stored before the post, since HttpCall::send asks
  // commonHeaders for the values as each request goes out.
  sandbox_.stores_->config().saveLoginModel(signedIn());
  sandbox_.stores_->config().saveLanguageModel({"", "Tiếng Việt", "vi", "", false});
  postAndWait(request_, "/v1/config", pc());
  auto records = sandbox_.recordsOf("/v1/config");
  ASSERT_EQ(records.size(), 1u);
  // The four login headers take fixed places among the seven of a signed-out call, so the whole
  // list is compared in order.
  EXPECT_EQ(testing::commonHeaderNames(records[0]),
            (std::vector<std::string>{"session-id", "platform", "language", "lang", "channel", "uid", "username",
                                      "union-id", "version", "build", "is-child"}));
  EXPECT_EQ(records[0].header("session-id"), "S-1");
  EXPECT_EQ(records[0].header("uid"), "10001");
  EXPECT_EQ(records[0].header("username"), "demo");
  EXPECT_EQ(records[0].header("lang"), "vi");
  EXPECT_EQ(records[0].header("is-child"), "0");
}

TEST_F(HttpRequestTest, FormIsEncodedByHandInKeyOrder) {
  // Each pair covers one encoding rule. In "a+b/c==" the plus becomes %2B, the slash %2F and each
  // equals sign %3D; "two words" passes through "two%20words" to "two+words"; each Chinese
  // character becomes its three UTF-8 bytes. bare has no value and so no "=", while empty keeps
  // its "=" with nothing after it.
  const FormData form = {{"brindle", "a+b/c=="}, {"blank", "two words"}, {"chinese", "中文"},
                         {"bare", std::nullopt}, {"empty", ""},          {"amp", "x&y"}};
  postAndWait(request_, "/log/operate", pc(), form);
  auto records = sandbox_.recordsOf("/log/operate");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].body, "brindle=a%2Bb%2Fc%3D%3D&blank=two+words&chinese=%E4%B8%AD%E6%96%87&bare&empty=&amp=x%26y");
  // formKeys marks a key that came without "=" by a trailing "!", which tells bare from empty.
  EXPECT_EQ(testing::formKeys(records[0]),
            (std::vector<std::string>{"brindle", "blank", "chinese", "bare!", "empty", "amp"}));
  EXPECT_EQ(records[0].formValue("brindle"), "a+b/c==");
  EXPECT_EQ(records[0].formValue("blank"), "two words");
  EXPECT_EQ(records[0].formValue("chinese"), "中文");
}

TEST_F(HttpRequestTest, NoFormSendsAnEmptyBody) {
  // nullopt is passed by hand because postAndWait would otherwise supply an empty form, and this
  // case is about having no form at all.
  postAndWait(request_, "/v1/config", pc(), std::nullopt);
  auto records = sandbox_.recordsOf("/v1/config");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].body, "");
}

// Scripts the usual reply of code, message and data; data left out is sent as JSON null.
ScriptedReply envelope(int code, std::string msg, boost::json::value data = nullptr) {
  ScriptedReply reply;
  reply.code = code;
  reply.msg = std::move(msg);
  reply.data = std::move(data);
  return reply;
}

// Scripts the raw text of a reply instead of an envelope, for bodies that are empty, not JSON or
// lacking members.
ScriptedReply body(std::string text, unsigned status = 200) {
  ScriptedReply reply;
  reply.body = std::move(text);
  reply.status = status;
  return reply;
}

// One row of the table below. An empty success or failure means that callback must not run, and
// both may be empty. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits or underscores.
struct EnvelopeCase {
  const char* name;
  std::string path;
  ScriptedReply reply;
  std::optional<std::string> success;
  std::optional<std::pair<int, std::string>> failure;
  std::vector<std::string> ui;  // events shown beside the callbacks
  bool signedIn = false;
};

// GoogleTest finds this by its signature and prints the name for a failing case; without it the
// report would show the raw bytes of the struct.
void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeTest : public HttpRequestTest, public ::testing::WithParamInterface<EnvelopeCase> {};

TEST_P(EnvelopeTest, GivesTheRightCallbackAndToast) {
  const EnvelopeCase& c = GetParam();
  // This is the login state the interface reports, separate from the stored login model. It
  // decides whether an ended session also records "logout".
  ui_.signedIn = c.signedIn;
  sandbox_.api().script(c.path, c.reply);
  // rfind with start 0 can match only at the beginning, so this is a prefix test: "/api/collect"
  // goes to the resource server, "/v1/config" to the PC server.
  const bool resource = c.path.rfind("/api/", 0) == 0;
  const Outcome outcome = postAndWait(request_, c.path, sandbox_.base(resource ? ApiServer::resource : ApiServer::pc));
  EXPECT_EQ(outcome.success, c.success);
  EXPECT_EQ(outcome.failure, c.failure);
  // The whole list is compared, so an extra toast fails the case just as a missing one does.
  EXPECT_EQ(ui_.events, c.ui);
}

using Failure = std::pair<int, std::string>;
const boost::json::value kObjectA = boost::json::object{{"a", 1}};

// The columns are name, path, reply, success, failure, interface events and login state. What a
// code means depends on the path: 2 is a success without data on "/v2/check_version" but a failure
// with a toast on "/v1/config", and -1 is a success on "/api/collect" but a silent failure on
// "/v1/checkip". Codes 2000 and 3000 run neither callback and act on the interface alone. A
// success of "null" means the callback ran without data, whereas {} means it did not run.
INSTANTIATE_TEST_SUITE_P(
    Replies, EnvelopeTest,
    ::testing::Values(
        EnvelopeCase{"CodeZeroGivesData", "/v1/config", envelope(0, "", kObjectA), "{\"a\":1}", {}, {}},
        EnvelopeCase{"TextReplyOnPutTodayIsNotRead", "/api/put_tl", body("ok"), "null", {}, {}},
        EnvelopeCase{"CheckVersionCodeTwoIsNoUpdate", "/v2/check_version", envelope(2, "x"), "null", {}, {}},
        EnvelopeCase{"SameCodeTwoElsewhereFails", "/v1/config", envelope(2, "x"), {}, Failure{2, "x"}, {"toast:x"}},
        EnvelopeCase{"CheckIpMinusOneFailsQuietly", "/v1/checkip", envelope(-1, "none"), {}, Failure{-1, ""}, {}},
        EnvelopeCase{"CollectMinusOneIsSuccess", "/api/collect", envelope(-1, "none"), "null", {}, {}},
        EnvelopeCase{"PopupMinusOneIsSuccess", "/v1/popup", envelope(-1, "none"), "null", {}, {}},
        EnvelopeCase{"PopupFailureIsNeverToasted", "/v1/popup", envelope(5, "down"), {}, Failure{5, "down"}, {}},
        EnvelopeCase{"LogoutCodeOneIsSuccess", "/v3/user/logout", envelope(1, "bye"), "null", {}, {}},
        EnvelopeCase{"SessionEndedOpensLoginAndSignsOut", "/v1/config", envelope(2000, "again"), {}, {},
                     {"login", "logout"}, true},
        EnvelopeCase{"SessionEndedWhileSignedOutOnlyOpensLogin", "/v1/config", envelope(2000, "again"), {}, {},
                     {"login"}, false},
        EnvelopeCase{"AccountException", "/v1/config", envelope(3000, "locked"), {}, {}, {"exception"}},
        EnvelopeCase{"OtherCodeFailsAndToasts", "/v1/config", envelope(7, "nope"), {}, Failure{7, "nope"},
                     {"toast:nope"}},
        EnvelopeCase{"EmptyBodyIsSuccessWithoutData", "/v1/config", body(""), "null", {}, {}},
        EnvelopeCase{"HtmlBodyIsADataParsingFailure", "/v1/config", body("<html>502 Bad Gateway</html>", 502), {},
                     Failure{1000, "Data parsing error!"}, {"toast:Data parsing error!"}},
        EnvelopeCase{"FailureCodeWithoutMessageIsADataParsingFailure", "/v1/config", body(R"({"code":9})"), {},
                     Failure{1000, "Data parsing error!"}, {"toast:Data parsing error!"}},
        EnvelopeCase{"AnyHttpStatusIsAReply", "/v1/config", [] {
                       // envelope has no status argument, so the 500 is set afterwards. The
                       // envelope's code 0 decides the result, not the HTTP status.
                       auto reply = envelope(0, "", kObjectA);
                       reply.status = 500;
                       return reply;
                     }(), "{\"a\":1}", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With ret_data null the payload is data, {"a":1}; with ret_data [1] it is [1], although data is
// there as well.
TEST_F(HttpRequestTest, RetDataIsThePayloadWhenPresentAndNotNull) {
  // The sandbox scripts only {code,msg,data}; a JSON body written by hand carries ret_data.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
           {R"({"code":0,"data":{"a":1},"ret_data":null})", R"({"a":1})"},
           {R"({"code":0,"data":{"a":1},"ret_data":[1]})", "[1]"}}) {
    boost::system::error_code error;
    auto json = boost::json::parse(text, error);
    ASSERT_FALSE(error);
    std::optional<std::string> given;
    // handleData is called directly, without a network call, so the success callback has already
    // run when it returns. The same payload must come both through the callback and as the return
    // value.
    const auto payload = request_.handleData(
        ReplyData(json), "/v1/config", [&](const boost::json::value& p) { given = toJsonText(p); }, {});
    EXPECT_EQ(given, expected);
    EXPECT_EQ(toJsonText(payload), expected);
  }
}

TEST_F(HttpRequestTest, WithoutAFailureCallbackNothingIsShown) {
  sandbox_.api().script("/v1/config", envelope(7, "nope"));
  bool finished = false;
  Request::Callbacks callbacks;
  // Only done is set. The same code 7 shows a toast in the table above, where a failure callback
  // is present, so the missing callback is what keeps the interface quiet here.
  callbacks.done = [&](const boost::json::value&) { finished = true; };
  request_.post("/v1/config", FormData{}, pc(), callbacks);
  ASSERT_TRUE(waitFor([&] { return finished; }));
  EXPECT_TRUE(ui_.events.empty());
}

TEST_F(HttpRequestTest, OverlayShowsUntilTheReplyOrTheFailure) {
  // The first round gets a reply and the second is refused a connection; the overlay has to go
  // away in both. The events are cleared because both rounds share ui_.
  for (const std::string& base : {pc(), testing::closedBaseUrl()}) {
    ui_.events.clear();
    bool finished = false;
    Request::Callbacks callbacks;
    callbacks.isLoading = true;
    callbacks.fail = [](int, const std::string&) {};
    callbacks.done = [&](const boost::json::value&) { finished = true; };
    request_.post("/v1/config", FormData{}, base, callbacks);
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // At least two, not exactly two, since a failed call may add a toast after the overlay is
    // dismissed.
    ASSERT_GE(ui_.events.size(), 2u) << base;
    EXPECT_EQ(ui_.events[0], "loading");
    EXPECT_EQ(ui_.events[1], "dismiss");
  }
}

TEST_F(HttpRequestTest, TransportFailuresBecomeNetErrors) {
  testing::LoopbackPeer silent(testing::LoopbackPeer::Mode::silent);
  // The peer accepts the call but never answers, so the idle timer in HttpCall ends it. The shared
  // limit is lowered from 20 seconds to keep the wait short, and it also holds for the later calls
  // of this test.
  HttpRequest::settings().timeoutMs = 300;
  const Outcome timedOut = postAndWait(request_, "/v1/config", silent.baseUrl());
  EXPECT_EQ(timedOut.failure, (Failure{1004, "Connection timed out!"}));
  // Checked before the next call, which could add events of its own to the same list.
  EXPECT_EQ(ui_.events, std::vector<std::string>{"toast:Connection timed out!"});

  // A refused connection fails by itself before the 300 ms are up, so it must get the general code
  // and not the one for a time-out.
  const Outcome refused = postAndWait(request_, "/v1/config", testing::closedBaseUrl());
  EXPECT_EQ(refused.failure, (Failure{9999, "Unknown exception"}));

  sandbox::ScriptedReply dropped;
  // The connection closes without any reply, so there is no status or body to read.
  dropped.close = true;
  sandbox_.api().script("/v1/banner", dropped);
  const Outcome closed = postAndWait(request_, "/v1/banner", pc());
  EXPECT_EQ(closed.failure, (Failure{9999, "Unknown exception"}));

  // The head announces the whole envelope, half of it arrives, then the connection closes.
  sandbox::ScriptedReply cut = envelope(0, "", kObjectA);
  cut.truncate = true;
  sandbox_.api().script("/v2/support_la", cut);
  const Outcome truncated = postAndWait(request_, "/v2/support_la", pc());
  // HttpCall compares the body's size through bodyCutShort before handing it on. Were half an
  // envelope passed along as a reply, the result would be the parsing failure 1000 instead of
  // 9999.
  EXPECT_EQ(truncated.failure, (Failure{9999, "Unknown exception"}));
  EXPECT_FALSE(truncated.success);
}

TEST_F(HttpRequestTest, ACallStillInFlightWhenItsRequestGoesCallsBackNothing) {
  ScriptedReply slow = envelope(0, "", kObjectA);
  slow.delay = std::chrono::milliseconds(400);
  sandbox_.api().script("/v1/config", slow);
  auto called = std::make_shared<std::vector<std::string>>();
  testing::RecordingUi ui;
  {
    // The request is confined to this block, while the interface and the list of calls are
    // declared outside it and can be checked after it has gone.
    Request request(ui);
    Request::Callbacks callbacks;
    callbacks.isLoading = true;
    callbacks.fail = [called](int, const std::string&) { called->push_back("fail"); };
    callbacks.success = [called](const boost::json::value&) { called->push_back("success"); };
    callbacks.done = [called](const boost::json::value&) { called->push_back("done"); };
    request.post("/v1/config", FormData{}, pc(), std::move(callbacks));
    // Waits until the server has recorded the call, so that it is truly in flight when the block
    // ends; the reply is due only after 400 ms.
    ASSERT_TRUE(waitFor([&] { return !sandbox_.recordsOf("/v1/config").empty(); }));
  }
  // Well past the reply's delay: a call that outlived its request would have answered by now.
  EXPECT_FALSE(waitFor([&] { return !called->empty(); }, 1500));
  // The overlay gets no "dismiss" either, because nothing at all runs for a call whose request has
  // gone.
  EXPECT_EQ(ui.events, std::vector<std::string>{"loading"});
}

TEST_F(HttpRequestTest, RedirectsAreFollowedUpToFive) {
  testing::LoopbackPeer redirector(testing::LoopbackPeer::Mode::redirect, pc() + "/v1/config");
  // The number in the path counts down with each hop, and "/hop/0" leads to the target, so
  // "/hop/4" makes five redirects. followRedirect stops only when its counter exceeds 5, so the
  // fifth still passes.
  const Outcome five = postAndWait(request_, "/hop/4", redirector.baseUrl());
  EXPECT_TRUE(five.success);
  EXPECT_EQ(sandbox_.recordsOf("/v1/config").size(), 1u);

  // "/hop/5" makes six redirects: the counter reaches 6 and the call fails. The count of records
  // stays at 1, which shows that the target was not asked again.
  const Outcome six = postAndWait(request_, "/hop/5", redirector.baseUrl());
  EXPECT_EQ(six.failure, (Failure{9999, "Unknown exception"}));
  EXPECT_EQ(sandbox_.recordsOf("/v1/config").size(), 1u);
}

TEST_F(HttpRequestTest, SessionHeadersStayWithTheServiceOrigin) {
  sandbox_.stores_->config().saveLoginModel(signedIn());
  // The redirector stands in as the PC server's first host and sends the call to another origin.
  testing::LoopbackPeer redirector(testing::LoopbackPeer::Mode::redirect, pc() + "/v1/config");
  auto hosts = RequestApi::hosts();
  // The redirector has to count as a service origin, or the first request would carry no session
  // headers and the test could not show them being dropped.
  hosts.pcFirst = redirector.baseUrl();
  RequestApi::configure(hosts);
  postAndWait(request_, "/hop/0", redirector.baseUrl());
  ASSERT_EQ(redirector.requestCount(), 1);
  EXPECT_NE(redirector.requestHeads()[0].find("session-id: S-1"), std::string::npos);
  auto records = sandbox_.recordsOf("/v1/config");
  ASSERT_EQ(records.size(), 1u);
  // The sandbox is another origin than the first address, so forService is false for the second
  // request. union-id is missing here although a signed-out call to the service sends it: the
  // device's identifier is held back along with the login.
  EXPECT_EQ(testing::commonHeaderNames(records[0]),
            (std::vector<std::string>{"platform", "language", "lang", "channel", "version", "build"}));

  // A call to an origin that is not the service's (a local API, a download) never carries them.
  testing::LoopbackPeer other(testing::LoopbackPeer::Mode::silent);
  HttpRequest::settings().timeoutMs = 300;
  // The outcome is ignored, as a silent peer can only time out; what matters is the head of the
  // request it received.
  postAndWait(request_, "/api/anything", other.baseUrl());
  ASSERT_EQ(other.requestCount(), 1);
  for (const char* name : {"session-id", "uid", "username", "union-id", "is-child"}) {
    // The line break before the name and the colon after it match only a real header line, not the
    // same word inside a path or a value.
    EXPECT_EQ(other.requestHeads()[0].find(std::string("\r\n") + name + ":"), std::string::npos) << name;
  }
}

// One raw call with its own options, waited for; the failure code, 0 when a reply came.
int callAndWait(Method method, const std::string& path, const std::string& base, RequestOptions options) {
  std::optional<int> outcome;
  HttpRequest::request(
      method, path, std::nullopt, base, [&](int code, const std::string&) { outcome = code; },
      [&](const ReplyData&) { outcome = 0; }, std::move(options));
  EXPECT_TRUE(waitFor([&] { return outcome.has_value(); })) << path;
  // -1 stands for no callback within the wait, so it cannot be mistaken for the 0 of a reply.
  return outcome.value_or(-1);
}

TEST_F(HttpRequestTest, ACallsOwnLimitBodyAndHeadersApplyToItAlone) {
  // Its own limit, well below the shared one.
  testing::LoopbackPeer silent(testing::LoopbackPeer::Mode::silent);
  RequestOptions quick;
  quick.timeoutMs = 200;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(callAndWait(Method::GET, "/status", silent.baseUrl(), quick), NetError::kTimedOut);
  // The code alone would not tell which limit ran out. The bound of 5 seconds does, being far
  // above the call's own 200 ms and far below the shared 20 seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  // A JSON body keeps its members' order and kinds: numbers, texts, booleans, objects.
  RequestOptions json;
  json.contentType = "application/json";
  // port is text and proxyMethod a number on purpose: the exact comparison below fails if either
  // changes kind or any member moves.
  json.jsonBody = boost::json::object{{"id", "a"}, {"port", "30001"}, {"proxyMethod", 2}, {"isIpv6", false},
                                      {"browserFingerPrint", boost::json::object{}}};
  json.extraHeaders = {{"Authorization", "Bearer k-1"}};
  EXPECT_EQ(callAndWait(Method::POST, "/v1/config", pc(), json), 0);
  const auto record = sandbox_.recordsOf("/v1/config").back();
  EXPECT_EQ(record.body, R"({"id":"a","port":"30001","proxyMethod":2,"isIpv6":false,"browserFingerPrint":{}})");
  EXPECT_EQ(record.header("Content-Type"), "application/json");
  EXPECT_EQ(record.header("Authorization"), "Bearer k-1");

  // A redirect to another origin leaves the call's own headers behind.
  testing::LoopbackPeer redirector(testing::LoopbackPeer::Mode::redirect, pc() + "/v1/banner");
  RequestOptions keyed;
  keyed.extraHeaders = {{"Authorization", "Bearer k-2"}};
  // "/hop/1" makes two redirects. The first stays on the redirector, so the key must still be
  // there in its second request; the next one leaves for the sandbox, where the key must be gone.
  EXPECT_EQ(callAndWait(Method::GET, "/hop/1", redirector.baseUrl(), keyed), 0);
  ASSERT_EQ(redirector.requestCount(), 2);
  EXPECT_NE(redirector.requestHeads()[1].find("Authorization: Bearer k-2"), std::string::npos);
  EXPECT_EQ(sandbox_.recordsOf("/v1/banner").back().header("Authorization"), "");
}

// A fixture of its own, because the sandbox has to be told at construction to offer TLS.
class HttpsRequestTest : public ::testing::Test {
 protected:
  SandboxFixture sandbox_{true};
  testing::RecordingUi ui_;
  Request request_{ui_};
};

TEST_F(HttpsRequestTest, VerifiesTheServerAgainstTheTrustedCertificates) {
  const std::string base = sandbox_.base(ApiServer::pc, true);
  // The sandbox's certificate is not among the default authorities yet, so the handshake fails and
  // the call ends as a transport failure.
  const Outcome untrusted = postAndWait(request_, "/v1/config", base);
  EXPECT_EQ(untrusted.failure, (Failure{9999, "Unknown exception"}));

  QFile pem(QString::fromStdString(sandbox_.certificatePath()));
  ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
  QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
  // This replaces the list of authorities and does not add to it, so only the sandbox's
  // certificate is accepted from here on.
  trusted.setCaCertificates(QSslCertificate::fromData(pem.readAll()));
  // HttpCall::send reads the settings for each request, so the next call uses the new list without
  // request_ being built again.
  HttpRequest::settings().ssl = trusted;
  const Outcome ok = postAndWait(request_, "/v1/config", base);
  EXPECT_TRUE(ok.success) << (ok.failure ? ok.failure->second : "");
  auto records = sandbox_.recordsOf("/v1/config");
  // An assertion that ends the test, since back() on an empty list is undefined.
  ASSERT_FALSE(records.empty());
  EXPECT_TRUE(records.back().tls);
}

}  // namespace
}  // namespace app
