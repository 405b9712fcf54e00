/*
 * Sends the engine's requests to the service and builds the forms they carry. A caller makes a
 * form with one of the builders and either awaits postService for the reply or hands the form to
 * startReport, which runs the same call as a detached task. The builders touch no shared state;
 * user names and passwords go into them enciphered with the context's key.
 */
#include "newProxy/service/ServiceCalls.h"

#include <chrono>

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/SpawnLogged.h"

namespace engine::service {

namespace asio = boost::asio;

std::string serviceUrl(const EngineAccount& account, ServiceServer server, const std::string& path) {
  return (server == ServiceServer::resource ? account.resDomain : account.loginDomain) + path;
}

// The context is held by reference while the request is suspended, so the caller must keep it
// alive until the result arrives. One account copy gives both the URL and the username, so the two
// stay consistent if the account changes meanwhile.
asio::awaitable<PostResult> postService(const ServiceContext& context, ServiceServer server, std::string path,
                                        PostForm form) {
  const EngineAccount account = context.state.account();
  co_return co_await HttpPost(serviceUrl(account, server, path), std::move(form), account.username,
                              context.service);
}

void startReport(std::shared_ptr<const ServiceContext> context, const asio::any_io_executor& executor,
                 ServiceServer server, std::string path, PostForm form) {
  // The lambda captures nothing on purpose: parameters move into the coroutine's frame, while
  // captures would die with the lambda object when startReport returns. The shared_ptr in that
  // frame keeps alive the context that postService refers to.
  auto report = [](std::shared_ptr<const ServiceContext> context, ServiceServer server, std::string path,
                   PostForm form) -> asio::awaitable<void> {
    co_await postService(*context, server, std::move(path), std::move(form));
  };
  spawnLogged(executor, report(std::move(context), server, std::move(path), std::move(form)), "service report");
}

std::int64_t unixSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

PostForm socksIpForm(const std::string& user, const std::string& cipherKey) {
  return {{"s", brindle::BdEncode(user, cipherKey)}};
}

PostForm lineListForm(const LineListQuery& query, const EngineAccount& account, const std::string& cipherKey) {
  // Query texts are sent as given, so an unused filter goes out as an empty value rather than
  // being left out.
  return {{"country", query.country},
          {"city", query.city},
          {"postal", query.postal},
          {"state", query.state},
          {"isp", query.isp},
          {"num", query.num},
          {"user", brindle::BdEncode(account.username, cipherKey)},
          {"pwd", brindle::BdEncode(account.password, cipherKey)},
          {"start_ip", query.startIp},
          {"end_ip", query.endIp}};
}

PostForm todayListForm(const std::string& user, const std::string& cipherKey) {
  return {{"username", brindle::BdEncode(user, cipherKey)}};
}

// Enciphers the user but not snText or serverText, which would otherwise be enciphered twice.
// bind_time is the moment the form is built, not when it is sent.
PostForm putTodayForm(const std::string& snText, const std::string& serverText, const std::string& ip,
                      const std::string& area, const std::string& user, const std::string& cipherKey) {
  return {{"cate", "API"},
          {"sn", snText},
          {"server", serverText},
          {"ip", ip},
          {"bind_time", std::to_string(unixSeconds())},
          {"area", area},
          {"username", brindle::BdEncode(user, cipherKey)}};
}

PostForm extractLogForm(const std::string& useType, const std::string& ip) {
  return {{"tq_type", "api"}, {"use_type", useType}, {"use_ip", ip}};
}

PostForm operateLogForm(const std::string& operate, const std::string& param) {
  return {{"operate", operate}, {"param", param}};
}

}  // namespace engine::service
