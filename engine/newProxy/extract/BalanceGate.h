#pragma once
// Whether the account may still draw IPs, and how many: asked of the service, unless the
// account's balance hold still runs.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "newProxy/EngineAccount.h"
#include "newProxy/service/ServiceContext.h"

namespace engine::extract {

enum class DrawCount {
  ipNum,      // the today-list endpoints: always "ip_num"
  byFlavour,  // "/v1/ips": "ip_num" for Quenby, "balance" for Tolvar, none for any other flavour
};

struct BalanceGateResult {
  std::optional<std::int64_t> count;  // set (and above 0) when drawing may go on
  std::string failure;                // the answer's message otherwise
};

boost::asio::awaitable<BalanceGateResult> balanceGate(const service::ServiceContext& context,
                                                      const EngineAccount& account, DrawCount drawCount);

}  // namespace engine::extract
