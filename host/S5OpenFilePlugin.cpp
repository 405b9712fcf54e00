/*
 * Answers "open" by running xdg-open on a pool thread and replying with what it printed. Other
 * method names and a call without a path are answered directly, before any process starts. The
 * registered handler refers to the plug-in, so it must be removed before the plug-in is destroyed.
 */
#include "S5OpenFilePlugin.h"

#include <QProcess>
#include <QStringDecoder>

namespace host {

namespace {

// Two openers can run at once; a third path waits in the pool's queue.
constexpr int kOpeners = 2;

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // next call.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

S5OpenFilePlugin::S5OpenFilePlugin() { background_.setMaxThreadCount(kOpeners); }

S5OpenFilePlugin::~S5OpenFilePlugin() { background_.waitForDone(); }

void S5OpenFilePlugin::registerWith(app::MethodChannelMessenger& messenger, S5OpenFilePlugin& plugin) {
  messenger.setMethodCallHandler(kOpenFileChannel, [&plugin](const app::MethodCall& call, const app::MethodResult& result) {
    plugin.handle(call, result);
  });
}

void S5OpenFilePlugin::handle(const app::MethodCall& call, const app::MethodResult& result) {
  if (call.method != QLatin1String("open")) {
    result.success(QString());
    return;
  }
  const auto filePath = call.arguments.constFind(QStringLiteral("filePath"));
  if (filePath == call.arguments.constEnd()) {
    result.error(QStringLiteral("open: missing argument \"filePath\""));
    return;
  }
  // Path and result are captured by value because the task can run after this call has returned.
  background_.start([path = *filePath, result] { result.success(open(path)); });
}

QString S5OpenFilePlugin::pathArgument(const QString& filePath) {
  return filePath.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + filePath : filePath;
}

std::optional<QString> S5OpenFilePlugin::open(const QString& filePath) {
  QProcess opener;
  opener.setProcessChannelMode(QProcess::MergedChannels);
  // An opener that reads its input gets end of file at once instead of waiting for a terminal.
  opener.setStandardInputFile(QProcess::nullDevice());
  opener.start(QStringLiteral("xdg-open"), {pathArgument(filePath)});
  // A program that cannot be started is reported as an ordinary text answer, not through
  // result.error.
  if (!opener.waitForStarted(kTimeLimitMilliseconds)) return QStringLiteral("xdg-open: ") + opener.errorString();
  if (!opener.waitForFinished(kTimeLimitMilliseconds)) {
    opener.kill();
    // Waits for the killed process to end; whatever it had printed by then is still answered.
    opener.waitForFinished(kTimeLimitMilliseconds);
  }
  return decodeUtf8(opener.readAll().left(kOutputLimitBytes));
}

}  // namespace host
