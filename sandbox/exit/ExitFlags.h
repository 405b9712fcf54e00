#pragma once
// Command-line flags of "sandbox exit":
//   --listen 127.0.0.1:PORT   where to listen (PORT 0: the system picks; default 127.0.0.1:0)
//   --account NAME            an account whose logins are accepted (repeatable, at least one)
//   --password-file FILE      the accounts' proxy password: the file's first line
//   --record FILE             append every login as a JSON line
//   --fast                    answer every CONNECT itself: port 9 discards, others echo
// Without --password-file the password comes from the environment variable SANDBOX_PASSWORD;
// it is never taken from the command line.
#include <string>
#include <vector>

#include "ExitServer.h"

namespace sandbox {

struct ExitFlagsResult {
  ExitOptions options;
  std::string error;  // empty when the flags are valid
};

// The value of --listen; returns the fault, or empty.
std::string applyExitListenFlag(ExitOptions& options, const std::string& value);

// args: the flags after "exit"; passwordFromEnvironment: the value of SANDBOX_PASSWORD, if set.
ExitFlagsResult parseExitFlags(const std::vector<std::string>& args, const char* passwordFromEnvironment);

}  // namespace sandbox
