#pragma once
// The sandbox program's command-line flags that concern the API servers, so that its main can
// hand each flag here and keep its own for the exit:
//   --resource-listen [HOST:]PORT      plain HTTP resource API (default 127.0.0.1:0)
//   --pc-listen [HOST:]PORT            plain HTTP PC API (default 127.0.0.1:0)
//   --resource-tls-listen [HOST:]PORT  also serve the resource API over HTTPS
//   --pc-tls-listen [HOST:]PORT        also serve the PC API over HTTPS
//   --tls-cert-out PATH                where the generated certificate's PEM goes
//   --records-out PATH                 append every request as a JSON line
//   --default-addresses                the addresses below
// HOST must be a loopback address; all listeners share one host.
#include <ostream>
#include <string>
#include <string_view>

#include "SandboxApi.h"
#include "SandboxApiOptions.h"

namespace sandbox {

enum class FlagResult { notMine, applied, invalid };

// error receives the reason for an invalid value.
FlagResult applySandboxApiFlag(SandboxApiOptions& options, std::string_view flag, std::string_view value,
                               std::string& error);

// The addresses the application talks to when no service is set: each server's first and
// second host, the resource API on 127.0.0.1:28601 and 127.0.0.1:28602, the PC API on
// 127.0.0.1:28611 and 127.0.0.1:28612.
void listenOnApplicationDefaults(SandboxApiOptions& options);

// One line per listener, e.g. "resource api: http://127.0.0.1:40123".
void printSandboxApiAddresses(std::ostream& out, const SandboxApi& api);

}  // namespace sandbox
