/*
 * Decides whether an account may draw by checking its local hold first and asking the service only
 * when none runs. A count of zero or less starts a new hold, which spares the service repeated
 * questions.
 */
#include "newProxy/extract/BalanceGate.h"

#include "newProxy/extract/ExtractAnswer.h"
#include "newProxy/service/BalanceHold.h"
#include "newProxy/service/ServiceCalls.h"
#include "newProxy/service/ServiceReplies.h"

namespace engine::extract {

namespace asio = boost::asio;
using namespace engine::service;

namespace {

std::int64_t drawableCount(const UserIpRes& reply, const std::string& flavourCode, DrawCount drawCount) {
  if (drawCount == DrawCount::ipNum || flavourCode == "Quenby") return reply.data.ip_num;
  if (flavourCode == "Tolvar") return reply.data.balance;
  // Any other flavour counts as zero under byFlavour, so balanceGate reports a zero balance and
  // holds the account.
  return 0;
}

}  // namespace

asio::awaitable<BalanceGateResult> balanceGate(const ServiceContext& context, const EngineAccount& account,
                                               DrawCount drawCount) {
  if (balanceHeld(context.state, account.username, unixSeconds())) co_return BalanceGateResult{{}, kBalanceIsZero};
  const auto reply = co_await postService(context, ServiceServer::resource, "/api/socks_ip",
                                          socksIpForm(account.username, context.cipherKey));
  // A missing reply and a service error return without starting a hold, so the next call asks the
  // service again.
  if (!reply.body || reply.body->empty()) co_return BalanceGateResult{{}, kFailedToGetBalance};
  const UserIpRes balance = readUserIpRes(*reply.body);
  if (balance.code != 0) co_return BalanceGateResult{{}, balance.msg};
  const std::int64_t count = drawableCount(balance, account.flavourCode, drawCount);
  // A negative count from the service draws nothing either.
  if (count <= 0) {
    holdBalance(context.state, account.username, unixSeconds());
    co_return BalanceGateResult{{}, kBalanceIsZero};
  }
  co_return BalanceGateResult{count, {}};
}

}  // namespace engine::extract
