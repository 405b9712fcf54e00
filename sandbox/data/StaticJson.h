#pragma once
// The JSON forms in which the static half leaves the service: a line of the static list, a
// taken IP of the used list, the packages per country of one ISP type, the account's static
// balances and the static countries. ip (of static lines), sn, server, forward and the
// credentials travel as brindle text; the used list's ip is plain.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <string>
#include <vector>

#include "SandboxCipher.h"
#include "StaticStock.h"

namespace sandbox {

boost::json::object staticLineJson(const StaticLine& line, const SandboxCipher& cipher,
                                   const std::string& forwardAddress);
boost::json::object staticTakeJson(const StaticTake& take, const SandboxCipher& cipher,
                                   const std::string& forwardAddress, std::int64_t now);
// {allbalance, lists: [{country, balance, pak_list}]} for the packages of ispType, countries
// in the order their first package comes.
boost::json::object staticAreaInfoJson(const std::vector<StaticPackage>& packages, int ispType);
// {total_balance, lists: [{isp_type, country, balance, pak_name, pak_id, static_id}]}.
boost::json::object staticBalanceJson(const std::vector<StaticPackage>& packages);
boost::json::array staticCountriesJson();

}  // namespace sandbox
