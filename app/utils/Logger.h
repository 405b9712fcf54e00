#pragma once
// The log writer of the application's state layer: one line per message on standard output.
#include <QString>

#include <cstdio>

namespace app {

class Logger {
 public:
  // "** " + text + ". isError: [true|false]"
  static QString line(const QString& text, bool isError = false);
  // Prints the line from the event loop, after the caller's current work, never in between.
  static void write(const QString& text, bool isError = false);
};

}  // namespace app
