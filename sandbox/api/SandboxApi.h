#pragma once
// The stand-in for the service's resource API and PC API servers, on loopback. It owns its
// io_context and threads; requests are recorded and replies can be scripted per path, here
// in-process or through the "/__sandbox/" routes of either server.
#include <memory>
#include <string>
#include <vector>

#include "ReplyScript.h"
#include "SandboxApiOptions.h"
#include "SandboxData.h"
#include "SandboxRecord.h"

namespace sandbox {

class SandboxApi {
 public:
  struct StartResult {
    std::unique_ptr<SandboxApi> api;  // null on failure
    std::string error;
  };
  static StartResult start(SandboxApiOptions options);

  ~SandboxApi();  // stops the servers
  SandboxApi(const SandboxApi&) = delete;
  SandboxApi& operator=(const SandboxApi&) = delete;

  const SandboxApiPorts& ports() const;
  // "http://127.0.0.1:PORT" (or https) for the server, as a client's base URL.
  std::string baseUrl(ApiServer server, bool tls = false) const;
  // The same for the server's second plain listener; empty without one.
  std::string secondBaseUrl(ApiServer server) const;

  std::vector<SandboxRecord> records() const;
  void clearRecords();
  void script(const std::string& path, ScriptedReply reply);
  void clearScripts();
  SandboxData& data();

 private:
  struct Impl;
  explicit SandboxApi(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace sandbox
