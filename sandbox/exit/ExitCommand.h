#pragma once
// "sandbox exit [flags]": runs the upstream exit until SIGINT or SIGTERM; the stop-signal helpers
// serve every subcommand.
#include <string>
#include <vector>

namespace sandbox {

int runExitCommand(const std::vector<std::string>& args);

// SIGINT and SIGTERM are taken by waitForStopSignal only: block them before any thread starts.
void blockStopSignals();
void waitForStopSignal();

}  // namespace sandbox
