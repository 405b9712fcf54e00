#pragma once
// The paths the desktop application calls on both servers besides the engine's: the sign-in
// family, usage logs, client configuration, banners, languages, the IP balance, today-list
// deletes, favourites and the static renew/change; the main window's own paths are in
// WindowRoutes. Sessions and favourites live in memory for the run.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "ApiReply.h"
#include "SandboxData.h"
#include "SandboxRecord.h"
#include "WindowRoutes.h"

namespace sandbox {

class ClientRoutes {
 public:
  explicit ClientRoutes(SandboxData& data);

  // nullopt when no route has the request's path on its server.
  std::optional<ApiReply> handle(const SandboxRecord& request) const;
  // The user name a sign-in session belongs to; nullopt for an unknown session.
  std::optional<std::string> userOfSession(const std::string& session) const;

 private:
  struct State {
    std::mutex mutex;
    std::map<std::string, std::string> sessions;  // session id -> user name
    std::map<std::string, std::map<std::string, std::string>> favourites;  // user -> plain ip -> remark
    unsigned long long nextSession = 1;
    std::optional<std::string> userOf(const std::string& sessionId);
  };

  std::optional<ApiReply> pc(const SandboxRecord& request) const;
  std::optional<ApiReply> resource(const SandboxRecord& request) const;
  ApiReply login(const SandboxRecord& request) const;
  ApiReply signedInReply(const SandboxAccount& account) const;
  ApiReply ipNumber(const SandboxRecord& request) const;
  ApiReply setFrozen(const SandboxRecord& request) const;
  ApiReply collectList(const SandboxRecord& request) const;
  ApiReply collect(const SandboxRecord& request) const;
  ApiReply collectRemark(const SandboxRecord& request) const;
  ApiReply deleteToday(const SandboxRecord& request) const;
  std::optional<SandboxAccount> accountOf(const SandboxRecord& request, const char* field) const;

  SandboxData& data_;
  std::shared_ptr<State> state_;
  WindowRoutes windowRoutes_;
};

}  // namespace sandbox
