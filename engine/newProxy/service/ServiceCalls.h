#pragma once
// Every request the engine makes of the service, built on HttpPost. Account values are copied
// under accountMu when a request starts; no lock is held while it runs.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "newProxy/EngineAccount.h"
#include "newProxy/service/HttpPost.h"
#include "newProxy/service/ServiceContext.h"

namespace engine::service {

enum class ServiceServer { resource, pc };

// The base URL given at start with the path appended as it is.
std::string serviceUrl(const EngineAccount& account, ServiceServer server, const std::string& path);

boost::asio::awaitable<PostResult> postService(const ServiceContext& context, ServiceServer server,
                                               std::string path, PostForm form);

// Runs the request as a task of its own; its reply and its failure are dropped.
void startReport(std::shared_ptr<const ServiceContext> context, const boost::asio::any_io_executor& executor,
                 ServiceServer server, std::string path, PostForm form);

std::int64_t unixSeconds();

// The forms, by path.
PostForm socksIpForm(const std::string& user, const std::string& cipherKey);
struct LineListQuery {
  std::string country, city, postal, state, isp, num, startIp, endIp;
};
PostForm lineListForm(const LineListQuery& query, const EngineAccount& account, const std::string& cipherKey);
PostForm todayListForm(const std::string& user, const std::string& cipherKey);
// snText and serverText are already brindle texts.
PostForm putTodayForm(const std::string& snText, const std::string& serverText, const std::string& ip,
                      const std::string& area, const std::string& user, const std::string& cipherKey);
PostForm extractLogForm(const std::string& useType, const std::string& ip);
PostForm operateLogForm(const std::string& operate, const std::string& param);

}  // namespace engine::service
