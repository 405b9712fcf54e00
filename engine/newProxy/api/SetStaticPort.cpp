/*
 * Binds a local port to a static line: the form is read into a StaticBinding, the listener is
 * opened, and then the session is stored either at once or after its line check. The form's "sync"
 * picks the path: "1", also the default, makes the caller wait for the check, and any other value
 * answers first and checks in the background. Either way a port that cannot listen is refused
 * before a session is stored.
 */
#include "BindingForm.h"
#include "BindingRoutes.h"
#include "CheckedBinding.h"

#include "BdCipher.h"
#include "newProxy/EngineState.h"
#include "newProxy/JsonReturn.h"
#include "newProxy/Log.h"
#include "newProxy/SpawnLogged.h"

#include <boost/asio/this_coro.hpp>

#include <variant>

namespace engine::api {

namespace asio = boost::asio;

namespace {

struct StaticBinding {
  int port = 0;
  // The port as the caller wrote it, for the refusal when the listener fails, e.g. "8080 Error".
  std::string portText;
  Session session;
  std::string sync;
};

ApiReply reply(const BindingContext& context, int code, const std::string& msg) {
  return JsonReturnBd(code, msg, std::nullopt, context.cipherKey);
}

// The order decides which message a form with several mistakes gets. Nothing is written to the
// engine state here, so a refused form leaves no trace.
std::variant<StaticBinding, ApiReply> readStaticBinding(const FormValues& form, const BindingContext& context) {
  const auto portText = form.get("port", "0");
  const auto area = form.get("area");
  const auto sessionId = form.get("session_id");
  const auto port = localPort(portText);
  if (!port) return reply(context, -1, portText + " Error");
  if (area.empty()) return reply(context, -1, "Area Empty");
  if (sessionId.empty()) return reply(context, -1, "Session Empty");
  // The forward address arrives encoded; one that does not split after decoding gets code 100,
  // unlike the -1 of the other refusals.
  const auto forward = splitForward(brindle::BdDecode(form.get("forward"), context.cipherKey));
  if (!forward) return reply(context, 100, "Forward Empty");

  StaticBinding binding{*port, portText, {}, form.get("sync", "1")};
  auto& session = binding.session;
  session.Sn = kStaticSn;
  // The area is not split: "US-CA" goes whole into both fields.
  session.Country = area;
  session.City = area;
  session.SessionId = sessionId;
  session.IpTime = kStaticIpTime;
  session.ForwardIp = forward->host;
  session.ForwardPort = forward->port;
  session.Deduction = "1";
  session.Ip = form.get("ip");
  return binding;
}

// Runs on after the request has been answered, so it takes copies; only the engine state is a
// reference and must outlive it. The check's result is dropped, and a failed line stays bound.
asio::awaitable<void> checkInBackground(Auth auth, EngineAccount account, Session session, LineCheckSettings settings,
                                        const EngineState& state) {
  co_await RefreshStaticUserSn(auth, account.username, account.password, session, settings, state);
}

asio::awaitable<std::optional<ApiReply>> checkNow(Auth auth, EngineAccount account, Session session,
                                                  const BindingContext& context) {
  auto error = co_await RefreshStaticUserSn(auth, account.username, account.password, session, context.checks,
                                            context.state);
  // The detailed error goes to the log only; the caller gets a fixed text.
  if (error.empty()) co_return std::nullopt;
  logLine("err =  " + error);
  co_return reply(context, -1, "newProxy failed");
}

}  // namespace

asio::awaitable<ApiReply> SetStaticPort(const ApiCall& call, const BindingContext& context) {
  auto read = readStaticBinding(call.postForm(), context);
  if (auto* refusal = std::get_if<ApiReply>(&read)) co_return std::move(*refusal);
  // Refers into the variant held in this coroutine's frame, so it stays valid across the awaits
  // below.
  const auto& binding = std::get<StaticBinding>(read);

  // Asked before ensureListening, so that the line is logged only for a port not yet listening.
  if (!context.state.listeningPorts.contains(binding.port)) {
    logLine("proxy.HttpToSocks5: " + std::to_string(binding.port));
  }
  if (!context.ensureListening(binding.port).empty()) co_return reply(context, -1, binding.portText + " Error");

  Auth auth;
  auth.SetProxyServer(binding.session.ForwardIp, binding.session.ForwardPort);
  const EngineAccount account = context.state.account();
  if (binding.sync != "1") {
    context.state.storeSession(binding.port, binding.session);
    logLine("SetStaticPort ");
    spawnLogged(co_await asio::this_coro::executor,
                checkInBackground(auth, account, binding.session, context.checks, context.state),
                "RefreshStaticUserSn");
    co_return reply(context, 0, "OK");
  }
  // checkNow is a lazy coroutine: the call here only creates it, and it runs when awaited. The
  // check id stays empty because this route reads no "check_id".
  auto refusal =
      co_await storeAfterCheck(context, binding.port, {}, binding.session, checkNow(auth, account, binding.session, context));
  if (refusal) co_return std::move(*refusal);
  logLine("SetStaticPort ");
  co_return reply(context, 0, "OK");
}

}  // namespace engine::api
