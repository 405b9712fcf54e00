#pragma once
// Peers of the home controller's tests: a scripted stand-in of the engine's local API on
// loopback, a recording toast layer and a recording engine channel.
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <utility>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/RecordingToaster.h"
#include "pages/home/controller/HomeAlerts.h"
#include "plugin/EngineApiAccess.h"
#include "plugin/MethodChannel.h"

namespace app::testing {

struct EngineCall {
  std::chrono::steady_clock::time_point arrived;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::vector<std::string> formKeys() const;
  std::string formValue(const std::string& key) const;
};

// Answers every call with the script of its path: a body, or nullopt to drop the connection.
class FakeEngineApi : public EngineApiAccess {
 public:
  using Script = std::function<std::optional<std::string>(const EngineCall&)>;
  FakeEngineApi();
  QString apiToken() const override { return QStringLiteral("test-token-1234"); }
  int apiPort() const override { return server_.serverPort(); }
  bool lanSharing() const override { return lanSharing_; }
  void setLanSharing(bool on) { lanSharing_ = on; }

  void script(const std::string& path, Script script) { scripts_[path] = std::move(script); }
  // Calls of the path are recorded and never answered, as by an engine still checking a line.
  void holdBack(const std::string& path) { heldBack_.insert(path); }
  // The next calls of the path are told 503 with this Retry-After, as by an engine crowded by
  // other local callers, before its script answers.
  void turnAway(const std::string& path, int calls, const std::string& retryAfter) {
    turnedAway_[path] = {calls, retryAfter};
  }
  // Plain JSON {code, data, msg}, enciphered for the binding route as the engine does.
  static std::string reply(int code, const std::string& msg, bool enciphered);
  std::vector<EngineCall> callsTo(const std::string& path) const;
  const std::vector<EngineCall>& calls() const { return calls_; }

 private:
  void onConnection();
  QTcpServer server_;
  std::map<std::string, Script> scripts_;
  std::set<std::string> heldBack_;
  std::map<std::string, std::pair<int, std::string>> turnedAway_;  // calls left, Retry-After
  std::vector<EngineCall> calls_;
  bool lanSharing_ = false;
};

// Records the dialogs the controller opens; the insufficient-balance alert keeps its Extract
// step for the test to press.
struct RecordingAlerts : HomeAlerts, ApiPageRoute {
  std::vector<std::string> events;  // "popup", "recharge:URL", "insufficient:BALANCE:PORTS", "detection", ...
  bool cdkOpen = true;
  std::function<void()> extract;
  std::function<void()> unfavoriteConfirm;
  void showPopupViewAlert() override { events.push_back("popup"); }
  void showTransferGlobalBalanceTipAlert() override { events.push_back("transferTip"); }
  void showGoogleAuthenticatorReminderAlert() override { events.push_back("reminder"); }
  bool closeCdkView() override {
    events.push_back("closeCdk");
    return std::exchange(cdkOpen, false);
  }
  void showPromptRechargeAlert(const std::string& payUrl) override { events.push_back("recharge:" + payUrl); }
  void showOpenAllPortIpInsufficientAlert(std::function<void()> extractStep, long long ipBalance,
                                          long long portCount) override {
    events.push_back("insufficient:" + std::to_string(ipBalance) + ":" + std::to_string(portCount));
    extract = std::move(extractStep);
  }
  void showIPExtractionDetection() override { events.push_back("detection"); }
  void showUnFavoriteAlert(const std::string& ip, std::function<void()> confirm) override {
    events.push_back("unfavorite:" + ip);
    unfavoriteConfirm = std::move(confirm);
  }
  void showUserPassView(const DirectConnectionCredentials& c) override {
    events.push_back("userPass:" + c.userName + ":" + c.password + ":" + c.host + ":" + c.port + ":" + c.country + ":" +
                     std::to_string(c.format));
  }
  void showChangeStaticIPAlert(const StaticIpChange& c) override {
    events.push_back("change:" + c.usedId + ":" + c.country + ":" + c.type + ":" + c.ip);
  }
  void showRenewStaticIPDetailsAlert(const StaticRenewalTarget& t) override {
    events.push_back("renew:" + t.ip + ":" + t.id + ":" + std::to_string(t.expired) + ":" + t.country);
  }
  void pushApiPage() override { events.push_back("apiPage"); }
};

// Records the engine channel's calls; "ApiRecord" waits until answerApiRecord, the others get
// their scripted answer ("" when none; an error for the text "error").
class RecordingChannel {
 public:
  explicit RecordingChannel(MethodChannelMessenger& messenger);
  std::vector<MethodCall> calls;
  std::map<QString, QString> answers;
  int count(const QString& method) const;
  // False when no "ApiRecord" is waiting.
  bool answerApiRecord(const QString& json);

 private:
  std::vector<MethodResult> waiting_;
};

}  // namespace app::testing
