/*
 * Drives a running sandbox API from outside with curl and from inside through its C++ interface,
 * and checks that both views agree. Each fixture test starts its own servers on ports the system
 * picks, with a new directory for the certificate and the record file, so balances, scripts and
 * records begin anew. Requests mostly go through post, and envelopeOf checks the common form of
 * the replies. The window tests add a session, which signIn stores and pc sends as a header. Many
 * expectations build on earlier requests of the same test, so the order of calls matters.
 */
#include "SandboxApi.h"

#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "BdCipher.h"
#include "CipherSettings.h"
#include "CurlClient.h"
#include "LocationDocuments.h"

namespace sandbox {
namespace {

namespace json = boost::json;
using test::CurlResult;
using test::runCurl;
using Form = std::vector<std::pair<std::string, std::string>>;

const std::string kExit = "127.0.0.1:19080";

// SetUp leaves the options' cipherKey alone, for which the server takes the key of the
// environment. Reading the same setting here keeps both sides on one key.
std::string devKey() { return brindle::CipherSettings::fromEnvironment().key; }
std::string enc(const std::string& plain) { return brindle::BdEncode(plain, devKey()); }
// as_string throws for a value that is not a string, so a field of another kind fails the test
// here.
std::string dec(const json::value& text) { return brindle::BdDecode(std::string(text.as_string()), devKey()); }

// The random number in the name keeps test processes that run at the same time from sharing a
// certificate or a record file.
std::filesystem::path freshDirectory() {
  std::random_device random;
  auto dir = std::filesystem::temp_directory_path() / ("sandbox-api-test-" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}

class SandboxApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = freshDirectory();
    SandboxApiOptions options;
    // A set value of 0 asks for the listener and lets the system pick its port. Left unset, the
    // listener would not exist and its base URL would be empty.
    options.resourceTlsPort = 0;
    options.pcTlsPort = 0;
    options.resourceSecondPort = 0;
    options.pcSecondPort = 0;
    options.tlsCertOut = dir_ / "cert.pem";
    options.recordsFile = dir_ / "records.jsonl";
    options.exitAddress = kExit;
    // The options' default takes the accounts from the environment. The tests count on demo and
    // its known password, so they must not depend on what is set there.
    options.accounts = SandboxAccountSettings::developmentDefaults();
    auto started = SandboxApi::start(options);
    // A fatal failure in SetUp keeps the test body from running, so the tests may use api_ without
    // a null check.
    ASSERT_TRUE(started.api) << started.error;
    api_ = std::move(started.api);
  }
  void TearDown() override {
    // Destroying the API stops the servers, which must come before their certificate and record
    // file are removed with the directory.
    api_.reset();
    std::filesystem::remove_all(dir_);
  }

  std::string url(ApiServer server, const std::string& path, bool tls = false) const {
    return api_->baseUrl(server, tls) + path;
  }

  // curl encodes the part after the first "=", so a value with "+", "&" or "=" in it arrives
  // unchanged, and the fields keep the order of the form. The extra arguments go last and mostly
  // carry headers such as session-id.
  CurlResult post(ApiServer server, const std::string& path, const Form& form,
                  std::vector<std::string> extra = {}) const {
    std::vector<std::string> args = {"-X", "POST", url(server, path)};
    for (const auto& [name, value] : form) {
      args.push_back("--data-urlencode");
      args.push_back(name + "=" + value);
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return runCurl(args);
  }

  // Leaves the HTTP status to the caller, so it serves for 400 and 404 replies too. A body that is
  // not JSON, or not an object, throws and ends the test, while a missing member is only reported.
  // The object is returned as a copy and outlives the parsed value.
  static json::object envelopeOf(const CurlResult& result) {
    EXPECT_EQ(result.exitCode, 0);
    json::value value = json::parse(result.body);
    json::object object = value.as_object();
    EXPECT_TRUE(object.contains("code") && object.contains("msg") && object.contains("data")) << result.body;
    return object;
  }

  // Asks as the demo account and puts the filters after the fixed fields. Code 0 is expected
  // before the data is read, and as_array throws when the data is anything but an array.
  json::array lineList(const Form& filters, const std::string& num = "500") const {
    Form form = {{"user", enc("demo")}, {"pwd", enc("demo-pass-26")}, {"num", num}};
    form.insert(form.end(), filters.begin(), filters.end());
    auto reply = envelopeOf(post(ApiServer::resource, "/api/v2/get_line_list", form));
    EXPECT_EQ(reply.at("code"), 0) << json::serialize(reply);
    return reply.at("data").as_array();
  }

  std::filesystem::path dir_;
  // One test resets this in its own body; the reset in TearDown then finds a null pointer and does
  // nothing.
  std::unique_ptr<SandboxApi> api_;
};

struct PathCase {
  ApiServer server;
  std::string path;
  Form form;
};

// Sends six paths to three listeners each, 18 requests in all. The put_tl case therefore reaches
// the server three times with the same IP and must be accepted every time.
TEST_F(SandboxApiTest, EveryEnginePathAnswersTheEnvelopeWithCodeZero) {
  const std::string line = "US00001";
  const std::vector<PathCase> cases = {
      {ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}}},
      {ApiServer::resource, "/api/v2/get_line_list", {{"num", "3"}, {"pwd", enc("demo-pass-26")}, {"user", enc("demo")}}},
      {ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}}},
      {ApiServer::resource, "/api/put_tl",
       {{"area", "US-Austin"}, {"bind_time", "1765872000"}, {"cate", "API"}, {"ip", "192.0.2.1"}, {"server", enc("us.s5.1.sandbox.test")},
        {"sn", enc(line)}, {"username", enc("demo")}}},
      {ApiServer::pc, "/v2/log/tiqu", {{"tq_type", "api"}, {"use_ip", "192.0.2.1"}, {"use_type", "1"}}},
      {ApiServer::pc, "/log/operate", {{"operate", "client_api"}, {"param", "127.0.0.1,"}}},
  };
  for (const auto& c : cases) {
    // Each server's listeners: plain, plain as the second host, and HTTPS.
    const std::pair<std::string, const char*> listeners[] = {{url(c.server, c.path), " over http"},
                                                              {api_->secondBaseUrl(c.server) + c.path, " at the second host"},
                                                              {url(c.server, c.path, true), " over https"}};
    for (const auto& [address, how] : listeners) {
      // The certificate argument is passed for plain addresses as well, where curl has no use for
      // it, so that one argument list fits all three listeners.
      auto result = runCurl([&] {
        std::vector<std::string> args = {"-X", "POST", address, "--cacert", (dir_ / "cert.pem").string()};
        for (const auto& [name, value] : c.form) args.insert(args.end(), {"--data-urlencode", name + "=" + value});
        return args;
      }());
      SCOPED_TRACE(c.path + how);
      EXPECT_EQ(result.status, 200u);
      auto reply = envelopeOf(result);
      EXPECT_EQ(reply.at("code"), 0);
      // Boost.JSON keeps members in the order of the text, so begin() is the first member the
      // server wrote.
      EXPECT_EQ(reply.begin()->key(), "code");
    }
  }
}

// A refusal by the service comes with HTTP status 200 and code 1, while an unknown path has 404 in
// both places. A path belongs to one server: /api/socks_ip is known to the resource API and not
// found on the PC API.
TEST_F(SandboxApiTest, RefusalsAndUnknownPaths) {
  struct Case {
    ApiServer server;
    std::string path;
    Form form;
    unsigned status;
    int code;
    std::string msg;
  };
  // An empty name or an empty password alone is refused, unlike both empty, which is a signed-out
  // visitor. US00001 exists, but together with a German server name it is refused, so the two must
  // belong to the same line. Text that does not decipher to a user gets the same answer as an
  // unknown user.
  const std::vector<Case> cases = {
      {ApiServer::resource, "/api/socks_ip", {{"s", enc("nobody")}}, 200, 1, "User does not exist"},
      {ApiServer::resource, "/api/socks_ip", {{"s", "not brindle"}}, 200, 1, "User does not exist"},
      {ApiServer::resource, "/api/v2/get_line_list", {{"user", enc("demo")}, {"pwd", enc("wrong")}, {"num", "1"}},
       200, 1, "Incorrect user name or password"},
      {ApiServer::resource, "/api/v2/get_line_list", {{"user", enc("demo")}, {"pwd", ""}, {"num", "1"}},
       200, 1, "Incorrect user name or password"},
      {ApiServer::resource, "/api/v2/get_line_list", {{"user", ""}, {"pwd", enc("demo-pass-26")}, {"num", "1"}},
       200, 1, "Incorrect user name or password"},
      {ApiServer::resource, "/api/v2/get_line_list", {{"user", enc("demo")}, {"pwd", enc("demo-pass-26")}, {"num", "-2"}},
       200, 1, "Invalid num"},
      {ApiServer::resource, "/api/get_tl", {{"username", enc("nobody")}}, 200, 1, "User does not exist"},
      {ApiServer::resource, "/api/put_tl", {{"username", enc("demo")}, {"sn", enc("XX99999")}, {"server", enc("x")}},
       200, 1, "Line does not exist"},
      {ApiServer::resource, "/api/put_tl", {{"username", enc("demo")}, {"sn", enc("US00001")}, {"server", enc("de.s5.1.sandbox.test")}},
       200, 1, "Line does not exist"},
      {ApiServer::resource, "/api/no_such_path", {}, 404, 404, "Not Found: /api/no_such_path"},
      {ApiServer::pc, "/api/socks_ip", {{"s", enc("demo")}}, 404, 404, "Not Found: /api/socks_ip"},
      {ApiServer::resource, "/log/operate", {}, 404, 404, "Not Found: /log/operate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.msg);
    auto result = post(c.server, c.path, c.form);
    EXPECT_EQ(result.status, c.status);
    auto reply = envelopeOf(result);
    EXPECT_EQ(reply.at("code"), c.code);
    EXPECT_EQ(reply.at("msg"), c.msg.c_str());
  }
}

TEST_F(SandboxApiTest, BalanceComesFromTheAccountAndCanBeSetFromOutside) {
  auto reply = envelopeOf(post(ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}}));
  // Comparing the serialized text also fixes the order of the two members.
  EXPECT_EQ(json::serialize(reply.at("data")), R"({"ip_num":1000,"balance":1000})");

  // The change goes through the PC server and is then read from the resource server, so both must
  // work on the same accounts. The body names ip_num only, and balance has to stay at 1000.
  auto set = runCurl({"-X", "POST", url(ApiServer::pc, "/__sandbox/account"), "--data-raw",
                      R"({"username":"demo","ip_num":0})"});
  EXPECT_EQ(envelopeOf(set).at("code"), 0);
  reply = envelopeOf(post(ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}}));
  EXPECT_EQ(json::serialize(reply.at("data")), R"({"ip_num":0,"balance":1000})");
}

TEST_F(SandboxApiTest, LineListIsDeterministicAndItsBrindleFieldsDecipher) {
  Form form = {{"user", enc("demo")}, {"pwd", enc("demo-pass-26")}, {"num", "500"}};
  auto first = post(ApiServer::resource, "/api/v2/get_line_list", form);
  auto second = post(ApiServer::resource, "/api/v2/get_line_list", form);
  // Equal bodies mean the same lines in the same order, and also that enciphering the same plain
  // text twice gives the same result.
  EXPECT_EQ(first.body, second.body);

  json::array lines = lineList({});
  EXPECT_GE(lines.size(), 250u);
  std::set<std::string> countries, cities, isps, sns, ips;
  for (const auto& value : lines) {
    const auto& line = value.as_object();
    EXPECT_EQ(dec(line.at("forward")), kExit);
    EXPECT_EQ(line.at("online"), "1");
    std::string sn = dec(line.at("sn"));
    // A serial number starts with its country code, as US00001 does with US.
    EXPECT_EQ(sn.substr(0, 2), std::string(line.at("code").as_string()));
    EXPECT_TRUE(dec(line.at("server")).ends_with(".sandbox.test"));
    std::string ip = dec(line.at("ip"));
    // These three ranges are reserved for documentation, so no listed IP belongs to a real host.
    EXPECT_TRUE(ip.starts_with("192.0.2.") || ip.starts_with("198.51.100.") || ip.starts_with("203.0.113.")) << ip;
    countries.insert(std::string(line.at("country").as_string()));
    cities.insert(std::string(line.at("city").as_string()));
    isps.insert(std::string(line.at("isp").as_string()));
    sns.insert(sn);
    ips.insert(ip);
  }
  EXPECT_EQ(countries, (std::set<std::string>{"BR", "DE", "GB", "JP", "US"}));
  EXPECT_GE(cities.size(), 10u);
  EXPECT_GE(isps.size(), 12u);
  // The sets drop duplicates, so equal sizes show that no serial number and no IP occurs twice in
  // the list.
  EXPECT_EQ(sns.size(), lines.size());
  EXPECT_EQ(ips.size(), lines.size());
  EXPECT_TRUE(cities.contains("São Paulo"));
}

TEST_F(SandboxApiTest, ASignedOutVisitorGetsTheSameLines) {
  Form visitor = {{"user", ""}, {"pwd", ""}, {"num", "5"}};
  auto reply = envelopeOf(post(ApiServer::resource, "/api/v2/get_line_list", visitor));
  ASSERT_EQ(reply.at("code"), 0) << json::serialize(reply);
  // Compares whole lines, enciphered fields included, with what the signed-in demo account gets
  // for the same num.
  EXPECT_EQ(reply.at("data"), json::value(lineList({}, "5")));
}

// Checks the number of lines for each set of filters, then each line against the filters it can be
// compared with. The count is needed as well, because an empty list would pass the inner loops
// without a single check.
TEST_F(SandboxApiTest, LineListFilters) {
  struct Case {
    Form filters;
    std::string num;
    std::size_t count;  // expected number of lines (of those asked for)
  };
  // Filters are joined with "and", so a Japanese New York gives nothing, and letter case does not
  // matter. A num of 3 caps the list at three lines. The range from .10 to .19 spans ten
  // addresses, of which nine lines are expected. A start address that cannot be read gives an
  // empty list instead of being ignored.
  const std::vector<Case> cases = {
      {{{"country", "US"}, {"state", "Texas"}, {"city", "Austin"}, {"isp", "Comcast"}}, "100", 7},
      {{{"country", "us"}, {"city", "new york"}}, "100", 28},
      {{{"country", "JP"}, {"city", "NewYork"}}, "100", 0},
      {{{"country", "DE"}, {"isp", "deutsche telekom"}}, "3", 3},
      {{{"postal", "10115"}}, "100", 20},
      {{{"start_ip", "192.0.2.10"}, {"end_ip", "192.0.2.19"}}, "100", 9},
      {{{"start_ip", "not an ip"}, {"end_ip", "192.0.2.19"}}, "100", 0},
  };
  for (const auto& c : cases) {
    json::array lines = lineList(c.filters, c.num);
    EXPECT_EQ(lines.size(), c.count) << json::serialize(lines).substr(0, 300);
    for (const auto& line : lines) {
      for (const auto& [name, value] : c.filters) {
        // The country filter is compared with the line's code member, while the other filters
        // share their name with the member. A filter without such a member, and postal in any
        // case, is covered by the count alone.
        const char* key = name == "country" ? "code" : name.c_str();
        if (line.as_object().contains(key) && name != "postal") {
          EXPECT_TRUE(sameLocationName(std::string(line.at(key).as_string()), value)) << name << " " << value;
        }
      }
    }
  }
}

// Follows one line from the list through two equal puts to today's list and the balance, then
// clears it with the reset route. The account must not have used this IP before, or the expected
// count of 999 would be off.
TEST_F(SandboxApiTest, PutTodayThenGetTodayRemembersEachIpOnce) {
  json::array lines = lineList({{"country", "GB"}, {"city", "London"}}, "2");
  ASSERT_EQ(lines.size(), 2u);
  const auto& line = lines[0].as_object();
  // The IP is sent in plain text, while sn and server are enciphered. The sn is passed on exactly
  // as the list gave it.
  Form put = {{"area", "GB-London"},       {"bind_time", "1765872000"},
              {"cate", "API"},             {"ip", dec(line.at("ip"))},
              {"server", enc(dec(line.at("server")))}, {"sn", std::string(line.at("sn").as_string())},
              {"username", enc("demo")}};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/put_tl", put)).at("code"), 0);

  auto today = envelopeOf(post(ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}})).at("data").as_array();
  ASSERT_EQ(today.size(), 1u);
  const auto& entry = today[0].as_object();
  EXPECT_EQ(dec(entry.at("sn")), dec(line.at("sn")));
  EXPECT_EQ(dec(entry.at("server")), dec(line.at("server")));
  EXPECT_EQ(dec(entry.at("ip")), dec(line.at("ip")));
  EXPECT_EQ(dec(entry.at("forward")), kExit);
  EXPECT_EQ(entry.at("area"), "GB-London");
  EXPECT_EQ(entry.at("bind_time"), "1765872000");
  // Sent as "API" above, so the server turns it into lower case.
  EXPECT_EQ(entry.at("cate"), "api");
  EXPECT_EQ(entry.at("city"), "London");
  EXPECT_EQ(entry.at("online"), "1");
  // One day of 86400 seconds after bind_time: 1765872000 becomes 1765958400. as_double throws for
  // an integer, so the number must arrive in a floating-point form.
  EXPECT_EQ(entry.at("expire_time").as_double(), 1765872000.0 + 86400);

  // Read after both puts: 1000 at the start less one for the first put leaves 999, and a charge
  // for the second would show as 998.
  auto balance = envelopeOf(post(ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}})).at("data");
  EXPECT_EQ(balance.at("ip_num"), 999) << "a new IP costs one, the same IP again nothing";

  auto reset = runCurl({"-X", "POST", url(ApiServer::resource, "/__sandbox/reset")});
  EXPECT_EQ(envelopeOf(reset).at("code"), 0);
  today = envelopeOf(post(ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}})).at("data").as_array();
  EXPECT_TRUE(today.empty());
}

// An offline line is hidden from the line list, yet putting it is accepted and today's list shows
// it with online "0".
TEST_F(SandboxApiTest, OfflineLinesReachTheTodayListButNotTheLineList) {
  // Points into the catalogue that the running API holds, so it may be used only while api_ lives.
  const SandboxLine* offline = nullptr;
  for (const auto& line : api_->data().catalog().lines()) {
    if (!line.online) {
      offline = &line;
      break;
    }
  }
  // Must be fatal, because the lines below read through the pointer.
  ASSERT_NE(offline, nullptr);
  // The whole list is searched, since one offline line among many would be easy to miss in a
  // sample.
  for (const auto& line : lineList({})) EXPECT_NE(dec(line.at("sn")), offline->sn);
  Form put = {{"username", enc("demo")}, {"sn", enc(offline->sn)}, {"server", enc(offline->server)}, {"ip", offline->ip}};
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/put_tl", put)).at("code"), 0);
  auto today = envelopeOf(post(ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}})).at("data").as_array();
  ASSERT_EQ(today.size(), 1u);
  EXPECT_EQ(today[0].at("online"), "0");
  EXPECT_EQ(today[0].at("cate"), "isp") << "a put without cate comes from the line list";
}

// First checks that the configuration names addresses with the scheme and port of the listener
// that was asked, then fetches the documents and their variants over plain HTTP.
TEST_F(SandboxApiTest, TheConfigurationNamesTheOptionListsThatTheServerServes) {
  for (bool tls : {false, true}) {
    SCOPED_TRACE(tls ? "https" : "http");
    std::vector<std::string> trust;
    if (tls) trust = {"--cacert", (dir_ / "cert.pem").string()};
    std::vector<std::string> config = {"-X", "POST", url(ApiServer::pc, "/v1/config", tls)};
    config.insert(config.end(), trust.begin(), trust.end());
    const auto data = envelopeOf(runCurl(config)).at("data").as_object();
    // An HTTPS request must get HTTPS addresses with the TLS port, and a plain request plain ones,
    // so that a client can fetch the lists the same way it fetched the configuration.
    EXPECT_EQ(data.at("area_json"), url(ApiServer::pc, "/download/areaList.json", tls).c_str());
    EXPECT_EQ(data.at("isp_json"), url(ApiServer::pc, "/download/ispList.json", tls).c_str());
    EXPECT_EQ(data.at("postal_json"), url(ApiServer::pc, "/download/postalList.json", tls).c_str());
  }

  struct Case {
    std::string path;
    std::string contentType;
    std::function<void(const json::value&)> check;
  };
  const auto expectDocument = [](std::string_view document) {
    // The lambda keeps only a view of the text, so what the document functions return must outlive
    // the table of cases. Comparing parsed values leaves spacing out of the check.
    return [document](const json::value& body) { EXPECT_EQ(body, json::parse(document)); };
  };
  // The text variant serves the same document as text/plain. The shape variants are checked only
  // for the kind of their outermost value, and the half variants for one entry that is incomplete
  // or of another kind.
  const std::vector<Case> cases = {
      {"/download/areaList.json", "application/json", expectDocument(areaListDocument())},
      {"/download/ispList.json", "application/json", expectDocument(ispListDocument())},
      {"/download/postalList.json", "application/json", expectDocument(postalListDocument())},
      {"/download/text/areaList.json", "text/plain", expectDocument(areaListDocument())},
      {"/download/shape/areaList.json", "application/json", [](const json::value& b) { EXPECT_TRUE(b.is_object()); }},
      {"/download/shape/ispList.json", "application/json", [](const json::value& b) { EXPECT_TRUE(b.is_array()); }},
      {"/download/shape/postalList.json", "application/json", [](const json::value& b) { EXPECT_TRUE(b.is_array()); }},
      {"/download/half/areaList.json", "application/json",
       [](const json::value& b) {
         // ASSERT_EQ leaves only this lambda, which has to return void for it. It keeps index 1
         // below within the array.
         ASSERT_EQ(b.as_array().size(), 2u);
         EXPECT_FALSE(b.as_array()[1].as_object().contains("states"));
       }},
      {"/download/half/ispList.json", "application/json",
       [](const json::value& b) { EXPECT_TRUE(b.as_object().at("XX").is_object()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto headers = dir_ / "headers.txt";
    // The -D option makes curl write the reply's headers to a file, which each case overwrites.
    // The content type is looked up there.
    const auto result = runCurl({url(ApiServer::pc, c.path), "-D", headers.string()});
    ASSERT_EQ(result.status, 200u);
    std::ifstream in(headers);
    const std::string head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(head.find("Content-Type: " + c.contentType), std::string::npos) << head;
    c.check(json::parse(result.body));
  }
  // A variant name the server does not know gives 404 instead of the ordinary list.
  EXPECT_EQ(runCurl({url(ApiServer::pc, "/download/other/areaList.json")}).status, 404u);
}

// Compares one request as recorded in process, as returned by the control route and as written to
// the file.
TEST_F(SandboxApiTest, RecordsKeepHeadersAndFormInArrivalOrder) {
  // The query belongs to the recorded target but not to the path. --data-raw sends the body as it
  // stands, so the odd field forms reach the server without being encoded by curl.
  auto result = runCurl({"-X", "POST", url(ApiServer::resource, "/api/socks_ip?x=1"),
                         "-H", "content-type: application/x-www-form-urlencoded", "-H", "User-Agent: quenbymac",
                         "-H", "platform: mac", "-H", "channel: normal", "-H", "username: demo",
                         "--data-raw", "s=" + std::string("abc") + "&b=2&a=1&bare&c=x+y%2B%zz"});
  EXPECT_EQ(result.status, 200u);
  auto records = api_->records();
  ASSERT_EQ(records.size(), 1u);
  const SandboxRecord& record = records[0];
  EXPECT_EQ(record.server, ApiServer::resource);
  EXPECT_FALSE(record.tls);
  EXPECT_EQ(record.method, "POST");
  EXPECT_EQ(record.path, "/api/socks_ip");
  EXPECT_EQ(record.target, "/api/socks_ip?x=1");
  EXPECT_GT(record.timeMs, 0);
  std::vector<std::string> names;
  for (const auto& [name, value] : record.headers) names.push_back(name);
  // Gives a header's position, or names.size() when it is absent. The chain of comparisons below
  // ends at that size, so it shows that all three headers are present as well as in order.
  auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("platform"), at("channel"));
  EXPECT_LT(at("channel"), at("username"));
  EXPECT_LT(at("username"), static_cast<long>(names.size()));
  // The lookup ignores letter case, whereas the list of names keeps the spelling that was sent.
  EXPECT_EQ(record.header("USER-AGENT"), "quenbymac");
  EXPECT_LT(at("content-type"), static_cast<long>(names.size())) << "names keep the case they were sent in";
  EXPECT_EQ(record.header("username"), "demo");

  std::vector<std::pair<std::string, std::optional<std::string>>> form;
  for (const auto& field : record.form) form.emplace_back(field.name, field.value);
  // A field without "=" has no value, which differs from an empty one. In "x+y%2B%zz" the plus
  // becomes a blank, %2B becomes a plus, and %zz stays as it is because it is not a hexadecimal
  // pair.
  const std::vector<std::pair<std::string, std::optional<std::string>>> expected = {
      {"s", "abc"}, {"b", "2"}, {"a", "1"}, {"bare", std::nullopt}, {"c", "x y+%zz"}};
  EXPECT_EQ(form, expected);

  // The same record, from another process's point of view: the control route and the file.
  auto remote = envelopeOf(runCurl({url(ApiServer::pc, "/__sandbox/records?path=/api/socks_ip")}));
  ASSERT_EQ(remote.at("data").as_array().size(), 1u);
  const auto& remoteRecord = remote.at("data").as_array()[0].as_object();
  EXPECT_EQ(remoteRecord.at("server"), "resource");
  EXPECT_EQ(json::serialize(remoteRecord.at("form")), R"([["s","abc"],["b","2"],["a","1"],["bare",null],["c","x y+%zz"]])");
  std::ifstream file(dir_ / "records.jsonl");
  std::string firstLine;
  // The servers are still running here, so a record has to reach the file soon after its request
  // and not only when the API stops.
  ASSERT_TRUE(std::getline(file, firstLine));
  EXPECT_EQ(json::parse(firstLine).at("form"), remoteRecord.at("form"));
  EXPECT_EQ(api_->records().size(), 1u) << "control requests are not recorded";
  api_->clearRecords();
  EXPECT_TRUE(api_->records().empty());
}

// Sets one scripted reply after another for the same path and checks what curl makes of each, then
// clears the scripts and expects the real answer again.
TEST_F(SandboxApiTest, ScriptedRepliesInProcess) {
  struct Case {
    std::string name;
    ScriptedReply script;
    int curlExit;
    unsigned status;
    std::string body;  // empty: not compared
  };
  ScriptedReply code;
  // Setting a code is enough to replace the answer; the data that is not given appears as null.
  code.code = 7;
  code.msg = "scripted failure";
  ScriptedReply broken;
  broken.body = "<html>not json";
  ScriptedReply server500;
  // The status and the code are independent: this reply carries code 0 under HTTP status 500.
  server500.code = 0;
  server500.status = 500;
  server500.data = json::object{{"ip_num", 0}, {"balance", 0}};
  ScriptedReply truncated;
  truncated.truncate = true;
  ScriptedReply closed;
  closed.close = true;
  // curl exits with 18 when the transfer ends before the announced length, and with 52 when the
  // server closes without any reply, which is why the status is 0 there. The truncated reply still
  // has its status line, hence 200.
  const std::vector<Case> cases = {
      {"code", code, 0, 200, R"({"code":7,"msg":"scripted failure","data":null})"},
      {"broken body", broken, 0, 200, "<html>not json"},
      {"status 500", server500, 0, 500, R"({"code":0,"msg":"","data":{"ip_num":0,"balance":0}})"},
      {"truncated", truncated, 18, 200, ""},
      {"closed", closed, 52, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous script is not cleared between rounds, so a new one has to replace it for the
    // path; otherwise the later cases would see an earlier reply.
    api_->script("/api/socks_ip", c.script);
    auto result = post(ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}});
    EXPECT_EQ(result.exitCode, c.curlExit);
    EXPECT_EQ(result.status, c.status);
    if (!c.body.empty()) {
      EXPECT_EQ(result.body, c.body);
    }
  }
  api_->clearScripts();
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/socks_ip", {{"s", enc("demo")}})).at("code"), 0);
  // Five scripted requests and the one after clearing make six, so the request whose connection
  // was closed without a reply counts too.
  EXPECT_EQ(api_->records().size(), cases.size() + 1) << "scripted requests are recorded too";
}

TEST_F(SandboxApiTest, ScriptedRepliesFromAnotherProcess) {
  // One array sets scripts for several paths, and the PC server's route also takes one for
  // /api/get_tl, which the resource server answers.
  auto set = runCurl({"-X", "POST", url(ApiServer::pc, "/__sandbox/script"), "--data-raw",
                      R"([{"path":"/v2/log/tiqu","delay_ms":600,"times":1},
                          {"path":"/api/get_tl","code":3,"msg":"busy","times":1}])"});
  EXPECT_EQ(envelopeOf(set).at("code"), 0);

  // The time includes starting curl, so only a lower bound can be checked.
  auto started = std::chrono::steady_clock::now();
  auto delayed = post(ApiServer::pc, "/v2/log/tiqu", {{"tq_type", "api"}});
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(600));
  EXPECT_EQ(envelopeOf(delayed).at("code"), 0) << "a delay alone keeps the real answer";

  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}})).at("msg"), "busy");
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/get_tl", {{"username", enc("demo")}})).at("code"), 0)
      << "times 1: the script is used up";

  // A single object is accepted in place of an array. The wrong type of delay_ms is refused with
  // status 400 and a message that names the member.
  auto bad = runCurl({"-X", "POST", url(ApiServer::pc, "/__sandbox/script"), "--data-raw", R"({"path":"/x","delay_ms":"soon"})"});
  EXPECT_EQ(bad.status, 400u);
  EXPECT_EQ(envelopeOf(bad).at("msg"), "delay_ms must be an integer");
}

TEST_F(SandboxApiTest, HttpsNeedsTheGeneratedCertificate) {
  auto untrusted = runCurl({"-X", "POST", url(ApiServer::resource, "/api/socks_ip", true), "-d", "s=x"});
  // curl exits with 60 when it cannot verify the server's certificate, so the request itself is
  // not sent.
  EXPECT_EQ(untrusted.exitCode, 60);
  auto trusted = runCurl({"-X", "POST", url(ApiServer::resource, "/api/socks_ip", true), "--cacert",
                          (dir_ / "cert.pem").string(), "--data-urlencode", "s=" + enc("demo")});
  EXPECT_EQ(envelopeOf(trusted).at("code"), 0);
  auto viaName = runCurl({"-X", "POST", "https://localhost:" + std::to_string(*api_->ports().pcTls) + "/log/operate",
                          "--cacert", (dir_ / "cert.pem").string(), "-d", "operate=x"});
  EXPECT_EQ(envelopeOf(viaName).at("code"), 0);
  auto records = api_->records();
  ASSERT_FALSE(records.empty());
  // The last record is the request to the PC server by name, which came after the trusted one.
  EXPECT_TRUE(records.back().tls);
  EXPECT_EQ(records.back().server, ApiServer::pc);
}

// Holds a request open with a ten-minute delay and then destroys the API, whose destructor has to
// end the wait instead of sitting it out.
TEST_F(SandboxApiTest, StopsWhileAScriptedDelayHoldsARequest) {
  ScriptedReply slow;
  slow.delay = std::chrono::minutes(10);
  api_->script("/api/socks_ip", slow);
  // A bare socket is used because runCurl would not return before the reply. The client stays open
  // to the end of the test, so the server cannot rely on the peer to close the connection.
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket client(io);
  client.connect({boost::asio::ip::make_address("127.0.0.1"), api_->ports().resource});
  // The Content-Length of 3 matches the body "s=x"; a larger number would leave the server waiting
  // for more of the request.
  const std::string request = "POST /api/socks_ip HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\ns=x";
  boost::asio::write(client, boost::asio::buffer(request));
  // Waits up to 500 times 10 ms, about five seconds, for the request to show up. A request is
  // recorded before its delay runs out, so a record means that the server is now holding it.
  for (int i = 0; i < 500 && api_->records().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(api_->records().size(), 1u);
  api_.reset();  // must return although the request is still waiting for its answer
}

// The email field takes the address in any letter case or the plain user name, and each accepted
// reply describes the demo account.
TEST_F(SandboxApiTest, TheDemoAccountSignsInWithItsEmailAddressOrItsUserName) {
  struct Case {
    std::string path;
    std::string email;
    std::string password;
    int code;
  };
  // The forget row sends a new password and comes after the logins, so those do not depend on
  // whether it changes the account. Registering gets code 1 even with a well-formed address and
  // password.
  const std::vector<Case> cases = {
      {"/v3/user/login", "demo@sandbox.test", "demo-pass-26", 0},
      {"/v3/user/login", "Demo@Sandbox.TEST", "demo-pass-26", 0},
      {"/v3/user/login", "demo", "demo-pass-26", 0},
      {"/v3/user/login", "demo@sandbox.test", "wrong", 1},
      {"/v3/user/login", "other@sandbox.test", "demo-pass-26", 1},
      {"/v3/user/login", "", "demo-pass-26", 1},
      {"/v2/user/forget", "demo@sandbox.test", "new-pass-1!", 0},
      {"/v2/user/register", "someone@example.com", "new-pass-1!", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.email + " " + c.password);
    auto reply = envelopeOf(post(ApiServer::pc, c.path, {{"email", c.email}, {"password", c.password}}));
    EXPECT_EQ(reply.at("code"), c.code) << json::serialize(reply);
    if (c.code == 0) {
      EXPECT_EQ(reply.at("data").at("info").at("username"), "demo");
      EXPECT_EQ(reply.at("data").at("info").at("email"), "demo@sandbox.test");
    }
  }
}

// Walks a static IP through its life: the packages for sale, the list, taking the IP, a second
// attempt to take it, the used list and deletion. Each step relies on the state the one before it
// left.
TEST_F(SandboxApiTest, StaticRoundOfPackagesTakeUsedListAndDelete) {
  auto login = envelopeOf(post(ApiServer::pc, "/v3/user/login", {{"email", "demo"}, {"password", "demo-pass-26"}}));
  const std::string session(login.at("data").at("session_id").as_string());
  // Expects success and returns only the data. Calls that should be refused use envelopeOf
  // directly, because here they would fail the test.
  const auto data = [&](ApiServer server, const std::string& path, const Form& form) {
    auto reply = envelopeOf(post(server, path, form));
    EXPECT_EQ(reply.at("code"), 0) << path << ": " << json::serialize(reply);
    return reply.at("data");
  };

  auto area = data(ApiServer::pc, "/v3/user/list_static_area", {{"session-id", session}, {"isp_type", "2"}});
  // Refers into area, which has to stay alive and unchanged while countries is in use.
  const auto& countries = area.at("lists").as_array();
  ASSERT_EQ(countries.size(), 3u);
  EXPECT_EQ(countries[0].at("country"), "United States");
  EXPECT_EQ(countries[0].at("balance"), 3);
  EXPECT_EQ(countries[0].at("pak_list").as_array().size(), 2u);
  // The area list was asked for isp_type 2 and reports 4 in all, 3 of them for the United States.
  // The balance route on the next line names no type and reports 8.
  EXPECT_EQ(area.at("allbalance"), 4);
  EXPECT_EQ(data(ApiServer::pc, "/v3/user/static_balance", {{"session-id", session}}).at("total_balance"), 8);
  // The package choice names its session in the common header only.
  EXPECT_EQ(envelopeOf(post(ApiServer::pc, "/v2/user/set_static", {{"user_static_id", "201"}},
                            {"-H", "session-id: " + session}))
                .at("code"),
            0);
  // An unknown session gets code 2000, which sets it apart from the code 1 of other refusals.
  EXPECT_EQ(envelopeOf(post(ApiServer::pc, "/v3/user/list_static_area", {{"session-id", "nobody"}, {"isp_type", "2"}}))
                .at("code"),
            2000);

  auto lines = data(ApiServer::resource, "/api/v4/static_list",
                    {{"user", enc("demo")}, {"isp_type", "2"}, {"country", "United States"}});
  ASSERT_EQ(lines.as_array().size(), 6u);
  // The list gives the IP enciphered, but put_static takes it in plain text and also returns it
  // that way.
  const std::string ip = dec(lines.as_array()[0].at("ip"));
  EXPECT_EQ(lines.as_array()[0].at("isp_type"), 2);
  auto taken = data(ApiServer::resource, "/api/v3/put_static",
                    {{"user", enc("demo")}, {"ip", ip}, {"use_type", "1"}, {"isp_type", "2"}});
  EXPECT_EQ(taken.at("ip").as_string(), ip);
  EXPECT_EQ(taken.at("code"), "us");
  EXPECT_FALSE(dec(taken.at("account")).empty());
  EXPECT_FALSE(dec(taken.at("password")).empty());
  EXPECT_EQ(dec(taken.at("forward")), kExit);
  // The IP is gone even for the account that holds it, so taking it again is refused instead of
  // returning the same entry.
  auto again = envelopeOf(post(ApiServer::resource, "/api/v3/put_static",
                               {{"user", enc("demo")}, {"ip", ip}, {"use_type", "1"}, {"isp_type", "2"}}));
  EXPECT_EQ(again.at("code"), 1);
  EXPECT_EQ(again.at("msg"), "The IP has been sold out, please choose another one");

  auto used = data(ApiServer::resource, "/api/static_used", {{"user", enc("demo")}});
  ASSERT_EQ(used.as_array().size(), 1u);
  EXPECT_EQ(used.as_array()[0].at("id"), taken.at("id"));
  // The list held six lines before the IP was taken, so five remain. The country is given as a
  // code here and as a full name above, and both find the same lines.
  EXPECT_EQ(data(ApiServer::resource, "/api/v4/static_list", {{"country", "US"}, {"isp_type", "2"}}).as_array().size(), 5u)
      << "the taken IP left the list; the change dialog asks without a user";
  // The id is a number in the reply and has to become text for the form.
  data(ApiServer::resource, "/api/del_static_used",
       {{"id", std::to_string(taken.at("id").as_int64())}, {"user", enc("demo")}});
  EXPECT_TRUE(data(ApiServer::resource, "/api/static_used", {{"user", enc("demo")}}).as_array().empty());
  EXPECT_EQ(data(ApiServer::resource, "/api/country_list", {}).as_array().size(), 5u);
}

// Takes a static IP, edits its credentials, then swaps it for another. The swap is refused while
// the IP is online and goes through once it is marked offline.
TEST_F(SandboxApiTest, AUsedIpsCredentialsChangeForTheSessionsAccountAndAnOfflineIpChanges) {
  auto login = envelopeOf(post(ApiServer::pc, "/v3/user/login", {{"email", "demo"}, {"password", "demo-pass-26"}}));
  const std::string session(login.at("data").at("session_id").as_string());
  auto lines = envelopeOf(post(ApiServer::resource, "/api/v4/static_list", {{"country", "Japan"}, {"isp_type", "1"}}))
                   .at("data")
                   .as_array();
  // The first line is taken and the second is the replacement, so at least two are needed before
  // they are indexed.
  ASSERT_GE(lines.size(), 2u);
  auto taken = envelopeOf(post(ApiServer::resource, "/api/v3/put_static",
                               {{"user", enc("demo")}, {"ip", dec(lines[0].at("ip"))}, {"use_type", "1"}, {"isp_type", "1"}}))
                   .at("data");
  const std::string id = std::to_string(taken.at("id").as_int64());
  EXPECT_EQ(taken.at("is_offline"), "0");
  EXPECT_EQ(taken.at("is_replace"), 0);

  // The edit names no user: the session header decides whose IP it is.
  const Form edit = {{"id", id}, {"account", "shop-7"}, {"password", "n3w pass"}, {"remark", "kept"}};
  // Without the session header the edit gets code 2000, although the id itself exists.
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/set_account", edit)).at("code"), 2000);
  auto edited = envelopeOf(post(ApiServer::resource, "/api/set_account", edit, {"-H", "session-id: " + session}));
  EXPECT_EQ(edited.at("code"), 0) << json::serialize(edited);
  // Relies on 77 not being the id of the IP taken above.
  auto unknown = envelopeOf(post(ApiServer::resource, "/api/set_account",
                                 {{"id", "77"}, {"account", "a"}, {"password", "b"}, {"remark", ""}},
                                 {"-H", "session-id: " + session}));
  EXPECT_EQ(unknown.at("msg"), "IP does not exist");
  auto used = envelopeOf(post(ApiServer::resource, "/api/static_used", {{"user", enc("demo")}})).at("data").as_array();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(dec(used[0].at("account")), "shop-7");
  EXPECT_EQ(dec(used[0].at("password")), "n3w pass");
  EXPECT_EQ(used[0].at("remark"), "kept");

  // The sn is passed on enciphered as the list gave it, and used_id names the entry to be
  // replaced.
  const Form change = {{"user", enc("demo")}, {"used_id", id}, {"sn", std::string(lines[1].at("sn").as_string())},
                       {"type", "offline"}};
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/change_static", change)).at("msg"), "This IP cannot be changed");
  // The condition is set in process on the API's own stock. It is asserted because the change
  // below is accepted only for an offline IP.
  ASSERT_TRUE(api_->data().staticStock().setCondition("demo", taken.at("id").as_int64(), {.offline = true}));
  auto changed = envelopeOf(post(ApiServer::resource, "/api/change_static", change));
  ASSERT_EQ(changed.at("code"), 0) << json::serialize(changed);
  EXPECT_EQ(changed.at("data").at("ip").as_string(), dec(lines[1].at("ip")));
  EXPECT_EQ(changed.at("data").at("is_offline"), "0");
  // The replacement is online, so the same request is refused once more; being offline once does
  // not open the entry to further changes.
  EXPECT_EQ(envelopeOf(post(ApiServer::resource, "/api/change_static", change)).at("msg"), "This IP cannot be changed");
}

// Uses no fixture, because it looks at how start itself succeeds or fails under different options.
TEST(SandboxApiStart, TakesLoopbackOnlyAndTlsOnlyWithACertificatePath) {
  SandboxApiOptions wide;
  wide.host = "0.0.0.0";
  // A failed start returns its reason in error and no API.
  EXPECT_EQ(SandboxApi::start(wide).error, "the sandbox listens on loopback addresses only");
  SandboxApiOptions named;
  named.host = "localhost";
  auto started = SandboxApi::start(named);
  ASSERT_TRUE(started.api) << started.error;
  // The name localhost is accepted as a host, and the base URL then shows the numeric loopback
  // address.
  EXPECT_TRUE(started.api->baseUrl(ApiServer::pc).starts_with("http://127.0.0.1:"));
  EXPECT_EQ(started.api->baseUrl(ApiServer::pc, true), "") << "no HTTPS listener was asked for";
  EXPECT_EQ(started.api->secondBaseUrl(ApiServer::pc), "") << "no second listener was asked for";
  SandboxApiOptions noCert;
  // A set port of 0 already counts as a wish for HTTPS, so start fails without a certificate path.
  noCert.pcTlsPort = 0;
  EXPECT_EQ(SandboxApi::start(noCert).error, "an HTTPS listener needs a path for its certificate");
}


// ---- the main window's paths ----

class SandboxWindowTest : public SandboxApiTest {
 protected:
  // Keeps the session in session_ for the later pc calls. Signing in again replaces it, so pc acts
  // for the last account that signed in.
  std::string signIn(const std::string& email, const std::string& password) {
    auto reply = envelopeOf(post(ApiServer::pc, "/v3/user/login", {{"email", email}, {"password", password}}));
    EXPECT_EQ(reply.at("code"), 0) << json::serialize(reply);
    session_ = std::string(reply.at("data").at("session_id").as_string());
    return session_;
  }
  // Before signIn the session is empty, and the server then treats the request as signed out.
  // Tests use this to see the code 2000 of routes that need a session.
  json::object pc(const std::string& path, const Form& form = {}) {
    return envelopeOf(post(ApiServer::pc, path, form, {"-H", "session-id: " + session_}));
  }
  // Changes what the running server answers from now on; each fixture test has its own server, so
  // the change does not reach other tests.
  void setScenario(const std::string& body) {
    EXPECT_EQ(envelopeOf(runCurl({"-X", "POST", url(ApiServer::pc, "/__sandbox/scenario"), "--data-raw", body})).at("code"), 0);
  }
  std::string session_;
};

// Checks that the artwork addresses in the replies lead back to this server and deliver PNG
// pictures of the expected size.
TEST_F(SandboxWindowTest, ThePopUpNamesArtworkThatThisServerServesAsPng) {
  EXPECT_EQ(envelopeOf(post(ApiServer::pc, "/v1/popup", {})).at("code"), -1) << "no campaign by default";
  setScenario(R"({"popup":true})");
  auto popup = envelopeOf(post(ApiServer::pc, "/v1/popup", {})).at("data").as_object();
  struct Image {
    const char* member;
    unsigned width, height;
  };
  for (const Image& image : {Image{"img", 420, 608}, Image{"left_img", 170, 182}}) {
    const std::string address(popup.at(image.member).as_string());
    SCOPED_TRACE(address);
    // Fatal, so that curl is never sent to an address outside the sandbox.
    ASSERT_TRUE(address.starts_with(api_->baseUrl(ApiServer::pc)));
    auto fetched = runCurl({address});
    EXPECT_EQ(fetched.status, 200u);
    // A PNG starts with an 8-byte signature, followed by the header chunk with the width at byte
    // 16 and the height at byte 20. These checks read up to byte 23, so 24 bytes are needed.
    ASSERT_GE(fetched.body.size(), 24u);
    EXPECT_EQ(fetched.body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Reads four bytes with the highest first: 00 00 01 A4 gives 256 + 164 = 420. Without the
    // casts a byte from 0x80 up could be negative and would spoil the higher bits.
    auto be32 = [&](std::size_t at) {
      return (unsigned char)fetched.body[at] << 24 | (unsigned char)fetched.body[at + 1] << 16 |
             (unsigned char)fetched.body[at + 2] << 8 | (unsigned char)fetched.body[at + 3];
    };
    EXPECT_EQ(be32(16), image.width);
    EXPECT_EQ(be32(20), image.height);
  }
  EXPECT_TRUE(std::string(popup.at("jump_url").as_string()).starts_with("https://"));
  EXPECT_EQ(runCurl({url(ApiServer::pc, "/static/nothing.png")}).status, 404u);
  auto banners = envelopeOf(post(ApiServer::pc, "/v1/banner", {})).at("data").as_array();
  ASSERT_EQ(banners.size(), 3u);
  EXPECT_EQ(runCurl({std::string(banners[0].at("img").as_string())}).status, 200u);
}

// Without a scenario the check answers code 2. Each scenario then gives code 0 with its own form
// of force_update or without a download address.
TEST_F(SandboxWindowTest, TheUpdateCheckAnswersEachCaseOfTheScenario) {
  struct Case {
    const char* update;
    // No value means that the member must be missing from the reply, not that it is null or empty.
    std::optional<const char*> force;
    bool withDownload;
  };
  EXPECT_EQ(envelopeOf(post(ApiServer::pc, "/v2/check_version", {})).at("code"), 2);
  for (const Case& c : {Case{"optional", "false", true}, Case{"forced", "true", true}, Case{"forced-1", "1", true},
                        Case{"unspecified", std::nullopt, true}, Case{"no-download", "true", false}}) {
    SCOPED_TRACE(c.update);
    setScenario(std::string(R"({"update":")") + c.update + "\"}");
    auto reply = envelopeOf(post(ApiServer::pc, "/v2/check_version", {}));
    ASSERT_EQ(reply.at("code"), 0);
    const auto& data = reply.at("data").as_object();
    if (c.force) EXPECT_EQ(data.at("force_update"), *c.force);
    else EXPECT_FALSE(data.contains("force_update"));
    // For "no-download" the member is still there but holds an empty string.
    EXPECT_EQ(data.at("down_url").as_string().empty(), !c.withDownload);
    EXPECT_EQ(data.at("show_version"), "2.4.0");
  }
  // An unknown update value is refused with status 400 instead of being stored.
  auto bad = runCurl({"-X", "POST", url(ApiServer::pc, "/__sandbox/scenario"), "--data-raw", R"({"update":"later"})"});
  EXPECT_EQ(bad.status, 400u);
}

// The same request is sent before and after the scenario changes, so the different answer comes
// from the setting alone.
TEST_F(SandboxWindowTest, CheckIpGivesAnAddressOrTheMainlandRefusal) {
  auto reply = envelopeOf(post(ApiServer::pc, "/v1/checkip", {}));
  EXPECT_EQ(reply.at("data").at("ip"), "203.0.113.45");
  setScenario(R"({"mainland":true})");
  EXPECT_EQ(envelopeOf(post(ApiServer::pc, "/v1/checkip", {})).at("code"), -1);
}

// The signed-out request comes first, since signIn fills the session that pc sends. It must not
// use up the code, or the first redemption after it would not report first_cdk as 1.
TEST_F(SandboxWindowTest, RedeemCodesSucceedOnceAsFirstAndFailOtherwise) {
  EXPECT_EQ(pc("/v1/ex_cdk", {{"cdkey", "SANDBOX-CDK"}}).at("code"), 2000) << "signed out";
  signIn("demo", "demo-pass-26");
  auto first = pc("/v1/ex_cdk", {{"cdkey", "SANDBOX-CDK"}});
  ASSERT_EQ(first.at("code"), 0);
  EXPECT_EQ(first.at("data").at("first_cdk"), 1);
  EXPECT_EQ(pc("/v1/ex_cdk", {{"cdkey", "SANDBOX-CDK"}}).at("data").at("first_cdk"), 0);
  // The account starts at 1000, so the two accepted redemptions together added 200. The second one
  // counts too, although it is no longer the first.
  EXPECT_EQ(api_->data().account("demo")->ipNum, 1200);
  auto used = pc("/v1/ex_cdk", {{"cdkey", "USED-CDK"}});
  EXPECT_EQ(used.at("code"), 1);
  EXPECT_EQ(used.at("msg"), "This redeem code has already been used");
  EXPECT_EQ(pc("/v1/ex_cdk", {{"cdkey", " SANDBOX-CDK"}}).at("msg"), "Invalid redeem code") << "sent as typed";
}

// Marks the first notice as read and deletes the first message, fetching the list again after each
// change to see that the server remembered it.
TEST_F(SandboxWindowTest, NoticesCarryHtmlAndRememberWhatWasReadOrDeleted) {
  EXPECT_EQ(pc("/v2/msg/notice_list", {{"lang", "en"}}).at("code"), 2000);
  signIn("demo", "demo-pass-26");
  auto list = pc("/v2/msg/notice_list", {{"lang", "en"}}).at("data").as_object();
  const auto& first = list.at("notice").as_array().at(0).as_object();
  EXPECT_EQ(first.at("is_read"), 0);
  EXPECT_EQ(first.at("show_type"), 1);
  EXPECT_NE(std::string(first.at("content").as_string()).find("<a href=\"https://"), std::string::npos);
  // Copied before list is assigned again below, because first refers into the old list and must
  // not be used after that.
  const auto id = first.at("id").as_int64();
  EXPECT_EQ(pc("/v2/msg/read_notice", {{"id", std::to_string(id)}, {"type", "read"}}).at("code"), 0);
  list = pc("/v2/msg/notice_list", {{"lang", "en"}}).at("data").as_object();
  EXPECT_EQ(list.at("notice").as_array().at(0).at("is_read"), 1);
  const auto msgs = list.at("msg").as_array().size();
  const auto firstMsg = list.at("msg").as_array().at(0).at("id").as_int64();
  EXPECT_EQ(pc("/v2/msg/read_notice", {{"id", std::to_string(firstMsg)}, {"type", "delete"}}).at("code"), 0);
  list = pc("/v2/msg/notice_list", {{"lang", "en"}}).at("data").as_object();
  EXPECT_EQ(list.at("msg").as_array().size(), msgs - 1);
  // An id that is not a number is refused with code 1, not taken as some other entry.
  EXPECT_EQ(pc("/v2/msg/read_notice", {{"id", "x"}, {"type", "read"}}).at("code"), 1);
}

// Goes through the languages the server offers, then looks at the pictures and bodies in one of
// them.
TEST_F(SandboxWindowTest, NoticesComeInEveryOfferedLanguageWithPicturesThisServerServes) {
  signIn("demo", "demo-pass-26");
  auto titleOf = [&](const std::string& lang) {
    return std::string(pc("/v2/msg/notice_list", {{"lang", lang}}).at("data").at("notice").at(0).at("title").as_string());
  };
  std::set<std::string> titles;
  const auto languages = pc("/v2/support_la").at("data").as_array();
  for (const auto& language : languages) {
    const std::string code(language.at("code").as_string());
    SCOPED_TRACE(code);
    // insert reports false for a title that is already in the set, so a language that merely fell
    // back to another one's text would fail here.
    EXPECT_TRUE(titles.insert(titleOf(code)).second) << "a title of its own";
  }
  EXPECT_EQ(titles.size(), 8u);
  EXPECT_EQ(titleOf("xx"), titleOf("en")) << "a language the service does not offer reads English";

  const auto list = pc("/v2/msg/notice_list", {{"lang", "ru"}}).at("data").as_object();
  const std::string html(list.at("notice").at(0).at("content").as_string());
  EXPECT_NE(html.find("<a href=\"https://"), std::string::npos);
  EXPECT_NE(html.find("src=\"data:image/svg+xml;base64,"), std::string::npos) << "an inline SVG";
  struct Picture {
    std::string name, contentStart;
  };
  // Joins the first and third notice, because a picture may stand in either of them.
  const std::string allHtml = html + std::string(list.at("notice").at(2).at("content").as_string());
  for (const Picture& picture : {Picture{"notice-maintenance.png", std::string("\x89PNG", 4)},
                                 Picture{"notice-hours.svg", "<svg"}}) {
    const std::string address = api_->baseUrl(ApiServer::pc) + "/static/" + picture.name;
    SCOPED_TRACE(address);
    // Searching with the quotes and src= included shows that the full address is the picture's
    // source and not just part of the text.
    EXPECT_NE(allHtml.find("src=\"" + address + "\""), std::string::npos) << "addressed at the server itself";
    const auto fetched = runCurl({address});
    EXPECT_EQ(fetched.status, 200u);
    EXPECT_TRUE(fetched.body.starts_with(picture.contentStart));
  }
  // The bodies a client must copy: HTML, plain text and nothing at all.
  EXPECT_EQ(list.at("notice").at(1).at("content").as_string().find('<'), std::string::npos);
  EXPECT_EQ(list.at("msg").at(2).at("content"), "");
}

TEST_F(SandboxWindowTest, FeedbackNeedsAnOfferedTypeAndADescription) {
  struct Case {
    const char* cate;
    const char* content;
    int code;
  };
  // Runs without signing in. A single blank counts as a description but empty text does not, and
  // the type must be sent as one of the English names, so a translated one is refused.
  for (const Case& c : {Case{"Technical failure", "Port 30001 drops after an hour", 0}, Case{"Others", " ", 0},
                        Case{"技术故障", "translated type", 1}, Case{"", "no type", 1}, Case{"Others", "", 1}}) {
    SCOPED_TRACE(std::string(c.cate) + "/" + c.content);
    EXPECT_EQ(pc("/log/feedback", {{"cate", c.cate}, {"content", c.content}, {"email", ""}}).at("code"), c.code);
  }
}

TEST_F(SandboxWindowTest, TheGlobalBalanceRecordIsForAccountsWithABalance) {
  signIn("demo", "demo-pass-26");
  auto record = pc("/v2/msg/all_notice").at("data").as_object();
  EXPECT_TRUE(record.at("id").is_int64());
  EXPECT_TRUE(std::string(record.at("url").as_string()).starts_with("https://"));
  // The 5 passed first does not keep the record alive: with 0 for the second figure the reply's
  // data is null.
  api_->data().setBalance("demo", 5, 0);
  EXPECT_TRUE(pc("/v2/msg/all_notice").at("data").is_null());
}

// The sub-account uses the same login route and email field as its parent. is_child tells them
// apart, and it must go back to 0 when the parent signs in afterwards.
TEST_F(SandboxWindowTest, TheSubAccountSignsInAsAChild) {
  auto reply = envelopeOf(post(ApiServer::pc, "/v3/user/login", {{"email", "demo-child"}, {"password", "child-pass-26"}}));
  ASSERT_EQ(reply.at("code"), 0);
  EXPECT_EQ(reply.at("data").at("is_child"), 1);
  EXPECT_EQ(reply.at("data").at("info").at("username"), "demo-child");
  reply = envelopeOf(post(ApiServer::pc, "/v3/user/login", {{"email", "demo"}, {"password", "demo-pass-26"}}));
  EXPECT_EQ(reply.at("data").at("is_child"), 0);
}

}  // namespace
}  // namespace sandbox
