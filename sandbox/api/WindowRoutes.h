#pragma once
// The PC API paths behind the main window's screens: the activity pop-up and the artwork it
// names, the check-ip address, the update check, redeem codes, the message centre's notices
// in the language asked for, feedback and the global-balance record. What they answer follows
// the data's scenario; read and deleted notices and first redemptions are remembered per
// account for the run.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "ApiReply.h"
#include "SandboxData.h"
#include "SandboxRecord.h"

namespace sandbox {

class WindowRoutes {
 public:
  // The user name of a session id, nullopt for an unknown one.
  using UserOfSession = std::function<std::optional<std::string>(const std::string& sessionId)>;

  WindowRoutes(SandboxData& data, UserOfSession userOf)
      : data_(data), userOf_(std::move(userOf)), state_(std::make_shared<State>()) {}

  // nullopt when the path is not one of these.
  std::optional<ApiReply> handle(const SandboxRecord& request) const;

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, std::set<std::int64_t>> read;     // user -> notice ids
    std::map<std::string, std::set<std::int64_t>> deleted;  // user -> notice ids
    std::set<std::string> redeemed;                         // users who redeemed a code
  };

  ApiReply popup(const SandboxRecord& request) const;
  ApiReply checkVersion() const;
  ApiReply checkIp() const;
  ApiReply exchangeCdk(const SandboxRecord& request) const;
  ApiReply noticeList(const SandboxRecord& request) const;
  ApiReply readNotice(const SandboxRecord& request) const;
  ApiReply allNotice(const SandboxRecord& request) const;
  ApiReply feedback(const SandboxRecord& request) const;
  std::optional<SandboxAccount> signedIn(const SandboxRecord& request) const;

  SandboxData& data_;
  UserOfSession userOf_;
  std::shared_ptr<State> state_;
};

}  // namespace sandbox
