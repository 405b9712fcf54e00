#pragma once
// The resource API server's routes that the engine calls: the IP balance, the line list and
// the account's today list.
#include <optional>

#include "ApiReply.h"
#include "SandboxData.h"
#include "SandboxRecord.h"

namespace sandbox {

class ResourceRoutes {
 public:
  explicit ResourceRoutes(SandboxData& data) : data_(data) {}

  // nullopt when no route has the request's path.
  std::optional<ApiReply> handle(const SandboxRecord& request) const;

 private:
  ApiReply socksIp(const SandboxRecord& request) const;
  ApiReply lineList(const SandboxRecord& request) const;
  ApiReply getToday(const SandboxRecord& request) const;
  ApiReply putToday(const SandboxRecord& request) const;

  // The account whose brindle user name the form field carries.
  std::optional<SandboxAccount> accountOf(const SandboxRecord& request, const char* field) const;

  SandboxData& data_;
};

}  // namespace sandbox
