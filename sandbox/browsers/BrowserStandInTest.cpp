// The browser stand-ins as outside clients see them: curl against their loopback listeners.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <signal.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "BrowserStandIn.h"
#include "CurlClient.h"
#include "HeadlessChromium.h"
#include "testing/Microsocks.h"

namespace sandbox {
namespace {

namespace json = boost::json;
using test::CurlResult;
using test::runCurl;

std::unique_ptr<BrowserStandIn> startStandIn(ApiServer browser, std::string apiKey = {}, std::string chromium = {}) {
  BrowserStandInOptions options;
  options.browser = browser;
  options.apiKey = std::move(apiKey);
  options.chromium = std::move(chromium);
  auto started = BrowserStandIn::start(options);
  EXPECT_TRUE(started.standIn) << started.error;
  // The move is spelled out because standIn is a member of a local, which a return does not move
  // by itself, and a unique_ptr cannot be copied.
  return std::move(started.standIn);
}

// The body is handed to curl as one argument and sent byte for byte. Curl would read an argument
// starting with @ as a file name, which a JSON object never is.
CurlResult postJson(const BrowserStandIn& standIn, const std::string& path, const std::string& body) {
  return runCurl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary", body, standIn.baseUrl() + path});
}

// Options go before the URL, so extra is taken by value and the URL appended to it. Without data
// options curl sends a GET.
CurlResult get(const BrowserStandIn& standIn, const std::string& pathAndQuery, std::vector<std::string> extra = {}) {
  extra.push_back(standIn.baseUrl() + pathAndQuery);
  return runCurl(extra);
}

// A body that does not parse is a test failure. It then yields an empty object, as does JSON of
// another kind, so a following at() throws instead of reading a wrong value.
json::object objectOf(const CurlResult& result) {
  boost::system::error_code error;
  auto parsed = json::parse(result.body, error);
  EXPECT_FALSE(error) << result.body;
  return parsed.is_object() ? parsed.as_object() : json::object{};
}

// Both browsers put their rows under data.list, so one reader serves both. An empty array stands
// for an empty page as well as for a reply with no list, so success or code has to be checked
// apart from it.
json::array rowsOf(const CurlResult& result) {
  const auto reply = objectOf(result);
  const auto* data = reply.if_contains("data");
  if (!data || !data->is_object() || !data->as_object().contains("list")) return {};
  return data->as_object().at("list").as_array();
}

// BitBrowser counts pages from 0 and AdsPower from 1. With 100 rows a page, 6 BitBrowser profiles
// fit on page 0, while 120 AdsPower profiles give 100 on page 1 and 120 - 100 = 20 on page 2.
TEST(BrowserStandInTest, ListsOnePageOfProfilesInEachBrowsersOwnShape) {
  auto bit = startStandIn(ApiServer::bitBrowser);
  auto ads = startStandIn(ApiServer::adsPower);
  struct Case {
    const char* name;
    CurlResult result;
    std::size_t rows;
    const char* keyMember;
  };
  // The four requests run while this table is built; the loop and the checks after it only read
  // the stored replies.
  const Case cases[] = {
      {"bit page 0", postJson(*bit, "/browser/list", R"({"page":0,"pageSize":100})"), 6, "id"},
      {"bit page 1", postJson(*bit, "/browser/list", R"({"page":1,"pageSize":100})"), 0, "id"},
      {"ads page 1", get(*ads, "/api/v1/user/list?page=1&page_size=100"), 100, "user_id"},
      {"ads page 2", get(*ads, "/api/v1/user/list?page=2&page_size=100"), 20, "user_id"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result.status, 200u) << c.name;
    const auto rows = rowsOf(c.result);
    // A wrong count ends the test here, because the checks after the loop index rows up to 3.
    ASSERT_EQ(rows.size(), c.rows) << c.name;
    for (const auto& row : rows) EXPECT_TRUE(row.as_object().at(c.keyMember).is_string()) << c.name;
  }
  // BitBrowser reports the outcome as a boolean success, AdsPower as a number in code, where 0
  // means it went well.
  EXPECT_EQ(objectOf(cases[0].result).at("success"), json::value(true));
  EXPECT_EQ(objectOf(cases[2].result).at("code"), json::value(0));
  // Edge rows a client must cope with: a BitBrowser profile without a number, profiles
  // without a remark, and the empty-text port of a profile without a proxy.
  const auto bitRows = rowsOf(cases[0].result);
  // Row 3 is the profile generated without seq, and row 2 is the first index with i % 5 == 2,
  // which gets no remark. Both members must be left out of the row, not sent as null or empty
  // text.
  EXPECT_FALSE(bitRows[3].as_object().contains("seq"));
  EXPECT_FALSE(bitRows[2].as_object().contains("remark"));
  EXPECT_EQ(bitRows[0].as_object().at("port"), json::value(""));
  // AdsPower's number is text made from index + 1, so the first row must hold a string; a JSON
  // number 1 would not compare equal.
  EXPECT_EQ(rowsOf(cases[2].result)[0].as_object().at("serial_number"), json::value("1"));
}

TEST(BrowserStandInTest, AnswersAliveChecksAndRecordsEveryRequest) {
  auto bit = startStandIn(ApiServer::bitBrowser);
  auto ads = startStandIn(ApiServer::adsPower);
  EXPECT_EQ(objectOf(runCurl({"-X", "POST", bit->baseUrl() + "/health"})).at("success"), json::value(true));
  EXPECT_EQ(objectOf(get(*ads, "/status")).at("code"), json::value(0));
  // The other method on a route is not one of the browser's routes.
  EXPECT_EQ(get(*bit, "/health").status, 404u);
  ASSERT_EQ(bit->records().size(), 2u);
  EXPECT_EQ(bit->records()[0].method, "POST");
  EXPECT_EQ(bit->records()[0].path, "/health");
  EXPECT_EQ(ads->recordsOf("/status").size(), 1u);
}

TEST(BrowserStandInTest, UpdateGivesTheProfileItsProxy) {
  auto bit = startStandIn(ApiServer::bitBrowser);
  auto ads = startStandIn(ApiServer::adsPower);
  const std::string bitKey = bit->profiles()[0].key;
  const std::string adsKey = ads->profiles()[0].key;
  const auto bitUpdated = postJson(*bit, "/browser/update",
                                   R"({"id":")" + bitKey + R"(","proxyMethod":2,"proxyType":"socks5","host":"127.0.0.1","port":"30001"})");
  EXPECT_EQ(objectOf(bitUpdated).at("success"), json::value(true));
  // BitBrowser takes the proxy members at the top level of the body, AdsPower takes them inside
  // user_proxy_config with a proxy_ prefix. Both must end up in the same StandInProxy fields.
  const auto adsUpdated = postJson(*ads, "/api/v1/user/update",
                                   R"({"user_id":")" + adsKey + R"(","user_proxy_config":{"proxy_soft":"other","proxy_type":"socks5","proxy_host":"127.0.0.1","proxy_port":"30002"}})");
  EXPECT_EQ(objectOf(adsUpdated).at("code"), json::value(0));

  // The stored port stays the text that the update sent; only the BitBrowser list turns it into a
  // number.
  EXPECT_EQ(bit->profile(bitKey)->proxy.port, "30001");
  EXPECT_EQ(bit->profile(bitKey)->proxy.type, "socks5");
  EXPECT_EQ(ads->profile(adsKey)->proxy.port, "30002");
  // BitBrowser lists the proxy port of a profile as a number.
  const auto rows = rowsOf(postJson(*bit, "/browser/list", R"({"page":0,"pageSize":100})"));
  EXPECT_EQ(rows[0].as_object().at("port"), json::value(30001));

  // Unknown profiles are refused, each browser in its own words.
  EXPECT_EQ(objectOf(postJson(*bit, "/browser/update", R"({"id":"nope"})")).at("success"), json::value(false));
  EXPECT_EQ(objectOf(postJson(*ads, "/api/v1/user/update", R"({"user_id":"nope"})")).at("code"), json::value(-1));
}

TEST(BrowserStandInTest, ScriptedFailuresAnswerAsTheBrowserWould) {
  auto bit = startStandIn(ApiServer::bitBrowser);
  auto ads = startStandIn(ApiServer::adsPower);
  // One scripted reply serves both browsers: code -1 must come out as success false from
  // BitBrowser and as code -1 from AdsPower.
  ScriptedReply refused;
  refused.code = -1;
  refused.msg = "窗口已被删除";
  bit->script("/browser/update", refused);
  ads->script("/api/v1/browser/start", refused);
  // The body names no profile, so the msg checked below can only be the scripted one.
  const auto bitRefusal = objectOf(postJson(*bit, "/browser/update", "{}"));
  EXPECT_EQ(bitRefusal.at("success"), json::value(false));
  EXPECT_EQ(bitRefusal.at("msg"), json::value("窗口已被删除"));
  EXPECT_EQ(objectOf(get(*ads, "/api/v1/browser/start?user_id=x")).at("code"), json::value(-1));

  ScriptedReply dropped;
  dropped.close = true;
  ads->script("/status", dropped);
  // A dropped connection leaves no HTTP status to read, so the check is on curl's exit code.
  EXPECT_EQ(get(*ads, "/status").exitCode, 52);  // empty reply from server

  ScriptedReply slow;
  // Only the delay is set, so the call must still succeed with status 200, just later.
  slow.delay = std::chrono::milliseconds(400);
  bit->script("/health", slow);
  // The steady clock is not moved by changes of the system time. Only a lower bound is checked,
  // since starting curl adds time of its own.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(runCurl({"-X", "POST", bit->baseUrl() + "/health"}).status, 200u);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(400));
}

TEST(BrowserStandInTest, AdsPowerWithAnApiKeyTakesOnlyCallsThatCarryIt) {
  auto ads = startStandIn(ApiServer::adsPower, "k-123");
  // With a key set even the alive check needs it. The refusal is still a readable JSON reply, with
  // code -1.
  EXPECT_EQ(objectOf(get(*ads, "/status")).at("code"), json::value(-1));
  EXPECT_EQ(objectOf(get(*ads, "/status", {"-H", "Authorization: Bearer wrong"})).at("code"), json::value(-1));
  EXPECT_EQ(objectOf(get(*ads, "/status", {"-H", "Authorization: Bearer k-123"})).at("code"), json::value(0));
}

TEST(BrowserStandInTest, OpenAndCloseWithoutABrowserProgramOnlyMarkTheProfile) {
  auto bit = startStandIn(ApiServer::bitBrowser);
  auto ads = startStandIn(ApiServer::adsPower);
  const std::string bitKey = bit->profiles()[1].key;
  const std::string adsKey = ads->profiles()[1].key;
  EXPECT_EQ(objectOf(postJson(*bit, "/browser/open", R"({"id":")" + bitKey + R"("})")).at("success"), json::value(true));
  EXPECT_EQ(objectOf(get(*ads, "/api/v1/browser/start?user_id=" + adsKey)).at("code"), json::value(0));
  EXPECT_TRUE(bit->profile(bitKey)->open);
  EXPECT_TRUE(ads->profile(adsKey)->open);
  EXPECT_EQ(objectOf(postJson(*bit, "/browser/close", R"({"id":")" + bitKey + R"("})")).at("success"), json::value(true));
  EXPECT_EQ(objectOf(get(*ads, "/api/v1/browser/stop?user_id=" + adsKey)).at("code"), json::value(0));
  EXPECT_FALSE(bit->profile(bitKey)->open);
  EXPECT_FALSE(ads->profile(adsKey)->open);
  // Closing a profile that is not open is no failure.
  EXPECT_EQ(objectOf(get(*ads, "/api/v1/browser/stop?user_id=" + adsKey)).at("code"), json::value(0));
}

// A loopback HTTP target that notes the address each connection came from. Browsers open
// connections ahead of need and may leave them silent, so each is served on its own.
class PeerNotingTarget {
 public:
  // The acceptor listens as soon as it is built, so clients can connect before the thread runs.
  // The accept loop is spawned before the thread starts, because run() returns at once when it has
  // no work.
  PeerNotingTarget() : acceptor_(io_, {boost::asio::ip::address_v4::loopback(), 0}) {
    boost::asio::co_spawn(io_, accept(), boost::asio::detached);
    thread_ = std::thread([this] { io_.run(); });
  }
  // The accept loop never ends by itself, so stop() makes run() return. The join must come before
  // the members go, since the thread still uses them.
  ~PeerNotingTarget() {
    io_.stop();
    thread_.join();
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }
  // Returns a copy made under the lock, because the io thread may append while the test polls.
  std::vector<std::string> peers() const {
    std::lock_guard lock(mutex_);
    return peers_;
  }

 private:
  boost::asio::awaitable<void> accept() {
    for (;;) {
      auto socket = co_await acceptor_.async_accept(boost::asio::use_awaitable);
      boost::asio::co_spawn(io_, answer(std::move(socket)), boost::asio::detached);
    }
  }
  // An address is noted only after a whole request head has arrived, so a connection opened ahead
  // and left silent adds none. If the client closes early the read throws, and detached drops the
  // exception, which ends this coroutine alone.
  boost::asio::awaitable<void> answer(boost::asio::ip::tcp::socket socket) {
    boost::asio::streambuf head;
    co_await boost::asio::async_read_until(socket, head, "\r\n\r\n", boost::asio::use_awaitable);
    {
      // The lock has its own scope so that it is released before the next co_await. Held across a
      // suspension, it could block the one io thread when another connection wants to note its
      // address.
      std::lock_guard lock(mutex_);
      peers_.push_back(socket.remote_endpoint().address().to_string());
    }
    // The reply lives in the coroutine frame until the write is done, since the buffer only points
    // at it. Content-Length must match the 5 bytes of the body.
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello";
    co_await boost::asio::async_write(socket, boost::asio::buffer(reply), boost::asio::use_awaitable);
  }
  // Declared first and so destroyed last: the acceptor needs its context for as long as it exists.
  boost::asio::io_context io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> peers_;
};

// The condition is checked at least once, even with a limit of zero, and once more after the loop,
// so done must bear repeated calls.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

TEST(BrowserStandInTest, OpenStartsAHeadlessChromiumThatBrowsesThroughTheProfilesProxy) {
  if (findProgram("chromium").empty()) GTEST_SKIP() << "Debian's chromium is not installed";
  // microsocks sends its outgoing connections from 127.0.0.2, so the target can tell a page
  // that came through the proxy from one that did not.
  engine::sps::testing::Microsocks proxy("", "", "127.0.0.2");
  ASSERT_TRUE(proxy.running());
  PeerNotingTarget target;
  auto bit = startStandIn(ApiServer::bitBrowser, {}, "chromium");
  const std::string key = bit->profiles()[0].key;
  postJson(*bit, "/browser/update",
           R"({"id":")" + key + R"(","proxyType":"socks5","host":"127.0.0.1","port":")" + std::to_string(proxy.port()) + R"("})");

  const auto opened = objectOf(postJson(*bit, "/browser/open", R"({"id":")" + key + R"("})"));
  ASSERT_EQ(opened.at("success"), json::value(true)) << json::serialize(opened);
  // The pid is kept now because the check after the close needs it. The assertion above makes sure
  // that the reply is a success before data is read.
  const auto pid = static_cast<pid_t>(opened.at("data").as_object().at("pid").as_int64());
  EXPECT_EQ(bit->profile(key)->openedWithProxy, "socks5://127.0.0.1:" + std::to_string(proxy.port()));

  const auto loaded = bit->loadPage(key, "http://127.0.0.1:" + std::to_string(target.port()) + "/shop");
  // The message is evaluated only when the assertion fails, which is when loaded holds an error
  // text to dereference.
  ASSERT_FALSE(loaded) << *loaded;
  // loadPage returns once the new tab is accepted, which can be before the page is requested, so
  // the target is polled.
  ASSERT_TRUE(waitUntil([&] { return !target.peers().empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(target.peers().front(), "127.0.0.2");

  postJson(*bit, "/browser/close", R"({"id":")" + key + R"("})");
  EXPECT_FALSE(bit->profile(key)->open);
  // Signal 0 only asks whether the process exists. An ended child that nobody waited for still
  // exists, so this also checks that the close reaped it.
  EXPECT_NE(::kill(pid, 0), 0) << "the profile's browser outlived its close";
}

}  // namespace
}  // namespace sandbox
