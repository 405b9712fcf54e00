#pragma once
// The executable's own options, read before the Qt application object exists: --help,
// --version and a mistyped option are answered on the terminal with no display, no window and
// no network. Qt's own options (-platform, -style, ...) pass on to the application object.

#include <optional>

namespace host {

// Prints the answer and gives the exit code when the command line asks for help or the
// version, or holds an unknown option; nothing when the window is to start.
std::optional<int> answerCommandLine(int argc, char* argv[]);

}  // namespace host
