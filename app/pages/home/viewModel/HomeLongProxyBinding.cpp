// The static view model's side of port binding: the take of a static IP at the service, its
// binding in the engine through "/api/set_static_port", the record in the port-forward list
// and the restore of stored static bindings after a sign-in.
#include "http/HttpRequest.h"
#include "pages/home/controller/EngineReply.h"
#include "pages/home/controller/HomePageController.h"
#include "pages/home/viewModel/HomeLongProxyViewModel.h"

namespace app {

void HomeLongProxyViewModel::putStaticRequest(int ispType, const std::string& ip, int useType, bool isLoading,
                                              TakeSuccess success) {
  take(ispType, ip, useType, isLoading, [success = std::move(success)](const TakeOutcome& outcome) {
    if (success && outcome.taken) success(*outcome.taken);
  });
}

void HomeLongProxyViewModel::take(int ispType, const std::string& ip, int useType, bool isLoading, TakeDone done) {
  if (!signedInOrLogin()) return done({});
  auto outcome = std::make_shared<TakeOutcome>();
  // A failure step that does nothing itself: the reply envelope then shows the failure.
  Fail fail = [](int, const std::string&) {};
  auto success = [outcome](const boost::json::value& payload) {
    outcome->accepted = true;
    const auto* object = payload.if_object();
    if (!object || object->empty()) return;
    if (auto taken = UsedListModel::fromJson(*object)) outcome->taken = *taken;
  };
  auto finished = [outcome, done = std::move(done)](const boost::json::value&) { done(*outcome); };
  post(false, "/api/v3/put_static",
       FormData{{"user", userText()},
                {"ip", ip},
                {"use_type", std::to_string(useType)},
                {"isp_type", std::to_string(ispType)}},
       {fail, isLoading, success, finished});
}

void HomeLongProxyViewModel::setPortSession(const std::string& port, int source, PortSessionOptions options) {
  bind(port, source, std::move(options), true);
}

void HomeLongProxyViewModel::bind(const std::string& port, int source, PortSessionOptions options,
                                  bool reloadWhenBound) {
  auto binding = std::make_shared<StaticPortBindingForm>(StaticPortBindingForm::build(
      port, source, options.lineModel, options.usedListModel, userName(), sessionId().value_or("")));
  auto shared = std::make_shared<PortSessionOptions>(std::move(options));
  if (shared->isLoading) showLoading(true);
  if (shared->isAutoSetPort) return sendToEngine(port, source, binding, shared, reloadWhenBound);
  take(binding->ispType, binding->ip, source, false,
       [this, port, source, binding, shared, reloadWhenBound](const TakeOutcome& outcome) {
         // A refused take (or a signed-out user) binds nothing: the engine would relay an IP
         // the account does not hold, and "Extract Ip Success" would follow the refusal.
         if (!outcome.accepted) {
           if (shared->isLoading) showLoading(false);
           if (shared->done) shared->done(false);
           return;
         }
         if (source == kFromStaticList && shared->lineModel && outcome.taken) {
           shared->lineModel->expireTime = outcome.taken->expired;
         }
         sendToEngine(port, source, binding, shared, reloadWhenBound);
       });
}

void HomeLongProxyViewModel::sendToEngine(const std::string& port, int source,
                                          std::shared_ptr<StaticPortBindingForm> binding,
                                          std::shared_ptr<PortSessionOptions> options, bool reloadWhenBound) {
  const std::string checkId = home_.engineFrees().bindingStarted(port);
  engine_.post(
      "/api/set_static_port", binding->form,
      [this, port, checkId, source, binding, options, reloadWhenBound](const auto& body, const NetError& error) {
        if (options->isLoading) showLoading(false);
        const std::optional<EngineReply> reply = body ? EngineReply::read(*body) : std::nullopt;
        const bool bound = onEngineReply(*binding, *options, reply, body.has_value(), error);
        home_.engineFrees().bindingEnded(checkId, bound);
        if (bound) {
          logOperate("extract_ip_success");
          recordBinding(port, source, *binding, *options);
          if (source == kFromStaticList && reloadWhenBound) reloadAfterStaticTake();
        } else if (!options->isAutoSetPort && !body) {
          // The engine may still bind an IP whose answer never came: no port may relay while
          // the list shows it free. (An IP that fails its check replaces nothing there.) A
          // restore keeps its record, and the session with it.
          home_.releaseInEngine(port);
        }
        if (options->done) options->done(bound);
      },
      HttpRequest::settings().engineBindingTimeoutMs);
}

bool HomeLongProxyViewModel::onEngineReply(const StaticPortBindingForm& binding, const PortSessionOptions& options,
                                           const std::optional<EngineReply>& reply, bool answered,
                                           const NetError& error) {
  if (!reply) {
    const NetError failure = answered ? NetError::badResponse() : error;
    logError(failure.message, binding.form);
    toast(ToastKind::error, failure.message);
    return false;
  }
  if (reply->code == EngineReply::kBound) {
    if (options.isLoading) toast(ToastKind::success, "Extract Ip Success");
    return true;
  }
  if (options.isLoading) {
    toast(ToastKind::info, reply->msg);
    logError(reply->msg, binding.form);
  }
  return false;
}

void HomeLongProxyViewModel::recordBinding(const std::string& port, int source, const StaticPortBindingForm& binding,
                                           const PortSessionOptions& options) {
  // A restore keeps the record it came from: writing the same record again would rewrite the
  // whole stored list once per restored IP.
  if (options.isAutoSetPort) return;
  home_.refreshDeviceIp();
  if (source == kFromStaticList) {
    // Written only once the engine relays the IP, so a port never shows "(used)" while it
    // relays nothing.
    home_.recordBound({4, port, binding.ip, std::nullopt, binding.city, options.lineModel, {}, {}, options.usedListModel});
    return;
  }
  home_.recordBound({5, port, binding.ip, std::nullopt, binding.city, {}, {}, {}, options.usedListModel});
  republishUsedList();
}

void HomeLongProxyViewModel::reloadAfterStaticTake() {
  // The service moved the IP from the static list to the used list and spent one IP.
  getStaticListRequest();
  getStaticUsedListRequest();
  reloadPackages();
}

void HomeLongProxyViewModel::restoreBindings(const std::vector<PortForwardModel>& records) {
  struct Batch {
    std::size_t left = 0;
    bool staticListBound = false;
  };
  auto batch = std::make_shared<Batch>(Batch{records.size(), false});
  for (const auto& record : records) {
    const bool fromList = record.type.value_or(0) == 4;
    PortSessionOptions options;
    options.isAutoSetPort = true;
    if (fromList) options.lineModel = record.lineModel;
    else options.usedListModel = record.usedListModel;
    options.done = [this, batch, fromList](bool bound) {
      batch->staticListBound = batch->staticListBound || (bound && fromList);
      // One reload for the whole restore, however many static-list IPs it bound.
      if (--batch->left == 0 && batch->staticListBound) reloadAfterStaticTake();
    };
    bind(record.port, fromList ? kFromStaticList : kFromUsedList, std::move(options), false);
  }
}

}  // namespace app
