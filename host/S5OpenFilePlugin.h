#pragma once
// The native end of "s5_openfile_plugin": "open" hands a path to the desktop's opener
// (xdg-open) as one argument, never through a shell, on a background thread with a time limit.
#include <QString>
#include <QThreadPool>

#include <optional>

#include "plugin/MethodChannel.h"

namespace host {

inline const QString kOpenFileChannel = QStringLiteral("s5_openfile_plugin");

class S5OpenFilePlugin {
 public:
  static constexpr int kTimeLimitMilliseconds = 30000;
  static constexpr qsizetype kOutputLimitBytes = 64 * 1024;

  S5OpenFilePlugin();
  ~S5OpenFilePlugin();
  S5OpenFilePlugin(const S5OpenFilePlugin&) = delete;
  S5OpenFilePlugin& operator=(const S5OpenFilePlugin&) = delete;

  static void registerWith(app::MethodChannelMessenger& messenger, S5OpenFilePlugin& plugin);
  void handle(const app::MethodCall& call, const app::MethodResult& result);

  // The opener's merged output and error output as UTF-8; nullopt when not valid UTF-8.
  static std::optional<QString> open(const QString& filePath);
  // A path that starts with "-" would read as an option: it becomes "./-...".
  static QString pathArgument(const QString& filePath);

 private:
  QThreadPool background_;
};

}  // namespace host
