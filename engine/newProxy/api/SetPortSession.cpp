#include "BindingForm.h"
#include "BindingRoutes.h"
#include "CheckedBinding.h"

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"
#include "newProxy/SpawnLogged.h"

#include <boost/asio/this_coro.hpp>

namespace engine::api {

namespace asio = boost::asio;

namespace {

struct IspBinding {
  int port = 0;
  std::string portText;  // as sent, for the port refusal
  Session session;
  std::string sync, checkType, protocol, domain;
  std::string checkId;  // the caller's name for the line check, by which a stop reaches it
};

ApiReply refuse(const BindingContext& context, int code, const std::string& msg) {
  return JsonReturnBd(code, msg, std::nullopt, context.cipherKey);
}

std::vector<std::string> splitArea(const std::string& area) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (auto dash = area.find('-'); dash != std::string::npos; dash = area.find('-', start)) {
    parts.push_back(area.substr(start, dash - start));
    start = dash + 1;
  }
  parts.push_back(area.substr(start));
  return parts;
}

// The refusals in the order the application expects them; nothing is stored before the
// session id, and nothing else before the whole form has passed.
std::variant<IspBinding, ApiReply> readIspBinding(const FormValues& form, const BindingContext& context) {
  const auto sn = form.get("sn");
  const auto server = form.get("server");
  const auto portText = form.get("port", "0");
  const auto area = form.get("area");
  const auto sessionId = form.get("session_id");
  if (sn.empty()) return refuse(context, -1, "Sn Empty");
  if (server.empty()) return refuse(context, -1, "Server Empty");
  const auto port = localPort(portText);
  if (!port) return refuse(context, -1, portText + " Error");
  const auto parts = splitArea(area);
  if (parts.size() < 2) return refuse(context, -1, area + " Error");
  if (sessionId.empty()) return refuse(context, -1, "Session Empty");
  context.state.setSession(sessionId);

  IspBinding binding;
  binding.port = *port;
  binding.portText = portText;
  auto& session = binding.session;
  session.Country = parts[0];
  session.City = parts[1];
  session.Sn = brindle::BdDecode(sn, context.cipherKey);
  if (session.Sn.empty()) return refuse(context, -1, "Sn Error");
  session.Server = brindle::BdDecode(server, context.cipherKey);
  const auto forward = splitForward(brindle::BdDecode(form.get("forward"), context.cipherKey));
  if (session.Server.empty()) return refuse(context, -1, "Server Error");
  if (!forward) return refuse(context, 100, "Forward Empty");
  session.SessionId = sessionId;
  session.IpTime = kIspIpTime;
  session.ForwardIp = forward->host;
  session.ForwardPort = forward->port;
  session.Deduction = "1";
  session.Ip = form.get("ip");
  binding.sync = form.get("sync", "1");
  binding.checkType = form.get("check_type");
  binding.protocol = form.get("protocol");
  binding.domain = form.get("domain");
  binding.checkId = form.get("check_id");
  return binding;
}

ApiReply bound(const IspBinding& binding, const BindingContext& context) {
  boost::json::object data;
  data["forward_ip"] = brindle::BdEncode(binding.session.ForwardIp, context.cipherKey);
  return JsonReturnBd(0, "OK", data, context.cipherKey);
}

// The check of a binding answered before the reply; empty when the line passed, else the
// refusal.
asio::awaitable<std::optional<ApiReply>> checkNow(const IspBinding& binding, const Auth& auth,
                                                  const EngineAccount& account, const BindingContext& context) {
  CheckError error;
  if (binding.checkType == "1") {
    auto direct = co_await HttpDetection(binding.protocol, binding.domain, context.checks, context.state);
    if (!direct.empty()) co_return refuse(context, 101, "Local domain name detection failed");
    error = co_await RefreshUserSnWithHttp(auth, account.username, account.password, binding.protocol, binding.domain,
                                           binding.session, context.checks, context.state);
  } else {
    error = co_await RefreshUserSn(auth, account.username, account.password, binding.protocol, binding.domain,
                                   binding.session, context.checks, context.state);
  }
  if (!error.empty()) co_return refuse(context, -1, "RefreshUserSn failed: " + error);
  co_return std::nullopt;
}

// Outlives the request: holds copies of everything but the engine state.
asio::awaitable<void> checkInBackground(IspBinding binding, Auth auth, EngineAccount account,
                                        LineCheckSettings settings, const EngineState& state) {
  // Nobody waits for this result: the binding stays whatever it says.
  co_await RefreshUserSn(auth, account.username, account.password, binding.protocol, binding.domain, binding.session,
                         settings, state);
}

}  // namespace

asio::awaitable<ApiReply> SetPortSession(const ApiCall& call, const BindingContext& context) {
  auto read = readIspBinding(call.postForm(), context);
  if (auto* refusal = std::get_if<ApiReply>(&read)) co_return std::move(*refusal);
  const auto& binding = std::get<IspBinding>(read);

  // Answer 0 only for a port that listens: the listener is opened (or found) first.
  if (!context.ensureListening(binding.port).empty()) {
    co_return refuse(context, -1, binding.portText + " Error");
  }

  Auth auth;
  auth.SetProxyServer(binding.session.ForwardIp, binding.session.ForwardPort);
  const EngineAccount account = context.state.account();
  if (binding.sync != "1") {
    context.state.storeSession(binding.port, binding.session);
    spawnLogged(co_await asio::this_coro::executor,
                checkInBackground(binding, auth, account, context.checks, context.state), "RefreshUserSn");
    co_return bound(binding, context);
  }
  // The check runs without the port-session lock, so other ports bind and relay meanwhile.
  auto refusal = co_await storeAfterCheck(context, binding.port, binding.checkId, binding.session,
                                          checkNow(binding, auth, account, context));
  if (refusal) co_return std::move(*refusal);
  co_return bound(binding, context);
}

}  // namespace engine::api
