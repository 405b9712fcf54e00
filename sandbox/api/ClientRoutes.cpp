/*
 * Answers the client's account, configuration and favourites calls, split by the server a request
 * reached. An empty result means the path is not handled here, which lets the dispatcher go on to
 * its 404. Signing in stores a session id that later PC calls send in their session-id header,
 * while the resource calls name their user by an enciphered form field. Sessions and favourites
 * live in one shared state behind a mutex, so the const handlers can change them; accounts and
 * today lists come from the sandbox data.
 */
#include "ClientRoutes.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "LineJson.h"
#include "LocationDownloads.h"

namespace sandbox {
namespace {

boost::json::object authInfo() { return {{"is_open", 0}, {"cate", ""}, {"info", ""}}; }

boost::json::object payUrls() {
  return {{"isp", "https://sandbox.test/pay/isp"},
          {"static", "https://sandbox.test/pay/static"},
          {"agent", "https://sandbox.test/pay/agent"},
          {"flow", "https://sandbox.test/pay/flow"}};
}

// The download addresses of the option lists name the server the request reached.
boost::json::object clientConfig(const SandboxRecord& request) {
  boost::json::object config{{"website", "https://sandbox.test"},
                             {"s5_help_url", "https://sandbox.test/help"},
                             {"email", "support@sandbox.test"},
                             {"telegram", "https://sandbox.test/chat"},
                             {"adsbrowserhelp", "https://sandbox.test/help/adspower"},
                             {"bitebrowserhelp", "https://sandbox.test/help/bitbrowser"},
                             {"flush_country", 600},
                             {"flush_today", 600},
                             {"today_list", true},
                             {"api_show", true}};
  // Added after the fixed entries, so an address under the same key would replace one of them.
  for (const auto& [key, address] : LocationDownloads::addresses(request)) config[key] = address;
  return config;
}

// The banner artwork is served by this server itself, at the address the client used.
boost::json::array banners(const SandboxRecord& request) {
  const std::string base = std::string(request.tls ? "https://" : "http://") + request.header("Host");
  boost::json::array list;
  for (int id = 1; id <= 3; ++id) {
    list.push_back({{"id", id},
                    {"img", base + "/static/banner-" + std::to_string(id) + ".png"},
                    {"jump_url", "https://sandbox.test/offer/" + std::to_string(id)},
                    {"jump_type", 1},
                    {"sort", id}});
  }
  return list;
}

boost::json::array languages() {
  boost::json::array list;
  for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
           {"en", "English"}, {"zh-tw", "繁體中文"}, {"vi", "Tiếng Việt"}, {"id", "Bahasa Indonesia"},
           {"fr", "Français"}, {"nl", "Nederlands"}, {"th", "ไทย"}, {"ru", "Русский"}}) {
    list.push_back({{"img", std::string("https://sandbox.test/flags/") + code + ".png"},
                    {"name", name},
                    {"code", code},
                    {"url", ""}});
  }
  return list;
}

// Compares whole paths, not prefixes; the query string was cut off when the record was built.
bool oneOf(const std::string& path, std::initializer_list<const char*> paths) {
  for (const char* each : paths) {
    if (path == each) return true;
  }
  return false;
}

}  // namespace

ClientRoutes::ClientRoutes(SandboxData& data)
    : data_(data),
      state_(std::make_shared<State>()),
      windowRoutes_(data, [state = state_](const std::string& sessionId) { return state->userOf(sessionId); }) {}

// Returns a copy of the name, because a reference into the map would outlive the lock.
std::optional<std::string> ClientRoutes::State::userOf(const std::string& sessionId) {
  std::lock_guard lock(mutex);
  auto found = sessions.find(sessionId);
  if (found == sessions.end()) return std::nullopt;
  return found->second;
}

std::optional<ApiReply> ClientRoutes::handle(const SandboxRecord& request) const {
  // Whatever is not the PC server is treated as the resource server.
  return request.server == ApiServer::pc ? pc(request) : resource(request);
}

std::optional<ApiReply> ClientRoutes::pc(const SandboxRecord& request) const {
  const std::string& path = request.path;
  if (path == "/v3/user/login") return login(request);
  if (path == "/v3/user/get_ip") return ipNumber(request);
  if (path == "/v2/user/set_frozen") return setFrozen(request);
  if (path == "/v1/config") return success(clientConfig(request));
  // An empty result only says that the path is no download, and the matching goes on below; the
  // window routes work the same way.
  if (auto download = LocationDownloads::handle(request)) return download;
  if (path == "/v1/banner") return success(banners(request));
  if (path == "/v2/support_la") return success(languages());
  if (auto reply = windowRoutes_.handle(request)) return reply;
  // Neither call creates an account or changes a password: an email the data knows is signed in at
  // once, and another is refused.
  if (oneOf(path, {"/v2/user/register", "/v2/user/forget"})) {
    auto account = data_.signInAccount(request.formValue("email"));
    if (!account) return failure(1, "Account registration is closed in the sandbox");
    return signedInReply(*account);
  }
  // Acknowledged with an empty success so that the client can go on; nothing is stored or sent
  // here.
  if (oneOf(path, {"/v3/user/logout", "/log/error", "/log/install", "/v2/user/send_code",
                   "/v2/user/send_check", "/v2/user/auth_email", "/v2/user/auth_login"})) {
    return success();
  }
  return std::nullopt;
}

std::optional<ApiReply> ClientRoutes::resource(const SandboxRecord& request) const {
  const std::string& path = request.path;
  if (path == "/api/collect_list") return collectList(request);
  if (path == "/api/collect") return collect(request);
  if (path == "/api/collect_remark") return collectRemark(request);
  if (path == "/api/del_tl_ip") return deleteToday(request);
  if (oneOf(path, {"/api/static_renew", "/api/change_static"})) {
    return success();
  }
  return std::nullopt;
}

ApiReply ClientRoutes::login(const SandboxRecord& request) const {
  auto account = data_.signInAccount(request.formValue("email"));
  // The account is tested first, so the password is compared only when there is one. Both failures
  // share a message that does not tell which field was wrong.
  if (!account || account->loginPassword != request.formValue("password")) {
    return failure(1, "Incorrect email or password");
  }
  return signedInReply(*account);
}

ApiReply ClientRoutes::signedInReply(const SandboxAccount& account) const {
  std::string session;
  {
    // One lock covers the counter and the map, so two sign-ins at the same time cannot draw the
    // same id. With the counter at 7 they get "sandbox-session-7" and "sandbox-session-8". An
    // account may hold several sessions, as earlier ones are not removed.
    std::lock_guard lock(state_->mutex);
    session = "sandbox-session-" + std::to_string(state_->nextSession++);
    state_->sessions[session] = account.username;
  }
  boost::json::object info{{"areas", ""},         {"email", account.email},
                           {"ip_nums", account.ipNum}, {"level", 1},
                           {"username", account.username}, {"uid", account.uid},
                           {"pwd", data_.cipher().encipher(account.proxyPassword)},
                           {"total_money", 0.0},  {"all_balance", account.balance},
                           {"google_auth", 0},    {"google_bind_url", ""},
                           {"return_ip", 0},      {"return_ip_detail", ""}};
  return success(boost::json::object{{"info", std::move(info)},
                                     {"inviter_url", "https://sandbox.test/invite"},
                                     {"pay_desk_url", "https://sandbox.test/pay"},
                                     {"session_id", session},
                                     {"pay_url", payUrls()},
                                     {"auth_info", authInfo()},
                                     {"is_child", account.isChild ? 1 : 0}});
}

std::optional<std::string> ClientRoutes::userOfSession(const std::string& session) const {
  return state_->userOf(session);
}

ApiReply ClientRoutes::ipNumber(const SandboxRecord& request) const {
  // An unknown session becomes an empty user name, so a missing session and a missing account end
  // in the same refusal below.
  auto account = data_.account(state_->userOf(request.header("session-id")).value_or(""));
  if (!account) return failure(2000, "Please sign in again");
  return success(boost::json::object{{"ip_num", account->ipNum}});
}

// The freeze time of the user's proxy list: whole hours from 0 to 48, as the client types them.
ApiReply ClientRoutes::setFrozen(const SandboxRecord& request) const {
  if (!data_.account(state_->userOf(request.header("session-id")).value_or(""))) {
    return failure(2000, "Please sign in again");
  }
  const std::string hour = request.formValue("hour");
  // The length check keeps std::stoi within range and the digit check keeps it from throwing on
  // text; the test below relies on both having run first. "0", "07" and "48" pass, while "", "-1",
  // "49" and "100" are refused. The unsigned char matters because isdigit is undefined for
  // negative values.
  const bool digits = !hour.empty() && hour.size() <= 2 &&
                      std::all_of(hour.begin(), hour.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
  if (!digits || std::stoi(hour) > 48) return failure(1, "The freeze time is 0 to 48 hours");
  return success();
}

// Gives nothing both when the field cannot be deciphered and when the name has no account, so
// callers need one check.
std::optional<SandboxAccount> ClientRoutes::accountOf(const SandboxRecord& request, const char* field) const {
  auto username = data_.cipher().decipher(request.formValue(field));
  if (!username) return std::nullopt;
  return data_.account(*username);
}

ApiReply ClientRoutes::collectList(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, "User does not exist");
  std::map<std::string, std::string> favourites;
  {
    std::lock_guard lock(state_->mutex);
    // Copied so that the lock is released before the today list is read and the rows are built. A
    // user without favourites gets an empty map here.
    favourites = state_->favourites[account->username];
  }
  boost::json::array list;
  // Walks the today list rather than the favourites: rows keep its order, and a favourite whose IP
  // has left the list is skipped although its remark stays stored. With A, B and C in the list and
  // A, C and D as favourites, A and C are answered.
  for (const TodayEntry& entry : data_.today(account->username)) {
    auto favourite = favourites.find(entry.line.ip);
    if (favourite == favourites.end()) continue;
    boost::json::object row = todayEntryJson(entry, data_.cipher(), data_.forwardAddress());
    // Unlike every other list, favourites carry their IP as plain text.
    row["ip"] = entry.line.ip;
    row["remark"] = favourite->second;
    list.push_back(std::move(row));
  }
  return success(std::move(list));
}

// collect 1 adds the IP of a today-list entry to the favourites, 0 removes it; -1 answers an
// IP that is not in the today list, and the addition of one that is a favourite already.
ApiReply ClientRoutes::collect(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, "User does not exist");
  // A today row's menu passes its IP enciphered, a favourite's menu the plain IP it shows.
  auto ip = data_.cipher().decipher(request.formValue("ip"));
  // A value that does not decipher is taken as a plain IP; the today list then decides whether it
  // exists.
  if (!ip) ip = request.formValue("ip");
  bool known = false;
  for (const TodayEntry& entry : data_.today(account->username)) known = known || entry.line.ip == *ip;
  if (!known) return envelope(-1, "IP not found");
  // Taken only after the today list has been searched, and held over both the duplicate check and
  // the change.
  std::lock_guard lock(state_->mutex);
  auto& favourites = state_->favourites[account->username];
  if (request.formValue("collect") == "1") {
    // emplace leaves an existing entry alone, so a repeated addition does not wipe its remark.
    if (!favourites.emplace(*ip, "").second) return envelope(-1, "The IP is a favourite already");
  } else {
    // Removing an IP that is no favourite changes nothing and still succeeds.
    favourites.erase(*ip);
  }
  // Echoes the field as it was sent, enciphered or plain.
  return success(boost::json::object{{"ip", request.formValue("ip")}});
}

// The plain IPs, joined by ",", leave the user's today list.
ApiReply ClientRoutes::deleteToday(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, "User does not exist");
  std::vector<std::string> ips;
  std::string ip;
  std::istringstream joined(request.formValue("ip"));
  while (std::getline(joined, ip, ',')) {
    // Empty pieces are dropped, so "a,,b" removes a and b.
    if (!ip.empty()) ips.push_back(ip);
  }
  // Favourites are not touched here: a removed IP vanishes from that list only because it is built
  // from the today list.
  data_.removeToday(account->username, ips);
  return success();
}

// The remark of one of the user's favourites, kept for the next list; the IP arrives
// enciphered. A remark for an IP that is no favourite is accepted and forgotten.
ApiReply ClientRoutes::collectRemark(const SandboxRecord& request) const {
  auto account = accountOf(request, "username");
  if (!account) return failure(1, "User does not exist");
  auto ip = data_.cipher().decipher(request.formValue("ip"));
  // Unlike in collect, a plain IP is not accepted as a fallback.
  if (!ip) return failure(1, "IP not found");
  std::lock_guard lock(state_->mutex);
  auto& favourites = state_->favourites[account->username];
  // Uses find and not the index operator, which would turn an unknown IP into a new favourite.
  if (auto favourite = favourites.find(*ip); favourite != favourites.end()) favourite->second = request.formValue("remark");
  return success();
}

}  // namespace sandbox
