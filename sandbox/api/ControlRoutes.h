#pragma once
// The routes under "/__sandbox/" through which a test in another process scripts replies,
// sets balances and the scenario, and reads the request records. They are neither recorded nor scriptable.
#include <string_view>

#include "ApiReply.h"
#include "ReplyScript.h"
#include "RequestRecorder.h"
#include "SandboxData.h"
#include "SandboxRecord.h"

namespace sandbox {

inline constexpr std::string_view kControlPrefix = "/__sandbox/";

class ControlRoutes {
 public:
  ControlRoutes(SandboxData& data, RequestRecorder& recorder, ReplyScripts& scripts)
      : data_(data), recorder_(recorder), scripts_(scripts) {}

  static bool isControlPath(std::string_view path) { return path.starts_with(kControlPrefix); }
  ApiReply handle(const SandboxRecord& request) const;

 private:
  ApiReply records(const SandboxRecord& request) const;
  ApiReply script(const SandboxRecord& request) const;
  ApiReply account(const SandboxRecord& request) const;
  ApiReply scenario(const SandboxRecord& request) const;
  ApiReply reset() const;

  SandboxData& data_;
  RequestRecorder& recorder_;
  ReplyScripts& scripts_;
};

}  // namespace sandbox
