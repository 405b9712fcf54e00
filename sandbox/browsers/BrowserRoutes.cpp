/*
 * Imitates the local HTTP API of one of two browsers on top of a single list of profiles guarded
 * by a mutex. The browser chosen at construction decides the dialect; its dispatcher matches
 * method and path, and the handlers read their input leniently before they use the list. An update
 * stores a proxy on a profile, a later open turns it into a proxy address, starts Chromium with it
 * when there is one and marks the profile open, and close reverts that mark. Refusals take the
 * same way as scripted replies, so both have the shape of the dialect.
 */
#include "BrowserRoutes.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <cstdint>

#include "FormDecoding.h"

namespace sandbox {
namespace {

namespace json = boost::json;

ApiReply jsonReply(const json::object& body, unsigned status = 200) {
  return {status, "application/json; charset=utf-8", json::serialize(body)};
}

// Takes any JSON value, since some routes answer with an object and others, such as health and
// close, with plain text.
ApiReply bitSuccess(json::value data) { return jsonReply({{"success", true}, {"data", std::move(data)}}); }
// The default argument keeps "data" in the reply as an empty object when a route has nothing to
// return.
ApiReply adsSuccess(json::value data = json::object{}) {
  return jsonReply({{"code", 0}, {"msg", "success"}, {"data", std::move(data)}});
}

ApiReply notFound() { return {404, "text/plain; charset=utf-8", "404 page not found"}; }

json::object bodyObject(const SandboxRecord& request) {
  boost::system::error_code error;
  auto parsed = json::parse(request.body, error);
  // An empty, malformed or non-object body counts as an empty object, so handlers meet missing
  // members instead of a parse error: a list falls back to its default page and size.
  if (error || !parsed.is_object()) return {};
  return std::move(parsed.as_object());
}

std::string queryValue(const SandboxRecord& request, const std::string& name) {
  const auto mark = request.target.find('?');
  if (mark == std::string::npos) return {};
  // The first field of that name wins. A target without a query, a missing name and a name without
  // a value all give an empty text, which callers cannot tell apart.
  for (const auto& field : parseForm(std::string_view(request.target).substr(mark + 1))) {
    if (field.name == name) return field.value.value_or("");
  }
  return {};
}

std::string textMember(const json::object& object, const char* key) {
  const auto* value = object.if_contains(key);
  if (!value) return {};
  if (value->is_string()) return std::string(value->as_string());
  // Numbers become text, so a client may send a port as 1080 or as "1080". Null, booleans,
  // fractions and absent members end as an empty text.
  if (value->is_int64()) return std::to_string(value->as_int64());
  return {};
}

std::int64_t numberOr(const std::string& text, std::int64_t fallback) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
    return fallback;
  }
  // At most nine digits are converted, so stoll cannot overflow, and the product of page and size
  // in pageOf stays below 10^18, well within 64 bits. Signs are refused above, so "-1" gives the
  // fallback.
  return text.size() > 9 ? fallback : std::stoll(text);
}

// One page of rows; page counts from first.
template <class Row>
json::array pageOf(const std::vector<StandInProfile>& profiles, std::int64_t page, std::int64_t size, std::int64_t first,
                   Row row) {
  json::array rows;
  // Must come before the cast below, where a page smaller than first would turn into a huge
  // unsigned index.
  if (size <= 0 || page < first) return rows;
  // With first 1, page 2 of size 10 starts at index 10; with first 0 the same page starts at 20. A
  // start beyond the list yields no rows.
  const auto begin = static_cast<std::size_t>((page - first) * size);
  for (std::size_t i = begin; i < profiles.size() && i < begin + static_cast<std::size_t>(size); ++i) {
    rows.push_back(row(profiles[i]));
  }
  return rows;
}

json::object bitRow(const StandInProfile& profile) {
  json::object row{{"id", profile.key}};
  // seq and remark are left out of the row, not sent as null, when the profile has none.
  if (profile.seq) row["seq"] = *profile.seq;
  // Derived from the first eight characters of the key; a shorter key is used whole.
  row["code"] = "BB" + profile.key.substr(0, 8);
  row["groupId"] = "g-" + profile.group;
  row["platform"] = "https://www.amazon.co.uk";
  row["name"] = profile.name;
  if (profile.remark) row["remark"] = *profile.remark;
  row["groupName"] = profile.group;
  row["proxyMethod"] = 2;
  row["proxyType"] = profile.proxy.type;
  row["host"] = profile.proxy.host;
  // BitBrowser leaves the port as an empty text while a profile has no proxy.
  const std::int64_t port = numberOr(profile.proxy.port, -1);
  // -1 marks a text that is not a usable number: "1080" is sent as the number 1080, while "" and
  // "abc" are sent as an empty text.
  if (port >= 0) row["port"] = port;
  else row["port"] = "";
  row["status"] = profile.open ? 1 : 0;
  return row;
}

json::object adsRow(const StandInProfile& profile) {
  json::object row{{"serial_number", profile.serialNumber}, {"user_id", profile.key},  {"name", profile.name},
                   {"group_id", "1"},                       {"group_name", profile.group}, {"domain_name", "amazon.co.uk"},
                   {"username", ""}};
  if (profile.remark) row["remark"] = *profile.remark;
  row["created_time"] = "1714000000";
  row["ip"] = "";
  row["ip_country"] = "gb";
  // Follows the current open flag, so closing a profile brings the value back to "0".
  row["last_open_time"] = profile.open ? "1714003600" : "0";
  return row;
}

std::string proxyServerOf(const StandInProxy& proxy) {
  if (proxy.type != "socks5" || proxy.host.empty() || proxy.port.empty()) return {};
  return "socks5://" + proxy.host + ":" + proxy.port;
}

}  // namespace

BrowserRoutes::BrowserRoutes(ApiServer browser, std::vector<StandInProfile> profiles, std::string apiKey,
                             HeadlessChromium* chromium)
    : browser_(browser), apiKey_(std::move(apiKey)), chromium_(chromium), profiles_(std::move(profiles)) {}

std::vector<StandInProfile> BrowserRoutes::profiles() const {
  // The caller gets a copy made under the lock and can read it while requests go on changing the
  // list.
  std::lock_guard lock(mutex_);
  return profiles_;
}

ApiReply BrowserRoutes::handle(const SandboxRecord& request) {
  // Every value but bitBrowser gets the AdsPower dialect, so the two-way choice relies on the
  // caller passing one of the two; BrowserStandIn::start checks this.
  return browser_ == ApiServer::bitBrowser ? bitBrowser(request) : adsPower(request);
}

ApiReply BrowserRoutes::scripted(const ScriptedReply& script) const {
  // A given body replaces code, msg and data alike and goes out unchanged with status 200, so it
  // need not be JSON.
  if (script.body) return {200, "text/plain; charset=utf-8", *script.body};
  const int code = script.code.value_or(0);
  if (browser_ == ApiServer::bitBrowser) {
    // This dialect has no code member: 0, or no code at all, becomes success true, and any other
    // number becomes false.
    json::object body{{"success", code == 0}};
    if (!script.msg.empty()) body["msg"] = script.msg;
    body["data"] = script.data;
    return jsonReply(body);
  }
  return jsonReply({{"code", code}, {"msg", script.msg}, {"data", script.data}});
}

ApiReply BrowserRoutes::refusal(const std::string& msg) const {
  ScriptedReply script;
  // -1 comes out as success false for BitBrowser and as code -1 for AdsPower. The HTTP status is
  // 200 in both, so a client has to look into the body to see the refusal.
  script.code = -1;
  script.msg = msg;
  return scripted(script);
}

// Does not lock. The caller must hold mutex_ for the call and for as long as it uses the pointer,
// which leads straight into profiles_.
StandInProfile* BrowserRoutes::find(const std::string& key) {
  const auto found = std::find_if(profiles_.begin(), profiles_.end(), [&](const auto& p) { return p.key == key; });
  return found == profiles_.end() ? nullptr : &*found;
}

// ---- BitBrowser ----

ApiReply BrowserRoutes::bitBrowser(const SandboxRecord& request) {
  // Tested before the path, so a GET on a known path is a 404 too.
  if (request.method != "POST") return notFound();
  if (request.path == "/health") return bitSuccess("server is running");
  if (request.path == "/browser/list") return bitList(request);
  if (request.path == "/browser/update") return bitUpdate(request);
  if (request.path == "/browser/open") return bitOpen(request);
  if (request.path == "/browser/close") return bitClose(request);
  return notFound();
}

ApiReply BrowserRoutes::bitList(const SandboxRecord& request) const {
  const json::object body = bodyObject(request);
  // Pages count from 0 here with a default size of 10, unlike adsList, where they count from 1 and
  // the default size is 1.
  const std::int64_t page = numberOr(textMember(body, "page"), 0);
  const std::int64_t size = numberOr(textMember(body, "pageSize"), 10);
  std::lock_guard lock(mutex_);
  json::array rows = pageOf(profiles_, page, size, 0, bitRow);
  return bitSuccess(json::object{{"page", page},
                                 {"pageSize", size},
                                 {"totalNum", static_cast<std::int64_t>(profiles_.size())},
                                 {"list", std::move(rows)}});
}

ApiReply BrowserRoutes::bitUpdate(const SandboxRecord& request) {
  const json::object body = bodyObject(request);
  std::lock_guard lock(mutex_);
  StandInProfile* profile = find(textMember(body, "id"));
  if (!profile) return refusal("浏览器窗口不存在");
  // All three parts are replaced together, so a member missing from the body empties its part. A
  // profile that is already open keeps its openedWithProxy; the new proxy counts from the next
  // open after a close.
  profile->proxy = {textMember(body, "proxyType"), textMember(body, "host"), textMember(body, "port")};
  return bitSuccess(json::object{{"id", profile->key}});
}

ApiReply BrowserRoutes::bitOpen(const SandboxRecord& request) {
  const std::string key = textMember(bodyObject(request), "id");
  HeadlessChromium::Running running;
  // Without a Chromium nothing fills running, and the reply below is then built from its default
  // values.
  if (auto error = open(key, running)) return refusal(*error);
  const std::string address = "127.0.0.1:" + std::to_string(running.devToolsPort);
  return bitSuccess(json::object{{"ws", "ws://" + address + "/devtools/browser"},
                                 {"http", address},
                                 {"coreVersion", "130"},
                                 {"driver", ""},
                                 {"pid", running.pid}});
}

ApiReply BrowserRoutes::bitClose(const SandboxRecord& request) {
  // close reports no result, so an id that matches no profile is answered with success as well.
  close(textMember(bodyObject(request), "id"));
  return bitSuccess("操作成功");
}

// ---- AdsPower ----

ApiReply BrowserRoutes::adsPower(const SandboxRecord& request) {
  // With API verification on, AdsPower takes only calls that carry the key as a bearer token.
  if (!apiKey_.empty() && request.header("Authorization") != "Bearer " + apiKey_) {
    // Comes before the routing, so even /status needs the key once one is set, and a wrong key
    // hides whether a path exists.
    return refusal("Unauthorized: the API key is missing or wrong");
  }
  if (request.method == "GET" && request.path == "/status") return adsSuccess();
  if (request.method == "GET" && request.path == "/api/v1/user/list") return adsList(request);
  if (request.method == "POST" && request.path == "/api/v1/user/update") return adsUpdate(request);
  if (request.method == "GET" && request.path == "/api/v1/browser/start") return adsStart(request);
  if (request.method == "GET" && request.path == "/api/v1/browser/stop") return adsStop(request);
  return notFound();
}

ApiReply BrowserRoutes::adsList(const SandboxRecord& request) const {
  const std::int64_t page = numberOr(queryValue(request, "page"), 1);
  const std::int64_t size = numberOr(queryValue(request, "page_size"), 1);
  std::lock_guard lock(mutex_);
  json::array rows = pageOf(profiles_, page, size, 1, adsRow);
  return adsSuccess(json::object{{"list", std::move(rows)}, {"page", page}, {"page_size", size}});
}

ApiReply BrowserRoutes::adsUpdate(const SandboxRecord& request) {
  const json::object body = bodyObject(request);
  std::lock_guard lock(mutex_);
  StandInProfile* profile = find(textMember(body, "user_id"));
  if (!profile) return refusal("user_id is invalid");
  const auto* config = body.if_contains("user_proxy_config");
  // Both checks precede the assignment, so a refused update leaves the old proxy in place. An
  // unknown user_id is reported ahead of a missing configuration.
  if (!config || !config->is_object()) return refusal("user_proxy_config is required");
  const auto& proxy = config->as_object();
  profile->proxy = {textMember(proxy, "proxy_type"), textMember(proxy, "proxy_host"), textMember(proxy, "proxy_port")};
  return adsSuccess();
}

ApiReply BrowserRoutes::adsStart(const SandboxRecord& request) {
  HeadlessChromium::Running running;
  if (auto error = open(queryValue(request, "user_id"), running)) return refusal(*error);
  // AdsPower's reply carries the port as text, alone in debug_port and inside both addresses.
  const std::string port = std::to_string(running.devToolsPort);
  return adsSuccess(json::object{
      {"ws", json::object{{"selenium", "127.0.0.1:" + port}, {"puppeteer", "ws://127.0.0.1:" + port + "/devtools/browser"}}},
      {"debug_port", port},
      {"webdriver", ""}});
}

ApiReply BrowserRoutes::adsStop(const SandboxRecord& request) {
  close(queryValue(request, "user_id"));
  return adsSuccess();
}

// ---- profiles ----

std::optional<std::string> BrowserRoutes::open(const std::string& key, HeadlessChromium::Running& running) {
  std::string proxyServer;
  {
    // This lock covers only the lookup and the copy of the proxy; the profile pointer ends with
    // the block because it is not valid to use without the lock.
    std::lock_guard lock(mutex_);
    const StandInProfile* profile = find(key);
    if (!profile) return std::string("profile not found");
    proxyServer = proxyServerOf(profile->proxy);
  }
  // Started outside the lock: a browser takes a moment to come up.
  if (chromium_) {
    // A failed start returns here, before the profile is marked, so it keeps its earlier state.
    if (auto error = chromium_->start(key, proxyServer, running)) return error;
  }
  // The profile is looked up afresh under a new lock, since the list was free for other requests
  // during the start.
  std::lock_guard lock(mutex_);
  // A profile that was open already keeps the browser, and the proxy, it was opened with.
  if (StandInProfile* profile = find(key); profile && !profile->open) {
    profile->open = true;
    profile->openedWithProxy = proxyServer;
  }
  return std::nullopt;
}

void BrowserRoutes::close(const std::string& key) {
  // Done before the lock is taken, as in open, so other requests need not wait while a browser
  // shuts down.
  if (chromium_) chromium_->stop(key);
  std::lock_guard lock(mutex_);
  if (StandInProfile* profile = find(key)) {
    // With the flag down, the next open records the proxy that is set by then.
    profile->open = false;
    profile->openedWithProxy.clear();
  }
}

}  // namespace sandbox
