/*
 * Checks a target with a real HTTP GET, either directly or through the upstream SOCKS5 server.
 * Both checks end in judgeReply, which turns the client's result into an empty error for a success
 * status and a text otherwise. The proxied check first makes a bare SOCKS connect, so a failing
 * login or line is reported before any HTTP is tried.
 */
#include "HttpClient.h"
#include "LineCheckConnect.h"

#include "newProxy/PrintInfo.h"

namespace engine {

namespace asio = boost::asio;

namespace {

client::HttpClientOptions checkClientOptions(const LineCheckSettings& settings) {
  client::HttpClientOptions options;
  options.timeout = settings.httpTimeout;
  options.maxRedirects = settings.maxRedirects;
  options.extraCaPem = settings.extraCaPem;
  // The status decides: a target that answers 200 with a large or slowly streamed page is
  // reachable as soon as its head is in.
  options.readBody = false;
  return options;
}

client::Dialer directDetectionDialer(const LineCheckSettings& settings) {
  if (settings.directDetectionAddress.empty()) return client::directDialer();
  return client::standInDialer(settings.probeHost, settings.directDetectionAddress);
}

// No response means the request itself failed, so the client's error is returned. With a response
// outside the success range, the number is printed while the caller gets the status text.
CheckError judgeReply(const client::HttpResult& result, const char* name, const EngineState& state) {
  if (!result.response) {
    PrintInfo(state, {std::string(name) + " client.Get", result.error});
    return result.error;
  }
  if (result.response->isSuccess()) {
    PrintInfo(state, {std::string(name) + " client.Get 请求成功"});
    return {};
  }
  PrintInfo(state, {std::string(name) + " client.Get 请求失败 状态码", std::to_string(result.response->status)});
  return result.response->statusText();
}

}  // namespace

asio::awaitable<CheckError> HttpDetection(std::string protocol, std::string domain, LineCheckSettings settings,
                                          const EngineState& state) {
  const client::HttpClient client(checkClientOptions(settings), directDetectionDialer(settings));
  auto result = co_await client.get(protocol + domain);
  co_return judgeReply(result, "HttpDetection", state);
}

asio::awaitable<CheckError> RefreshUserSnWithHttp(Auth auth, std::string user, std::string password,
                                                  std::string protocol, std::string domain, Session session,
                                                  LineCheckSettings settings, const EngineState& state) {
  const auto target = probeTarget(protocol, domain, settings.probeHost);
  auto connect = co_await connectThroughLine(auth, user, password, target, session, settings);
  if (!connect.dial.socket) {
    PrintInfo(state, {"RefreshUserSnWithHttp dialer.Dial url:", target, connect.dial.error});
    co_return connect.dial.error;
  }
  // This socket has served its purpose once the connect succeeded, since the client below dials
  // its own. A failed close is therefore printed and the check goes on.
  boost::system::error_code closeError;
  connect.dial.socket->close(closeError);
  if (closeError) PrintInfo(state, {"RefreshUserSnWithHttp target.Close", closeError.message()});

  // Every connection of this client logs in at the upstream anew.
  const client::HttpClient client(checkClientOptions(settings),
                                  client::socks5Dialer(auth.ProxyServer, connect.userName, password));
  auto result = co_await client.get(protocol + domain);
  co_return judgeReply(result, "RefreshUserSnWithHttp", state);
}

}  // namespace engine
