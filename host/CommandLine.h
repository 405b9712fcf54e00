#pragma once
// The executable's own options, read before the Qt application object exists: --help,
// --version, a mistyped option and a stray argument are answered on the terminal with no
// display, no window and no network. Qt's own options (-platform, -style, -display, ...) pass
// on to the application object.

#include <QString>
#include <QStringList>

#include <optional>

namespace host {

struct CommandLineAnswer {
  int exitCode = 0;
  QString printed;  // for standard output
  QString error;    // for standard error
};

// The answer when the command line (the program's name first) asks for help or the version,
// or holds an unknown option, an option without its value or a stray argument; nothing when
// the window is to start.
std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments);

// Prints the answer and gives its exit code; nothing when the window is to start.
std::optional<int> answerCommandLine(int argc, char* argv[]);

}  // namespace host
