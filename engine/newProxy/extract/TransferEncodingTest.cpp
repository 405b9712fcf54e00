// The local API's request framing: a body is delimited by Content-Length or, in HTTP/1.1, by
// the chunked coding alone. A request with any other Transfer-Encoding is refused on every route before it
// reaches one, and its connection is closed, so the bytes after its head are never read as
// another request. Against the stand-in service, so that a call that got through would show
// as a service request, a bound port or a freed one.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "newProxy/api/LocalCallerGate.h"
#include "testing/ExtractionHarness.h"

namespace engine::testing {
namespace {

struct Route {
  const char* method;
  std::string target;
  bool withToken;
};

// Everything this connection got until the engine closed it (3 s at most).
std::string exchangeUntilClosed(std::uint16_t apiPort, const std::string& bytes) {
  RawClient client(apiPort);
  client.send(bytes);
  return client.receiveAll(3000);
}

std::size_t repliesIn(const std::string& bytes) {
  std::size_t count = 0;
  for (auto at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1)) ++count;
  return count;
}

TEST(ApiRequestFraming, ATransferEncodingOtherThanChunkedIsRefusedOnEveryRouteAndChangesNothing) {
  ExtractionHarness harness;
  if (!harness.skipReason().empty()) GTEST_SKIP() << harness.skipReason();
  harness.offerLines(harness.exitSafeLines(2));
  harness.seedToday(harness.exitSafeLines(2));
  const int bound = harness.firstPort();
  const int free = harness.firstPort() + 1;
  ASSERT_EQ(harness.engine().setPortSession(bound, Session{"SN1", "srv", "US", "Austin", "sess7", kIspIpTime,
                                                           "127.0.0.1", 9, "1", "192.0.2.1"}),
            "");
  const std::string api = std::to_string(harness.apiPort());
  const std::string port = std::to_string(free);
  const std::vector<Route> routes = {
      {"POST", "/api/get_server_status", true},
      {"POST", "/api/set_port_session", true},
      {"POST", "/api/set_static_port", true},
      {"POST", "/api/del_port_session", true},
      {"POST", "/api/stop_port_check", true},
      {"POST", "/api/freed_proxy_port", true},
      {"GET", "/v1/ips?num=1&port=" + port, false},
      {"GET", "/v1/today_random_ip?num=1&port=" + port, false},
      {"GET", "/v1/today_proxy_list?num=1", false},
      {"GET", "/v1/today_custom_ip?sn=1&port=" + port, false},
  };
  // HTTP/1.0 knows no transfer coding: even chunked, in any letter case or beside a
  // Content-Length, leaves its framing faulty.
  const std::vector<std::pair<const char*, std::string>> codings = {
      {"HTTP/1.1", "Transfer-Encoding: chunked, identity\r\n"},
      {"HTTP/1.1", "Transfer-Encoding: identity\r\n"},
      {"HTTP/1.1", "Transfer-Encoding: gzip\r\n"},
      {"HTTP/1.1", "Transfer-Encoding: gzip, chunked\r\n"},
      {"HTTP/1.1", "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"},
      {"HTTP/1.1", "Transfer-Encoding: chunked,\r\n"},
      {"HTTP/1.0", "Transfer-Encoding: chunked\r\n"},
      {"HTTP/1.0", "Transfer-Encoding: ChunKed\r\n"},
      {"HTTP/1.0", "Transfer-Encoding: chunked\r\nContent-Length: 17\r\n"},
      {"HTTP/1.0", "Transfer-Encoding: identity\r\n"},
      {"HTTP/1.0", "Transfer-Encoding: gzip, chunked\r\n"},
  };
  // A chunked body that would free the bound port if it were read as one.
  const std::string form = "port=" + std::to_string(bound);
  char size[16];
  std::snprintf(size, sizeof size, "%zx", form.size());
  const std::string body = "Content-Type: application/x-www-form-urlencoded\r\n\r\n" + std::string(size) + "\r\n" +
                           form + "\r\n0\r\n\r\n";
  const std::string token = std::string(api::kApiTokenHeader) + ": " + harness.engine().apiToken() + "\r\n";
  harness.service().clearRecords();
  for (const auto& route : routes) {
    for (const auto& [version, coding] : codings) {
      const std::string head = std::string(route.method) + " " + route.target + " " + version +
                               "\r\nHost: 127.0.0.1:" + api + "\r\n" + (route.withToken ? token : "") + coding;
      const std::string answer = exchangeUntilClosed(harness.apiPort(), head + body);
      const std::string where = route.target + " " + version + " " + coding;
      EXPECT_EQ(answer.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << where << answer;
      EXPECT_EQ(repliesIn(answer), 1u) << "closed after the refusal: " << where << answer;
    }
  }
  EXPECT_TRUE(harness.service().records().empty()) << "nothing asked of the service";
  const auto kept = harness.engine().session(bound);
  EXPECT_TRUE(kept && kept->isBound()) << "nothing freed";
  const auto untouched = harness.engine().session(free);
  EXPECT_FALSE(untouched && untouched->isBound()) << "nothing bound";

  // The one coding that frames a body, in any case, is served.
  const std::string chunked = "POST /api/get_server_status HTTP/1.1\r\nHost: 127.0.0.1:" + api + "\r\n" + token +
                              "Transfer-Encoding: ChunKed\r\nConnection: close\r\n\r\n0\r\n\r\n";
  const std::string served = exchangeUntilClosed(harness.apiPort(), chunked);
  EXPECT_EQ(served.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << served;
  EXPECT_NE(served.find("Started successfully"), std::string::npos) << served;
}

}  // namespace
}  // namespace engine::testing
