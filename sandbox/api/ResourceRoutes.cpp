/*
 * Answers the resource server's form requests by matching the path, deciphering the credentials
 * and reading or changing the shared SandboxData. Each handler settles who is asking before it
 * touches lines or entries, and refuses with code 1 and a message. Whatever putToday stores for an
 * account is what getToday lists for it.
 */
#include "ResourceRoutes.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include "LineJson.h"
#include "AsciiCase.h"

namespace sandbox {
namespace {

// A page of the line list never holds more than this, however many are asked for.
constexpr long long kMaxLinesPerRequest = 500;

// The whole text must be a number: "12" gives 12, while "12a", "+12", an empty text and a value
// too large for long long give nullopt.
std::optional<long long> decimal(const std::string& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string nowSecondsText() {
  using namespace std::chrono;
  return std::to_string(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

LineFilter filterOf(const SandboxRecord& request) {
  return {request.formValue("country"), request.formValue("state"),    request.formValue("city"),
          request.formValue("postal"),  request.formValue("isp"),      request.formValue("start_ip"),
          request.formValue("end_ip")};
}

}  // namespace

std::optional<ApiReply> ResourceRoutes::handle(const SandboxRecord& request) const {
  if (request.path == "/api/socks_ip") return socksIp(request);
  if (request.path == "/api/v2/get_line_list") return lineList(request);
  if (request.path == "/api/get_tl") return getToday(request);
  if (request.path == "/api/put_tl") return putToday(request);
  return std::nullopt;
}

// A field that does not decipher and a name without an account both end as nullopt, so callers
// answer the two alike.
std::optional<SandboxAccount> ResourceRoutes::accountOf(const SandboxRecord& request, const char* field) const {
  auto username = data_.cipher().decipher(request.formValue(field));
  if (!username) return std::nullopt;
  return data_.account(*username);
}

ApiReply ResourceRoutes::socksIp(const SandboxRecord& request) const {
  auto account = accountOf(request, "s");
  if (!account) return failure(1, kNoSuchUser);
  return success(boost::json::object{{"ip_num", account->ipNum}, {"balance", account->balance}});
}

// The application asks for lines signed out too, with both credentials empty: a visitor may
// browse the list. Credentials that are given must be an account's.
ApiReply ResourceRoutes::lineList(const SandboxRecord& request) const {
  // Both fields must be empty to count as a visitor; a user name without a password goes through
  // the credential check and fails.
  const bool visitor = request.formValue("user").empty() && request.formValue("pwd").empty();
  auto account = accountOf(request, "user");
  auto password = data_.cipher().decipher(request.formValue("pwd"));
  if (!visitor && (!account || !password || *password != account->proxyPassword)) {
    return failure(1, "Incorrect user name or password");
  }
  auto num = decimal(request.formValue("num"));
  // This must come before the cast to size_t below, where a negative number would become a huge
  // count. A num of 600 passes and is then cut to 500.
  if (!num || *num < 1) return failure(1, "Invalid num");
  boost::json::array lines;
  for (const SandboxLine* line :
       data_.catalog().matching(filterOf(request), static_cast<std::size_t>(std::min(*num, kMaxLinesPerRequest)))) {
    lines.push_back(lineJson(*line, data_.cipher(), data_.forwardAddress()));
  }
  return success(std::move(lines));
}

// An account without entries gets a successful reply with an empty array.
ApiReply ResourceRoutes::getToday(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, kNoSuchUser);
  boost::json::array entries;
  for (const TodayEntry& entry : data_.today(account->username)) {
    entries.push_back(todayEntryJson(entry, data_.cipher(), data_.forwardAddress()));
  }
  return success(std::move(entries));
}

// The client names a line by its enciphered sn and server. The entry is built from the catalogue's
// own line, so the request decides only the bind time, area and cate.
ApiReply ResourceRoutes::putToday(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, kNoSuchUser);
  auto sn = data_.cipher().decipher(request.formValue("sn"));
  auto server = data_.cipher().decipher(request.formValue("server"));
  const SandboxLine* line = sn ? data_.catalog().findBySn(*sn) : nullptr;
  // Both values must fit the same line: a known sn with another line's server is refused just like
  // an unknown sn.
  if (line == nullptr || !server || *server != line->server) return failure(1, "Line does not exist");
  TodayEntry entry{*line, request.formValue("bind_time"), request.formValue("area"),
                   lowerCase(request.formValue("cate"))};
  // A missing bind time becomes the current Unix time in seconds, as decimal text.
  if (entry.bindTime.empty()) entry.bindTime = nowSecondsText();
  // The application's own bindings send no "cate": they come from the line list.
  if (entry.cate.empty()) entry.cate = "isp";
  data_.putToday(account->username, std::move(entry));
  return success();
}

}  // namespace sandbox
