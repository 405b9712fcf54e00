#pragma once
// The answers of the extraction endpoints, always HTTP 200: plain text, JsonReturn, or the rows
// as {"code":..,"data":[rows],"msg":..} with each row's keys in their fixed order.
#include <string>
#include <vector>

#include "newProxy/ApiReply.h"

namespace engine::extract {

inline constexpr const char* kPleaseLoginAgain = "please login again";
inline constexpr const char* kBalanceIsZero = "Balance is zero";
inline constexpr const char* kFailedToGetBalance = "Failed to get balance";
inline constexpr const char* kChangeParameters = "Please change the parameters";
inline constexpr const char* kNoMatchingIp =
    "Currently no IP matching the setting conditions has been found, please change the parameters.";

// A bound port as the script is to use it.
struct IpOutList {
  std::string ip;
  int port = 0;
  std::string country;
  std::string state;
  std::string city;
  std::string zip;
  std::string out_ip;
};

// A today-list IP as listed.
struct TodayProxyList {
  std::string ip;
  std::string country;
  std::string state;
  std::string city;
  std::string zip;
  std::string out_ip;
  std::string sn;
};

// "text/plain;charset=UTF-8".
ApiReply textAnswer(std::string body);
// The server's default text type, for "please login again" and "success".
ApiReply shortTextAnswer(std::string body);
// Plain text when t is exactly "txt", JsonReturn with code -1 otherwise.
ApiReply failureAnswer(const std::string& t, const std::string& msg);

ApiReply rowsAnswer(int code, const std::string& msg, const std::vector<IpOutList>& rows);
ApiReply rowsAnswer(int code, const std::string& msg, const std::vector<TodayProxyList>& rows);

// "ip:port\r\n" for each of the first limit rows.
std::string ipOutText(const std::vector<IpOutList>& rows, std::size_t limit);
// "sn:out_ip\r\n" for each of the first limit rows.
std::string todayProxyText(const std::vector<TodayProxyList>& rows, std::size_t limit);

// "2,198.51.100.7,198.51.100.9,": the count of rows, then each row's exit IP.
template <typename Row>
std::string countAndExitIps(const std::vector<Row>& rows) {
  std::string param = std::to_string(rows.size()) + ",";
  for (const auto& row : rows) param += row.out_ip + ",";
  return param;
}

}  // namespace engine::extract
