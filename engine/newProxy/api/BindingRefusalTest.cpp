// Every refusal of the binding routes, in the order the application relies on, with the
// exact code and message; refusals store no binding.
#include "testing/EngineHarness.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <gtest/gtest.h>

namespace engine::api {
namespace {

using engine::testing::EngineHarness;

// One form to post and the answer it must get. The name is printed with a failed check, since many
// cases run inside one test.
struct RefusalCase {
  const char* name;
  client::FormFields fields;  // values marked "enc:" are brindle-encoded first
  int code;
  std::string msg;
};

// Fills in what a case table cannot hold because it is built before the harness exists: encoded
// values and the harness's proxy port. The fields are taken by value, so the table keeps its
// marks.
client::FormFields encodeMarked(const EngineHarness& harness, client::FormFields fields, std::uint16_t port) {
  for (auto& [key, value] : fields) {
    // substr(4) drops the mark itself, so "enc:SN1" sends the encoded form of "SN1". A value
    // without the mark goes out as written, which is how "garbage" reaches the route undecodable.
    if (value.starts_with("enc:")) value = harness.enc(value.substr(4));
    if (value == "PORT") value = std::to_string(port);
  }
  return fields;
}

// Posts the cases one after another to a single engine, so a binding stored by one case would
// still be seen by the checks of the cases after it.
void expectRefusals(const char* path, const std::vector<RefusalCase>& cases) {
  EngineHarness harness;
  const auto port = harness.proxyPort();
  for (const auto& c : cases) {
    auto reply = harness.post(path, encodeMarked(harness, c.fields, port));
    // A failed ASSERT leaves this function, so the remaining cases do not run; the EXPECT checks
    // below let the loop go on. The refusal is told by the code in the body, as the HTTP status is
    // 200 even then.
    ASSERT_EQ(reply.status, 200u) << c.name;
    auto json = harness.brindleJson(reply);
    EXPECT_EQ(json.at("code").as_int64(), c.code) << c.name;
    EXPECT_EQ(json.at("msg").as_string(), c.msg) << c.name;
    EXPECT_TRUE(json.at("data").as_object().empty()) << c.name;
    // A port the engine has no entry for counts as unbound too: value_or puts a default Session in
    // its place.
    EXPECT_FALSE(harness.engine().session(port).value_or(Session{}).isBound()) << c.name;
  }
}

// The cases start from one form and change a field at a time, so each message can be traced to
// that field. A refused field answers -1, while a missing forward answers 100.
TEST(SetPortSessionRoute, RefusesInOrder) {
  const client::FormFields base = {{"sn", "enc:SN1"}, {"server", "enc:srv"}, {"port", "PORT"},
                                   {"area", "US-CA"}, {"session_id", "sess"}, {"sync", "0"}};
  // Copies the base form in its own order, with the named fields replaced or left out. The base
  // itself is never changed, so the cases do not affect each other.
  auto with = [&](std::initializer_list<std::pair<std::string, std::string>> changes) {
    client::FormFields fields;
    for (const auto& field : base) {
      bool replaced = false;
      for (const auto& [key, value] : changes) {
        if (key == field.first) {
          // "<absent>" leaves the field out, while "" sends it without text. The route tells the
          // two apart for the port: "0 Error" when it is absent, " Error" when it is empty.
          if (value != "<absent>") fields.emplace_back(key, value);
          // Set for a dropped field as well, otherwise the base value would be copied back below.
          replaced = true;
        }
      }
      if (!replaced) fields.push_back(field);
    }
    return fields;
  };
  // The port and area messages repeat the text that was sent, so "70000" gives "70000 Error". An
  // area needs two parts here: "US" is refused where "US-CA" passes.
  expectRefusals("/api/set_port_session",
                 {
                     {"NothingSent", {}, -1, "Sn Empty"},
                     {"EmptySn", with({{"sn", ""}}), -1, "Sn Empty"},
                     {"NoServer", with({{"server", "<absent>"}}), -1, "Server Empty"},
                     {"NoPort", with({{"port", "<absent>"}}), -1, "0 Error"},
                     {"EmptyPort", with({{"port", ""}}), -1, " Error"},
                     {"PortNotANumber", with({{"port", "abc"}}), -1, "abc Error"},
                     {"NegativePort", with({{"port", "-3"}}), -1, "-3 Error"},
                     {"PortAbove65535", with({{"port", "70000"}}), -1, "70000 Error"},
                     {"NoArea", with({{"area", "<absent>"}}), -1, " Error"},
                     {"AreaOfOnePart", with({{"area", "US"}}), -1, "US Error"},
                     {"NoSession", with({{"session_id", "<absent>"}}), -1, "Session Empty"},
                     {"SnNotBrindle", with({{"sn", "garbage"}}), -1, "Sn Error"},
                     {"ServerNotBrindle", with({{"server", "garbage"}}), -1, "Server Error"},
                     {"NoForward", base, 100, "Forward Empty"},
                     {"ForwardWithoutPort", with({{"forward", "enc:127.0.0.1"}}), 100, "Forward Empty"},
                     {"ForwardIpv6", with({{"forward", "enc:::1:1080"}}), 100, "Forward Empty"},
                 });
}

// The forms grow by one field at a time, which pins the order of the checks: port, area, session,
// then forward. An area of one part, "JP", is accepted by this route, and a forward that cannot be
// deciphered gets the same answer as none.
TEST(SetStaticPortRoute, RefusesInOrder) {
  expectRefusals("/api/set_static_port",
                 {
                     {"NothingSent", {}, -1, "0 Error"},
                     {"PortNotANumber", {{"port", "x1"}}, -1, "x1 Error"},
                     {"NoArea", {{"port", "PORT"}}, -1, "Area Empty"},
                     {"NoSession", {{"port", "PORT"}, {"area", "JP"}}, -1, "Session Empty"},
                     {"NoForward", {{"port", "PORT"}, {"area", "JP"}, {"session_id", "s"}}, 100, "Forward Empty"},
                     {"ForwardNotBrindle", {{"port", "PORT"}, {"area", "JP"}, {"session_id", "s"}, {"forward", "x"}},
                      100, "Forward Empty"},
                 });
}

// The session id is written to the account before the sn is deciphered, so it stays even though
// "garbage" is then refused. The reply is not looked at, only the state left behind.
TEST(SetPortSessionRoute, KeepsTheSessionIdEvenWhenALaterStepRefuses) {
  EngineHarness harness;
  harness.post("/api/set_port_session", {{"sn", "garbage"}, {"server", "x"}, {"port", "5"}, {"area", "US-CA"},
                                         {"session_id", "kept-session"}});
  EXPECT_EQ(harness.engine().state().account().session, "kept-session");
}

TEST(BindingRoutes, APortThatCannotListenIsRefusedAndNotBound) {
  EngineHarness harness;
  boost::asio::io_context io;
  // Port 0 lets the system pick a free port, which local_endpoint() then reports. The acceptor has
  // to live until the end of the test, because its destruction would release the port and let the
  // engine listen there.
  boost::asio::ip::tcp::acceptor taken(io, {boost::asio::ip::address_v4::any(), 0});  // another program's port
  const auto port = std::to_string(taken.local_endpoint().port());
  // The other fields are filled in and the forward has both its parts, so the request gets as far
  // as opening the listener and is refused there.
  auto isp = harness.brindleJson(harness.post(
      "/api/set_port_session", {{"sn", harness.enc("SN1")}, {"server", harness.enc("srv")}, {"port", port},
                                {"area", "US-CA"}, {"session_id", "s"}, {"sync", "0"},
                                {"forward", harness.enc("127.0.0.1:9")}}));
  EXPECT_EQ(isp.at("code").as_int64(), -1);
  EXPECT_EQ(isp.at("msg").as_string(), port + " Error");
  auto fixed = harness.brindleJson(harness.post(
      "/api/set_static_port",
      {{"port", port}, {"area", "JP"}, {"session_id", "s"}, {"sync", "0"}, {"forward", harness.enc("127.0.0.1:9")}}));
  EXPECT_EQ(fixed.at("msg").as_string(), port + " Error");
  EXPECT_FALSE(harness.engine().session(std::stoi(port)).value_or(Session{}).isBound());
}

// Bodies are compared as whole strings, so the order of the keys and the spacing count, and the
// replies are read without deciphering. All cases share one engine, and the session checks at the
// end depend on what the table did.
TEST(PortRoutes, AnswerPlainJson) {
  EngineHarness harness;
  // The one port in the table whose check may be stopped: its neighbours on both sides and the API
  // port are refused. Deleting is wider and takes 4321 as well, refusing only what is outside
  // 1..65535 or not a number.
  const std::string inRange = std::to_string(harness.proxyPort());
  struct Case {
    const char* path;
    client::FormFields fields;
    std::string body;
  } cases[] = {
      {"/api/get_server_status", {}, R"({"code":0,"data":{},"msg":"Started successfully"})"},
      {"/api/freed_proxy_port", {}, R"({"code":0,"data":{},"msg":"OK"})"},
      {"/api/del_port_session", {}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/del_port_session", {{"port", "abc"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/del_port_session", {{"port", "-1"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/del_port_session", {{"port", "65536"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/del_port_session", {{"port", "4321"}}, R"({"code":0,"data":{},"msg":"OK"})"},
      {"/api/stop_port_check", {}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", "abc"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", "65536"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      // A port outside the range has no check to stop.
      {"/api/stop_port_check", {{"port", "4322"}}, R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", std::to_string(harness.proxyPort() - 1)}},
       R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", std::to_string(harness.proxyPort() + 1)}},
       R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", std::to_string(harness.apiPort())}},
       R"({"code":-1,"data":{},"msg":"Port ERROR"})"},
      {"/api/stop_port_check", {{"port", inRange}}, R"({"code":0,"data":{},"msg":"OK"})"},
      {"/api/stop_port_check", {{"port", inRange}, {"check_id", "7"}}, R"({"code":0,"data":{},"msg":"OK"})"},
  };
  // EXPECT rather than ASSERT, so one wrong reply does not hide the others or keep the later
  // requests from being sent.
  for (const auto& c : cases) {
    auto reply = harness.post(c.path, c.fields);
    EXPECT_EQ(reply.status, 200u) << c.path;
    EXPECT_EQ(reply.body, c.body) << c.path;
    EXPECT_NE(reply.head.find("Content-Type: application/json; charset=utf-8"), std::string::npos) << reply.head;
  }
  // A port never known gets an empty entry when freed; a refused stop leaves it unknown.
  ASSERT_TRUE(harness.engine().session(4321).has_value());
  // The ASSERT before this ends the test when there is no entry, so the optional is dereferenced
  // only when it holds one.
  EXPECT_FALSE(harness.engine().session(4321)->isBound());
  EXPECT_FALSE(harness.engine().session(4322).has_value());
}

// The requests are written by hand because the method itself is under test. They carry the token
// header, so a 405 or 404 is the router's answer and not a refusal of the caller.
TEST(PortRoutes, AWrongMethodIsNotAllowedAndAnUnknownPathNotFound) {
  EngineHarness harness;
  const auto call = [&](const std::string& requestLine) {
    // The token header is joined directly to "Connection", so it has to bring its own line end.
    // The empty line closes the headers, and no body follows.
    return engine::testing::rawExchange(
        "127.0.0.1", harness.apiPort(),
        requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(harness.apiPort()) + "\r\n" + harness.tokenHeader() +
            "Connection: close\r\n\r\n");
  };
  // Both directions are covered: other methods on POST routes, and POST on a GET route. The Allow
  // header must name the method that the path does take.
  const std::pair<const char*, const char*> wrongMethods[] = {
      {"GET /api/set_port_session HTTP/1.1", "Allow: POST\r\n"},
      {"PUT /api/get_server_status HTTP/1.1", "Allow: POST\r\n"},
      {"POST /v1/ips HTTP/1.1", "Allow: GET\r\n"},
  };
  for (const auto& [line, allow] : wrongMethods) {
    auto reply = call(line);
    EXPECT_EQ(reply.status, 405u) << line;
    EXPECT_NE(reply.head.find(allow), std::string::npos) << line << "\n" << reply.head;
  }
  auto unknown = call("GET /api/nothing HTTP/1.1");
  EXPECT_EQ(unknown.status, 404u);
  // The body is matched exactly, so even a line end after the text would fail.
  EXPECT_EQ(unknown.body, "404 page not found");
}

}  // namespace
}  // namespace engine::api
