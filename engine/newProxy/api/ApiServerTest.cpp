/*
 * Drives a real ApiServer over loopback sockets, from raw request bytes to the status, body and
 * access lines that come back. The fixture serves a small router with default limits; the cap,
 * turn and deadline tests build their own server with limits so small that a few connections reach
 * them. Those tests depend on order: each waits until the server has reached a state, such as a
 * call running or queued, before it opens the next connection. The gate is tested both through the
 * server, one case per parameter, and by direct calls.
 */
#include "ApiServer.h"
#include "LocalCallerGate.h"
#include "newProxy/AccessRule.h"
#include "newProxy/CallerAdmission.h"
#include "newProxy/IoPool.h"
#include "testing/ApiServerTestKit.h"
#include "testing/RawHttp.h"
#include "testing/ServerThreads.h"
#include "testing/WaitingCaller.h"
#include "testing/EngineTestPeers.h"

#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>

namespace engine::api {
namespace {

namespace http = boost::beast::http;
using engine::testing::formPost;
using engine::testing::rawExchange;
using engine::testing::RawReply;
using engine::testing::Waiting;
using namespace engine::api::testing;

// A router with one open route, one that throws and one gated route, served on a free port.
class ApiServerFixture : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  // Builds the router in full before the server takes it as const. The sink and the change counter
  // are reached from the server's threads, hence the mutex and the atomic.
  void start(ApiServerLimits limits) {
    auto router = std::make_shared<ApiRouter>();
    router->add(http::verb::post, "/echo", [](const ApiCall& call) -> boost::asio::awaitable<ApiReply> {
      // "absent" tells a form without the field from one whose value is empty.
      co_return ApiReply{200, "text/plain", call.postForm().get("value", "absent")};
    });
    router->add(http::verb::get, "/boom", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      throw std::runtime_error("handler fault");
      // Never reached, but it makes the lambda a coroutine, so the fault is thrown when the reply
      // is awaited; without it a plain function would throw at the call itself.
      co_return ApiReply{};
    });
    router->add(http::verb::post, "/api/change", [this](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
      ++changes;
      co_return ApiReply{200, "text/plain", "changed"};
    });
    router->guard("/api/", localCallerGate(kToken));
    server = std::make_unique<ApiServer>([this] { return threads.next(); }, router,
                                         [this](std::string_view line) {
                                           std::lock_guard lock(logMu);
                                           log.emplace_back(line);
                                         },
                                         limits);
    ASSERT_EQ(server->listen(0), "");
  }

  // Opens a connection of its own for each call, so a test that needs two requests on one
  // connection has to pass both in one string.
  RawReply send(const std::string& bytes) { return rawExchange("127.0.0.1", server->port(), bytes); }
  std::vector<std::string> logLines() {
    std::lock_guard lock(logMu);
    return log;
  }

  engine::testing::ServerThreads threads;
  std::unique_ptr<ApiServer> server;
  std::atomic<int> changes{0};
  std::mutex logMu;
  std::vector<std::string> log;
};

TEST_F(ApiServerFixture, UnknownPathsGet404AndOtherMethods405) {
  auto reply = send("GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(reply.status, 404u);
  EXPECT_EQ(reply.body, "404 page not found");
  // /echo has a POST route alone, so the Allow value is the single method "POST", with no comma.
  for (const char* head : {"GET /echo HTTP/1.1", "PUT /echo HTTP/1.1"}) {
    reply = send(std::string(head) + "\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.status, 405u) << head;
    EXPECT_EQ(reply.body, "405 method not allowed") << head;
    EXPECT_NE(reply.head.find("Allow: POST\r\n"), std::string::npos) << reply.head;
  }
}

TEST_F(ApiServerFixture, ReadsTheFormFromTheBodyOnly) {
  // The body decodes to "a b!": the plus becomes a space and %21 an exclamation mark. Had the
  // query been read, the reply would be "fromquery".
  auto reply = send(formPost("/echo?value=fromquery", server->port(), "", "value=a+b%21"));
  EXPECT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body, "a b!");
  // The same field as a multipart part. The line break before the closing delimiter belongs to the
  // delimiter, so the value is "multi" without it.
  const std::string multipart = "--B\r\nContent-Disposition: form-data; name=\"value\"\r\n\r\nmulti\r\n--B--\r\n";
  reply = send("POST /echo HTTP/1.1\r\nHost: h\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=B\r\n"
               "Content-Length: " + std::to_string(multipart.size()) + "\r\n\r\n" + multipart);
  EXPECT_EQ(reply.body, "multi");
}

TEST_F(ApiServerFixture, AFaultInAHandlerGives500AndTheServerGoesOn) {
  EXPECT_EQ(send("GET /boom HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n").status, 500u);
  // The second request comes on a new connection, which shows that the fault ended neither the
  // listener nor the thread.
  EXPECT_EQ(send(formPost("/echo", server->port(), "", "value=1")).body, "1");
}

TEST_F(ApiServerFixture, KeepsTheConnectionAliveBetweenRequests) {
  const std::string first = "POST /echo HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                            "Content-Length: 7\r\n\r\nvalue=1";
  const std::string second = formPost("/echo", server->port(), "", "value=2");
  // Both requests go out in one write, so bytes of the second may be read together with the first
  // and must be kept for it. The first has no Connection header, and HTTP/1.1 then keeps the
  // connection open.
  auto reply = send(first + second);
  EXPECT_EQ(reply.status, 200u);
  // The helper splits off the first head alone, so the second reply, head included, is found in
  // the body: a blank line and then "2".
  EXPECT_NE(reply.body.find("\r\n\r\n2"), std::string::npos) << reply.body;  // the second reply follows the first
}

TEST_F(ApiServerFixture, WritesOneAccessLineWithoutTheQuery) {
  send(formPost("/echo?secret=hunter2", server->port(), "", "value=hunter3"));
  auto lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("| 200 |"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("| 127.0.0.1 | POST \"/echo\""), std::string::npos) << lines[0];
  // "hunter" is common to the query's value and the body's, so one search covers both.
  EXPECT_EQ(lines[0].find("hunter"), std::string::npos) << lines[0];
}

TEST(ApiServerLimitsTest, RefusesOversizedRequestsAndSilentPeers) {
  engine::testing::ServerThreads threads;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::post, "/echo", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", "ok"};
  });
  ApiServerLimits limits;
  // Each limit is passed by one request below: a body of 17 bytes against 16, and a padding header
  // of 300 characters against 256 for the whole head.
  limits.bodyBytes = 16;
  limits.headerBytes = 256;
  limits.readDeadline = std::chrono::milliseconds(200);
  ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, limits);
  ASSERT_EQ(server.listen(0), "");
  EXPECT_EQ(rawExchange("127.0.0.1", server.port(), formPost("/echo", server.port(), "", std::string(17, 'a'))).status,
            413u);
  EXPECT_EQ(rawExchange("127.0.0.1", server.port(),
                        formPost("/echo", server.port(), "X-Pad: " + std::string(300, 'p') + "\r\n", "a=1"))
                .status,
            431u);
  EXPECT_EQ(rawExchange("127.0.0.1", server.port(), "GARBAGE\r\n\r\n").status, 400u);
  // Half a request, then silence: the server closes without a reply once the deadline passes.
  EXPECT_EQ(rawExchange("127.0.0.1", server.port(), "POST /echo HTTP/1.1\r\nHost: h\r\n").status, 0u);
}

// One call to /api/change and what must come of it. PORT in the headers stands for the server's
// port, which is not known until it listens; reason is compared for a 403 alone.
struct GateCase {
  const char* name;
  std::string headers;  // Host first; each line ends in "\r\n"
  unsigned status;
  const char* reason;
};

// Each parameter gets a fresh fixture, so the change counter starts at 0 in every case.
class ApiGate : public ApiServerFixture, public ::testing::WithParamInterface<GateCase> {};

std::string hostLine(const std::string& host) { return "Host: " + host + "\r\n"; }

// At the admission's cap a new caller on this machine is served in the place of the connection
// that has waited longest for a request, which is told to come back; a connection that carried
// the application's call keeps its place, however long it waits.
TEST(ApiServerCapTest, ANewLocalCallerTakesThePlaceOfTheLongestWaiting) {
  engine::testing::ServerThreads threads(1);  // one thread: the connections start in accept order
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::post, "/api/change", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", "changed"};
  });
  router->add(http::verb::post, "/echo", [](const ApiCall& call) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", call.postForm().get("value", "absent")};
  });
  // One gate serves both as the guard of /api/ and as the test for the application's calls, so the
  // two cannot disagree about a token.
  const RouteGate gate = localCallerGate(kToken);
  router->guard("/api/", gate);
  const AccessRule access(EngineSettings{}, {});
  CallerAdmission admission("local API", access, AdmissionLimits{3, 0, 0, 0});
  ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, ApiServerLimits{}, &admission,
                   applicationCallOf(gate));
  ASSERT_EQ(server.listen(0), "");
  const std::uint16_t port = server.port();
  const std::string applicationCall = "POST /api/change HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                      "\r\n" + tokenLine() + "Content-Length: 0\r\n\r\n";
  Waiting application(port, applicationCall);
  // Waiting for the reply makes sure the connection has carried the application's call before the
  // cap fills up; until then it could be the one that makes room.
  ASSERT_EQ(application.reply(), "HTTP/1.1 200 OK changed");
  std::vector<std::unique_ptr<Waiting>> idle;
  // Three connections fill the cap of 3. None sends a whole request line, and the last sends
  // nothing, so all of them count as waiting for a request.
  for (const char* opening : {"POS", "P", ""}) {
    idle.push_back(std::make_unique<Waiting>(port, opening));
    const auto expected = idle.size();
    // The next one opens after this one is counted, which fixes who has waited longest. The wait
    // also ends on a higher count, so that the exact check below reports it.
    eventually([&] { return admission.active() >= expected; });
    ASSERT_EQ(admission.active(), expected) << "the application's connection is not counted";
  }
  // The fourth caller finds the cap reached: idle[0] has to go, and the other two stay.
  EXPECT_EQ(rawExchange("127.0.0.1", port, formPost("/echo", port, "", "value=served"), std::chrono::seconds(5)).body,
            "served");
  EXPECT_EQ(idle[0]->untilClosed(), kUnavailable) << "the longest waiting made room";
  EXPECT_FALSE(idle[1]->closedWithin(0));
  EXPECT_FALSE(idle[2]->closedWithin(0));
  // A second call on the same connection proves that it is still open and still served.
  application.send(applicationCall);
  EXPECT_EQ(application.reply(), "HTTP/1.1 200 OK changed") << "the application kept its place";
}

// At the cap a connection whose call is being served keeps its place however long it has
// waited: its work is never cut short. One whose caller does not take its reply makes room,
// and so does one that waits for its next request.
TEST(ApiServerCapTest, AConnectionBeingServedKeepsItsPlaceAndOneWhoseReplyStallsMakesRoom) {
  engine::testing::ServerThreads threads(1);
  HeldRoute held;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::get, "/held", held.handler());
  router->add(http::verb::get, "/big", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
    // 16 MiB is meant to be far more than the socket buffers take, so the write cannot end while
    // the caller does not read.
    co_return ApiReply{200, "text/plain", std::string(16 * 1024 * 1024, 'b')};
  });
  router->add(http::verb::post, "/echo", [](const ApiCall& call) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", call.postForm().get("value", "absent")};
  });
  const AccessRule access(EngineSettings{}, {});
  // A cap of 2, filled by the call in /held and the stalled reply of /big. Each further caller
  // then needs one of the places.
  CallerAdmission admission("local API", access, AdmissionLimits{2, 0, 0, 0});
  ApiServerLimits limits;
  limits.writeDeadline = std::chrono::seconds(60);  // the stalled write ends by the eviction alone
  limits.readDeadline = std::chrono::seconds(60);   // and the idle connection by it alone
  ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, limits, &admission);
  ASSERT_EQ(server.listen(0), "");
  const std::uint16_t port = server.port();
  Waiting beingServed(port, getRequest("/held"));
  // The handler has to be running before the next connection opens, or this one would still count
  // as waiting and could be evicted.
  ASSERT_TRUE(eventually([&] { return held.running.load() == 1; }));
  Waiting notTakingItsReply(port, getRequest("/big"));
  // Its reply has begun to arrive: the rest stalls in the server's write.
  ASSERT_TRUE(eventually([&] { return notTakingItsReply.unread() > 0; }));

  // Kept open: the next caller finds the cap reached again.
  Waiting first(port, "POST /echo HTTP/1.1\r\nHost: h\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 11\r\n\r\nvalue=first");
  EXPECT_EQ(first.reply(), "HTTP/1.1 200 OK first");
  EXPECT_TRUE(notTakingItsReply.reply().empty()) << "closed before its reply was whole";
  EXPECT_FALSE(beingServed.closedWithin(0)) << "the one being served kept its place";
  // Now the open ones are the held call and the idle first connection, so it is first that makes
  // room.
  EXPECT_EQ(rawExchange("127.0.0.1", port, formPost("/echo", port, "", "value=second"), std::chrono::seconds(5)).body,
            "second");
  EXPECT_EQ(first.untilClosed(), kUnavailable) << "waiting for its next request, it made room";
  held.released = true;
  // The reply arrives whole, so neither eviction touched the call in progress.
  EXPECT_EQ(beingServed.reply(), "HTTP/1.1 200 OK held");
}

// Calls without the token are served a few at once; the next wait for a turn, and past the
// queue's bound a connection that brings one more is told to come back, with an access line.
// The application's calls never wait.
TEST(ApiServerTurnsTest, CallsWithoutTheTokenAreServedAFewAtOnce) {
  engine::testing::ServerThreads threads(3);
  HeldRoute held;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::get, "/held", held.handler());
  router->add(http::verb::post, "/api/change", [](const ApiCall&) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", "changed"};
  });
  const RouteGate gate = localCallerGate(kToken);
  router->guard("/api/", gate);
  ApiServerLimits limits;
  // Two calls run and one may wait, so four connections are enough to pass both bounds.
  limits.untrustedAtOnce = 2;
  limits.untrustedQueued = 1;
  std::mutex logMu;
  std::vector<std::string> log;
  ApiServer server([&] { return threads.next(); }, router,
                   [&](std::string_view line) {
                     std::lock_guard lock(logMu);
                     log.emplace_back(line);
                   },
                   limits, nullptr, applicationCallOf(gate));
  ASSERT_EQ(server.listen(0), "");
  const std::uint16_t port = server.port();
  std::vector<std::unique_ptr<Waiting>> callers;
  // The connections run on several threads, so which of the three has to wait is not fixed. The
  // checks therefore look at the counts and not at a particular caller.
  for (int i = 0; i < 3; ++i) callers.push_back(std::make_unique<Waiting>(port, getRequest("/held")));
  // Waits for both counts at once; the separate asserts after it then tell which of them is off.
  eventually([&] { return held.running.load() == 2 && server.callsWaiting() == 1; });
  ASSERT_EQ(held.running.load(), 2);
  ASSERT_EQ(server.callsWaiting(), 1u) << "the third has queued";
  Waiting pastTheQueue(port, getRequest("/held"));
  EXPECT_EQ(pastTheQueue.untilClosed(), kUnavailable);
  {
    std::lock_guard lock(logMu);
    // The three held calls have no reply yet and so no access line, which leaves the refused one
    // as the single entry.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("| 503 |"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("| 127.0.0.1 | GET \"/held\""), std::string::npos) << log[0];
  }

  const std::string applicationCall = "POST /api/change HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                      "\r\n" + tokenLine() + "Content-Length: 0\r\n\r\n";
  // Both turns are taken and the queue is full at this point, so an answer can come only if this
  // call needs no turn.
  Waiting application(port, applicationCall);
  EXPECT_EQ(application.reply(), "HTTP/1.1 200 OK changed") << "answered while the turns are taken";

  held.released = true;
  // After the release the queued caller gets its reply too, on a turn that another gave back. The
  // highest count staying at 2 shows that it did not run beside the first two.
  for (auto& caller : callers) EXPECT_EQ(caller->reply(), "HTTP/1.1 200 OK held");
  EXPECT_EQ(held.mostAtOnce.load(), 2);
}

// The engine stops its threads and destroys their io_contexts before the API server goes, with
// calls served and others waiting for their turn: nothing of a connection, its wait for a turn
// included, may outlive the context it was made on (a fault shows under the sanitizers).
TEST(ApiServerTurnsTest, StoppingTheThreadsWithCallsServedAndQueuedLeavesNothingBehind) {
  // A pool of its own, because the test has to shut the contexts down while the server object
  // still exists.
  IoPool pool(2);
  HeldRoute held;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::get, "/held", held.handler());
  ApiServerLimits limits;
  limits.untrustedAtOnce = 1;
  auto server = std::make_unique<ApiServer>([&] { return pool.next().get_executor(); }, router,
                                            [](std::string_view) {}, limits);
  ASSERT_EQ(server->listen(0), "");
  std::vector<std::unique_ptr<Waiting>> callers;
  // With one turn, four calls make one served and three waiting; the default queue of 64 refuses
  // none of them.
  for (int i = 0; i < 4; ++i) callers.push_back(std::make_unique<Waiting>(server->port(), getRequest("/held")));
  eventually([&] { return held.running.load() == 1 && server->callsWaiting() == 3; });
  ASSERT_EQ(held.running.load(), 1);
  ASSERT_EQ(server->callsWaiting(), 3u);
  // The order is the point of the test: the contexts go first, with a handler suspended and three
  // waits queued, and the server after them. The count must fall from 3 to 0 in between, since a
  // wait left in the queue would refer to a context that is gone.
  pool.shutdown();
  EXPECT_EQ(server->callsWaiting(), 0u) << "the waits left the queue with their contexts";
  server.reset();
  // Callers that got no answer must still see their sockets closed, or they would hang until their
  // own timeouts.
  for (auto& caller : callers) EXPECT_TRUE(caller->closedWithin(5000));
}

// A new connection's request line has a short deadline of its own; the rest of the request
// then has the read deadline.
TEST(ApiServerCapTest, TheFirstRequestLineHasAShortDeadline) {
  engine::testing::ServerThreads threads;
  auto router = std::make_shared<ApiRouter>();
  router->add(http::verb::post, "/echo", [](const ApiCall& call) -> boost::asio::awaitable<ApiReply> {
    co_return ApiReply{200, "text/plain", call.postForm().get("value", "absent")};
  });
  ApiServerLimits limits;
  // The two deadlines lie far apart, 300 ms and 30 s, so the time of a close tells which one
  // caused it.
  limits.requestLineDeadline = std::chrono::milliseconds(300);
  limits.readDeadline = std::chrono::seconds(30);
  ApiServer server([&] { return threads.next(); }, router, [](std::string_view) {}, limits);
  ASSERT_EQ(server.listen(0), "");
  Waiting dribbling(server.port(), "POST /ec");
  // The request line never ends. A close within 10 s cannot come from the 30 s deadline.
  EXPECT_TRUE(dribbling.closedWithin(10000)) << "closed long before the read deadline";
  Waiting slowHead(server.port(), "POST /echo HTTP/1.1\r\nHost: h\r\n");
  // One second of silence is more than three times the short deadline, so a server that applied it
  // to the headers as well would have closed by now.
  EXPECT_FALSE(slowHead.closedWithin(1000)) << "a whole request line has the read deadline for the rest";
  slowHead.send("Content-Length: 7\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\nvalue=1");
  EXPECT_EQ(slowHead.reply(), "HTTP/1.1 200 OK 1");
}

TEST_P(ApiGate, RefusedCallsChangeNothing) {
  const auto& c = GetParam();
  std::string headers = c.headers;
  const std::string port = std::to_string(server->port());
  // Replaces each PORT, since the Origin case has it in two lines. The loop ends because the
  // digits put in never contain the word.
  for (std::size_t at; (at = headers.find("PORT")) != std::string::npos;) headers.replace(at, 4, port);
  auto reply = send("POST /api/change HTTP/1.1\r\n" + headers + "Connection: close\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(reply.status, c.status);
  // A refused call must not have reached the handler at all; an allowed one must have run it
  // exactly once.
  if (c.status == 403) {
    EXPECT_EQ(changes.load(), 0);
    EXPECT_EQ(reply.body, std::string("{\"code\":403,\"data\":{},\"msg\":\"forbidden: ") + c.reason + "\"}");
  } else {
    EXPECT_EQ(changes.load(), 1);
  }
}

// The refused cases each differ from Allowed in one point, so a wrong status or reason names the
// check at fault. Host names are matched without regard to case, a token or Host given twice is
// refused even if one of them is right, and any Origin is refused, the API's own address included.
// The names become part of the test names and so must be alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApiGate,
    ::testing::Values(
        GateCase{"Allowed", hostLine("127.0.0.1:PORT") + tokenLine(), 200, ""},
        GateCase{"AllowedLocalhost", hostLine("LocalHost:PORT") + tokenLine(), 200, ""},
        GateCase{"AllowedV6Name", hostLine("[::1]:PORT") + tokenLine(), 200, ""},
        GateCase{"NoToken", hostLine("127.0.0.1:PORT"), 403, kRefusedToken},
        GateCase{"WrongToken", hostLine("127.0.0.1:PORT") + tokenLine("0123456789abcdef0123456789abcdeX"), 403,
                 kRefusedToken},
        GateCase{"ShortToken", hostLine("127.0.0.1:PORT") + tokenLine("0123"), 403, kRefusedToken},
        GateCase{"TwoTokens", hostLine("127.0.0.1:PORT") + tokenLine() + tokenLine(), 403, kRefusedToken},
        GateCase{"ForeignHost", hostLine("evil.example:PORT") + tokenLine(), 403, kRefusedHost},
        GateCase{"LoopbackLookalike", hostLine("127.0.0.1.evil.example:PORT") + tokenLine(), 403, kRefusedHost},
        GateCase{"HostWithoutPort", hostLine("127.0.0.1") + tokenLine(), 403, kRefusedHost},
        GateCase{"HostOtherPort", hostLine("127.0.0.1:1") + tokenLine(), 403, kRefusedHost},
        GateCase{"NoHost", tokenLine(), 403, kRefusedHost},
        GateCase{"TwoHosts", hostLine("127.0.0.1:PORT") + hostLine("evil.example") + tokenLine(), 403, kRefusedHost},
        GateCase{"Origin", hostLine("127.0.0.1:PORT") + tokenLine() + "Origin: http://127.0.0.1:PORT\r\n", 403,
                 kRefusedOrigin},
        GateCase{"NullOrigin", hostLine("127.0.0.1:PORT") + tokenLine() + "Origin: null\r\n", 403, kRefusedOrigin}),
    [](const auto& info) { return std::string(info.param.name); });

// Gates run before the route lookup, so without the token an unknown path gets 403, and 404
// appears only once the gate lets the call through.
TEST_F(ApiServerFixture, TheGateCoversUnknownPathsUnderItsPrefix) {
  EXPECT_EQ(send("GET /api/unknown HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n").status, 403u);
  EXPECT_EQ(send("GET /api/unknown HTTP/1.1\r\n" + hostLine("127.0.0.1:" + std::to_string(server->port())) +
                 tokenLine() + "Connection: close\r\n\r\n")
                .status,
            404u);
}

TEST(LocalCallerGateTest, NamesLoopbackHostsWithTheirPort) {
  struct Case {
    const char* host;
    bool allowed;
  } cases[] = {{"127.0.0.1:9049", true}, {"localhost:9049", true}, {"[::1]:9049", true},
               {"127.0.0.1:09049", false}, {"127.0.0.1:9049:1", false}, {"[::1]", false},
               {"[::1:9049", false}, {"127.0.0.2:9049", false}, {"::1:9049", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isLoopbackHost(c.host, 9049), c.allowed) << c.host;
}

// The header is present and equals the empty token, and the Host and caller address fit, so a bare
// comparison of the two strings would let the call through. The gate must refuse an empty token
// before it compares.
TEST(LocalCallerGateTest, AnEmptyTokenRefusesEveryCall) {
  HttpApiRequest request{http::verb::post, "/api/x", 11};
  request.set(http::field::host, "127.0.0.1:9049");
  request.set(kApiTokenHeader, "");
  const ApiCall call{request, boost::asio::ip::make_address("127.0.0.1"), 9049};
  EXPECT_TRUE(localCallerGate("")(call).has_value());
  const ApiCall mapped{request, boost::asio::ip::make_address("10.0.0.1"), 9049};
  EXPECT_TRUE(localCallerGate(kToken)(mapped).has_value());
}

}  // namespace
}  // namespace engine::api
