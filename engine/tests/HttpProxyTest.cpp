// The HTTP proxy side of a port against real peers: one client connection carrying requests to
// several sites in turn, bodies framed by length and chunks, pipelined requests, and the
// answers a client gets when the upstream or the site fails.
#include <thread>

#include "EngineFixture.h"
#include "utils/Protocol.h"

namespace engine::testing {
namespace {

struct Response {
  std::string head;  // status line and fields, through the blank line
  std::string body;  // decoded
};

// A line through its CR LF; empty at the end of the stream.
std::string readLine(RawClient& client) {
  std::string line;
  while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
    const std::string byte = client.receive(1);
    if (byte.empty()) return {};
    line += byte;
  }
  return line;
}

// Reads one response off the connection, decoding its body by its own framing; reads to the
// close when there is none.
Response readResponse(RawClient& client) {
  Response response;
  for (std::string line = readLine(client); !line.empty(); line = readLine(client)) {
    response.head += line;
    if (line == "\r\n") break;
  }
  std::string lower = response.head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("transfer-encoding: chunked") != std::string::npos) {
    for (std::string line = readLine(client); !line.empty() && std::stoul(line, nullptr, 16) > 0;
         line = readLine(client)) {
      response.body += client.receive(std::stoul(line, nullptr, 16));
      client.receive(2);
    }
    for (std::string trailer = readLine(client); !trailer.empty() && trailer != "\r\n"; trailer = readLine(client)) {
    }
  } else if (const auto at = lower.find("content-length: "); at != std::string::npos) {
    response.body = client.receive(std::stoul(lower.substr(at + 16)));
  } else {
    response.body = client.receiveAll();
  }
  return response;
}

std::string request(const std::string& method, const std::string& url, const std::string& fields = {},
                    const std::string& body = {}) {
  return method + " " + url + " HTTP/1.1\r\nHost: ignored\r\nProxy-Authorization: Basic c2VjcmV0OnB3\r\n"
                              "Proxy-Connection: keep-alive\r\n" +
         fields + "\r\n" + body;
}

// The head ends in a blank line and every line of it ends in CR LF.
bool hasCrlfHead(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  for (auto at = answer.find('\n'); at < end; at = answer.find('\n', at + 1)) {
    if (at == 0 || answer[at - 1] != '\r') return false;
  }
  return true;
}

std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = patternByte(i);
  return bytes;
}

std::string sumOf(const std::string& bytes) {
  return std::to_string(bytes.size()) + " " + hex64(fnv64(bytes.data(), bytes.size()));
}

std::string chunked(const std::string& bytes, std::size_t piece) {
  std::string body;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const auto part = bytes.substr(at, piece);
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    body += size + part + "\r\n";
  }
  return body + "0\r\n\r\n";
}

class HttpProxy : public EngineFixture {
 protected:
  std::string url(const LoopbackHttpTarget& site, const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(site.port()) + path;
  }
  LoopbackHttpTarget otherSite;
};

TEST_F(HttpProxy, OneClientConnectionCarriesRequestsToSeveralSitesEachOnItsOwn) {
  bindAll();
  RawClient client(ispPort());
  const std::string upload = pattern(200 * 1024);
  const std::string chunkedUpload = pattern(70 * 1000 + 17);

  client.send(request("GET", url(target, "/hello?first")));
  auto first = readResponse(client);
  EXPECT_EQ(first.body, "hello from target");
  EXPECT_NE(first.head.find("Connection: keep-alive\r\n"), std::string::npos) << first.head;

  client.send(request("GET", url(otherSite, "/hello?second")));
  EXPECT_EQ(readResponse(client).body, "hello from target");

  // A body by length with the next request right behind it in the same write.
  client.send(request("POST", url(target, "/sum"), "Content-Length: " + std::to_string(upload.size()) + "\r\n", upload) +
              request("GET", url(otherSite, "/chunked/3500")));
  EXPECT_EQ(readResponse(client).body, sumOf(upload));
  EXPECT_EQ(readResponse(client).body, pattern(3500));

  client.send(request("PUT", url(otherSite, "/sum"), "Transfer-Encoding: chunked\r\n", chunked(chunkedUpload, 4096)));
  EXPECT_EQ(readResponse(client).body, sumOf(chunkedUpload));

  // An answer that only the close ends closes the client connection after it.
  client.send(request("GET", url(target, "/unframed/5000")));
  const auto last = readResponse(client);
  EXPECT_EQ(last.body, pattern(5000));
  EXPECT_NE(last.head.find("Connection: close\r\n"), std::string::npos) << last.head;

  const auto heads = target.requestHeads();
  const auto otherHeads = otherSite.requestHeads();
  ASSERT_EQ(heads.size(), 3u);
  ASSERT_EQ(otherHeads.size(), 3u);
  EXPECT_EQ(heads[0].rfind("GET /hello?first HTTP/1.1\r\n", 0), 0u) << heads[0];
  EXPECT_EQ(heads[1].rfind("POST /sum HTTP/1.1\r\n", 0), 0u) << heads[1];
  EXPECT_EQ(heads[2].rfind("GET /unframed/5000 HTTP/1.1\r\n", 0), 0u) << heads[2];
  EXPECT_EQ(otherHeads[0].rfind("GET /hello?second HTTP/1.1\r\n", 0), 0u) << otherHeads[0];
  EXPECT_EQ(otherHeads[1].rfind("GET /chunked/3500 HTTP/1.1\r\n", 0), 0u) << otherHeads[1];
  EXPECT_EQ(otherHeads[2].rfind("PUT /sum HTTP/1.1\r\n", 0), 0u) << otherHeads[2];
  for (const auto& head : heads) EXPECT_EQ(head.find("Proxy-"), std::string::npos) << head;
  for (const auto& head : otherHeads) EXPECT_EQ(head.find("Proxy-"), std::string::npos) << head;
}

TEST_F(HttpProxy, CurlReusesItsProxyConnectionAcrossSites) {
  bindAll();
  // One line per transfer: the connections it had to open for it.
  const CurlResult result = runCurl({"-s", "-w", "%{http_code} %{num_connects}\\n", "-x",
                                     "http://127.0.0.1:" + std::to_string(ispPort()), "-o", "/dev/null",
                                     url(target, "/hello"), "-o", "/dev/null", url(otherSite, "/chunked/2000"), "-o",
                                     "/dev/null", url(target, "/bytes/100000")});
  EXPECT_EQ(result.body, "200 1\n200 0\n200 0\n");
}

TEST_F(HttpProxy, ClientAskingToCloseGetsItsAnswerThenTheClose) {
  bindAll();
  RawClient client(ispPort());
  client.send(request("GET", url(target, "/hello"), "Connection: close\r\n") + request("GET", url(otherSite, "/hello")));
  const auto answer = readResponse(client);
  EXPECT_EQ(answer.body, "hello from target");
  EXPECT_NE(answer.head.find("Connection: close\r\n"), std::string::npos) << answer.head;
  EXPECT_EQ(client.receiveAll(), "");
  EXPECT_TRUE(otherSite.requestHeads().empty());
}

// RFC 9112 section 6.3: a request body whose end cannot be told gets 400 and the close.
TEST_F(HttpProxy, RequestBodiesThatCannotBeFramedAreRefused) {
  bindAll();
  const struct {
    const char* fields;
    const char* body;
    const char* reason;
  } cases[] = {
      {"Content-Length: 5\r\nContent-Length: 6\r\n", "hello", "invalid Content-Length"},
      {"Transfer-Encoding: gzip\r\n", "hello", "unsupported Transfer-Encoding"},
      {"Transfer-Encoding: chunked, identity\r\n", "5\r\nhello\r\n0\r\n\r\n", "unsupported Transfer-Encoding"},
      {"Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", "5\r\nhello\r\n0\r\n\r\n",
       "unsupported Transfer-Encoding"},
  };
  for (const auto& c : cases) {
    RawClient client(ispPort());
    client.send(request("POST", url(target, "/sum"), c.fields, c.body));
    EXPECT_EQ(client.receiveAll(), sps::badRequestText(c.reason)) << c.fields;
  }
  EXPECT_TRUE(target.requestHeads().empty());
}

// What an HTTP client is told, by status line, when its request cannot go through.
TEST_F(HttpProxy, StatusWhenTheRequestCannotGoThrough) {
  bindAll();
  const int deadUpstream = freePort();  // nothing listens there
  const int closedSitePort = freePort();
  const int unreachablePort = freePortRange(1);
  ASSERT_EQ(proxyEngine.setPortSession(unreachablePort, ispSession(deadUpstream)), "");
  const std::string closedSite = "127.0.0.1:" + std::to_string(closedSitePort);
  const struct {
    const char* name;
    int port;
    std::string request;
    const char* statusLine;
    const char* reason;
  } cases[] = {
      {"plain, port not bound", unboundPort(), request("GET", "http://" + closedSite + "/"), "HTTP/1.1 401 Unauthorized",
       "The IP specified by the port is not available"},
      {"CONNECT, port not bound", unboundPort(), "CONNECT " + closedSite + " HTTP/1.1\r\n\r\n",
       "HTTP/1.1 401 Unauthorized", "The IP specified by the port is not available"},
      {"plain, upstream unreachable", unreachablePort, request("GET", "http://" + closedSite + "/"),
       "HTTP/1.1 502 Bad Gateway", "upstream dial failed"},
      {"CONNECT, upstream unreachable", unreachablePort, "CONNECT " + closedSite + " HTTP/1.1\r\n\r\n",
       "HTTP/1.1 502 Bad Gateway", "upstream dial failed"},
      {"plain, site refused", ispPort(), request("GET", "http://" + closedSite + "/"), "HTTP/1.1 502 Bad Gateway",
       "upstream connect failed"},
      {"CONNECT, site refused", ispPort(), "CONNECT " + closedSite + " HTTP/1.1\r\n\r\n", "HTTP/1.1 502 Bad Gateway",
       "upstream connect failed"},
      {"plain, upstream refuses the login", wrongUserPort(), request("GET", url(target, "/hello")),
       "HTTP/1.1 502 Bad Gateway", "upstream login refused"},
  };
  for (const auto& c : cases) {
    RawClient client(c.port);
    client.send(c.request);
    const std::string answer = client.receiveAll();
    EXPECT_EQ(answer.substr(0, answer.find_first_of("\r\n")), c.statusLine) << c.name << ": " << answer;
    EXPECT_NE(answer.find(c.reason), std::string::npos) << c.name << ": " << answer;
    // The ports take no credentials: no answer may make a browser ask for a password.
    EXPECT_EQ(answer.find("WWW-Authenticate"), std::string::npos) << c.name;
    EXPECT_TRUE(hasCrlfHead(answer)) << c.name << ": " << answer;
  }
}

}  // namespace
}  // namespace engine::testing
