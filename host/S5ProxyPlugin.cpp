#include "S5ProxyPlugin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringDecoder>

#include <cstdlib>
#include <cstring>

#include "Engine.h"
#include "EntryPoints.h"
#include "utils/Logger.h"

namespace host {

namespace {

constexpr const char* kStartKeys[] = {"username", "password", "startPort", "portNum", "apiPort",
                                      "server",   "session",  "resDomain", "loginDomain", "debug"};
constexpr const char* kRestartKeys[] = {"username", "password", "session"};
constexpr const char* kPortRangeKeys[] = {"startPort", "portNum"};
// "start" holds one thread for the life of the engine; each waiting "ApiRecord" holds another.
constexpr int kBackgroundThreads = 8;
constexpr int kShutdownRounds = 100;
constexpr int kShutdownRoundMilliseconds = 100;

// The first listed key the call lacks; empty when it has them all.
template <size_t N>
QString missingKey(const app::MethodArguments& arguments, const char* const (&keys)[N]) {
  for (const char* key : keys) {
    if (!arguments.contains(QLatin1String(key))) return QLatin1String(key);
  }
  return {};
}

std::optional<QString> utf8Text(const char* bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes, static_cast<qsizetype>(std::strlen(bytes))));
  if (decoder.hasError()) return std::nullopt;
  return text;
}

// The bytes stay alive while the engine call runs; the engine copies what it keeps.
struct Utf8Texts {
  template <size_t N>
  Utf8Texts(const app::MethodArguments& arguments, const char* const (&keys)[N]) {
    for (const char* key : keys) bytes.push_back(arguments.value(QLatin1String(key)).toUtf8());
  }
  const char* data(size_t i) const { return bytes[i].constData(); }
  size_t size(size_t i) const { return static_cast<size_t>(bytes[i].size()); }
  std::vector<QByteArray> bytes;
};

}  // namespace

S5ProxyPlugin::S5ProxyPlugin() { background_.setMaxThreadCount(kBackgroundThreads); }

S5ProxyPlugin::~S5ProxyPlugin() { shutdownEngine(); }

void S5ProxyPlugin::registerWith(app::MethodChannelMessenger& messenger, S5ProxyPlugin& plugin) {
  messenger.setMethodCallHandler(app::kS5ProxyChannel, [&plugin](const app::MethodCall& call, const app::MethodResult& result) {
    plugin.handle(call, result);
  });
}

void S5ProxyPlugin::handle(const app::MethodCall& call, const app::MethodResult& result) {
  if (call.method == QLatin1String("start")) {
    start(call.arguments, result);
  } else if (call.method == QLatin1String("Restart")) {
    restart(call.arguments, result);
  } else if (call.method == QLatin1String("Stop")) {
    Stop();
    result.success(QString());
  } else if (call.method == QLatin1String("ApiRecord")) {
    apiRecord(result);
  } else if (call.method == QLatin1String("SetPortRange")) {
    setPortRange(call.arguments, result);
  } else if (call.method == QLatin1String("screen")) {
    result.success(screenWidthText());
  } else {
    result.success(QString());
  }
}

void S5ProxyPlugin::start(const app::MethodArguments& arguments, const app::MethodResult& result) {
  if (const QString missing = missingKey(arguments, kStartKeys); !missing.isEmpty()) {
    result.error(QStringLiteral("start: missing argument \"%1\"").arg(missing));
    return;
  }
  auto texts = std::make_shared<Utf8Texts>(arguments, kStartKeys);
  background_.start([texts] {
    const Utf8Texts& t = *texts;
    // The engine takes apiPort before startPort and portNum, and session before server.
    const int code = StartProxy(kFlavour, std::strlen(kFlavour), t.data(0), t.size(0), t.data(1), t.size(1),
                                t.data(4), t.size(4), t.data(2), t.size(2), t.data(3), t.size(3), t.data(6), t.size(6),
                                t.data(5), t.size(5), t.data(7), t.size(7), t.data(8), t.size(8), t.data(9), t.size(9));
    if (code != QUENBY_START_ENDED) app::Logger::write(QStringLiteral("engine start refused, code %1").arg(code), true);
  });
  result.success(QString());
}

void S5ProxyPlugin::restart(const app::MethodArguments& arguments, const app::MethodResult& result) {
  if (const QString missing = missingKey(arguments, kRestartKeys); !missing.isEmpty()) {
    result.error(QStringLiteral("Restart: missing argument \"%1\"").arg(missing));
    return;
  }
  const Utf8Texts t(arguments, kRestartKeys);
  Restart(t.data(0), t.size(0), t.data(1), t.size(1), t.data(2), t.size(2));
  result.success(QString());
}

void S5ProxyPlugin::apiRecord(const app::MethodResult& result) {
  background_.start([result] {
    char* records = ApiRecord2();
    // Null only while the engine shuts down; nobody is left to read an answer then.
    if (records == nullptr) return;
    std::optional<QString> text = utf8Text(records);
    std::free(records);
    // g++ 12 takes the QString of a disengaged optional for uninitialized where the argument's
    // copy is destroyed: a false positive of its flow analysis inside Qt's and the library's
    // headers (the optional holds nothing to destroy then).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    result.success(std::move(text));
#pragma GCC diagnostic pop
  });
}

void S5ProxyPlugin::setPortRange(const app::MethodArguments& arguments, const app::MethodResult& result) {
  if (const QString missing = missingKey(arguments, kPortRangeKeys); !missing.isEmpty()) {
    result.error(QStringLiteral("SetPortRange: missing argument \"%1\"").arg(missing));
    return;
  }
  auto texts = std::make_shared<Utf8Texts>(arguments, kPortRangeKeys);
  // Closing listeners waits for the engine's threads: not on the GUI thread.
  background_.start([texts, result] {
    const int code = ChangePortRange(texts->data(0), texts->size(0), texts->data(1), texts->size(1));
    if (code == QUENBY_RANGE_PARAMS_ERROR) {
      result.error(QStringLiteral("SetPortRange: not a port range"));
      return;
    }
    // The count of the range's ports that cannot listen; "-2" while the engine has not started.
    result.success(QString::number(code));
  });
}

void S5ProxyPlugin::shutdownEngine() {
  engine::Engine& engine = engine::processEngine();
  // A start still queued behind the first round would leave the engine running: repeat until
  // every background thread has left the engine.
  for (int round = 0; round < kShutdownRounds; ++round) {
    engine.cancelApiRecord();
    engine.shutdown();
    if (background_.waitForDone(kShutdownRoundMilliseconds)) return;
  }
  app::Logger::write(QStringLiteral("engine threads still busy at quit"), true);
}

QString screenWidthText() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double width = screen != nullptr ? static_cast<double>(screen->availableGeometry().width()) : 1920.0;
  return QString::asprintf("%f", width);
}

}  // namespace host
