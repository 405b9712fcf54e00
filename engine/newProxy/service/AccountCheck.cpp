/*
 * Asks the service two questions in turn and stops at the first that does not succeed. A missing
 * or empty body ends in unanswered, a nonzero code in refused with the service's own message, and
 * only two zero codes give accepted.
 */
#include "newProxy/service/AccountCheck.h"

#include "newProxy/EngineState.h"
#include "newProxy/service/ServiceCalls.h"
#include "newProxy/service/ServiceReplies.h"

namespace engine::service {

namespace {

AccountCheck unanswered(const std::string& path, const PostResult& reply) {
  // The path tells which call failed, as in "/api/socks_ip: an empty answer" when the body was
  // empty and no error was given.
  return {AccountVerdict::unanswered, path + ": " + (reply.error.empty() ? "an empty answer" : reply.error)};
}

}  // namespace

boost::asio::awaitable<AccountCheck> checkAccount(const ServiceContext& context) {
  // Held as a local value so both calls use the same account.
  const EngineAccount account = context.state.account();
  const std::string balancePath = "/api/socks_ip";
  const auto balance =
      co_await postService(context, ServiceServer::resource, balancePath, socksIpForm(account.username, context.cipherKey));
  if (!balance.body || balance.body->empty()) co_return unanswered(balancePath, balance);
  if (const UserIpRes reply = readUserIpRes(*balance.body); reply.code != 0) {
    co_return AccountCheck{AccountVerdict::refused, reply.msg};
  }
  LineListQuery oneLine;
  oneLine.num = "1";
  const std::string listPath = "/api/v2/get_line_list";
  const auto list = co_await postService(context, ServiceServer::resource, listPath,
                                         lineListForm(oneLine, account, context.cipherKey));
  if (!list.body || list.body->empty()) co_return unanswered(listPath, list);
  if (const IpListRes reply = readIpListRes(*list.body); reply.code != 0) {
    co_return AccountCheck{AccountVerdict::refused, reply.msg};
  }
  co_return AccountCheck{AccountVerdict::accepted, {}};
}

}  // namespace engine::service
