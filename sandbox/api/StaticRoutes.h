#pragma once
// The static half of both servers: the static list, the used list, the static countries, the
// take of a static IP, the renewal, the deletion, the edit of the credentials and the change
// for another IP of a used one on the resource server; the packages per country, the static
// balances and the choice of the active package on the PC server.
#include <functional>
#include <optional>
#include <string>

#include "ApiReply.h"
#include "SandboxData.h"
#include "SandboxRecord.h"

namespace sandbox {

class StaticRoutes {
 public:
  // The user name a sign-in session belongs to; nullopt for an unknown session.
  using SessionUser = std::function<std::optional<std::string>(const std::string& session)>;

  StaticRoutes(SandboxData& data, SessionUser sessionUser) : data_(data), sessionUser_(std::move(sessionUser)) {}

  // nullopt when no route has the request's path on its server.
  std::optional<ApiReply> handle(const SandboxRecord& request) const;

 private:
  std::optional<ApiReply> resource(const SandboxRecord& request) const;
  std::optional<ApiReply> pc(const SandboxRecord& request) const;
  ApiReply staticList(const SandboxRecord& request) const;
  ApiReply usedList(const SandboxRecord& request) const;
  ApiReply take(const SandboxRecord& request) const;
  ApiReply deleteUsed(const SandboxRecord& request) const;
  ApiReply renew(const SandboxRecord& request) const;
  ApiReply setAccount(const SandboxRecord& request) const;
  ApiReply changeStatic(const SandboxRecord& request) const;
  ApiReply areaInfo(const std::string& user, const SandboxRecord& request) const;
  ApiReply setActive(const std::string& user, const SandboxRecord& request) const;

  // The account of the brindle user name in the form's "user".
  std::optional<std::string> userOf(const SandboxRecord& request) const;
  // The account of the session in the form's "session-id", else the header's.
  std::optional<std::string> sessionUserOf(const SandboxRecord& request) const;

  SandboxData& data_;
  SessionUser sessionUser_;
};

}  // namespace sandbox
