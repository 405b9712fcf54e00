#include "DisplayRequired.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPluginLoader>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr int kExitCannotStart = 1;

// The platform plugins the start asks Qt for, read as Qt reads them: the last -platform (or
// --platform) value, else QT_QPA_PLATFORM; a list separated by ";", each name before its
// ":options". Nothing named: Qt's default for the session, a display's plugin.
struct PlatformRequest {
  QString namedBy;  // "-platform" or "QT_QPA_PLATFORM"; empty: Qt's default
  QString value;
  QString pluginPath;  // -platformpluginpath, else QT_QPA_PLATFORM_PLUGIN_PATH

  QStringList names() const {
    QStringList names;
    for (const QString& entry : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString name = entry.section(QLatin1Char(':'), 0, 0).toLower();
      if (!name.isEmpty()) names.append(name);
    }
    return names;
  }
};

PlatformRequest platformRequest(int argc, char* argv[]) {
  PlatformRequest request;
  request.pluginPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    request = {QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM"), request.pluginPath};
  }
  for (int i = 1; i + 1 < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--", 2) == 0) ++argument;
    if (std::strcmp(argument, "-platform") == 0) {
      request.namedBy = QStringLiteral("-platform");
      request.value = QString::fromLocal8Bit(argv[++i]);
    } else if (std::strcmp(argument, "-platformpluginpath") == 0) {
      request.pluginPath = QString::fromLocal8Bit(argv[++i]);
    }
  }
  return request;
}

// The keys of the platform plugins Qt can load: those in each library path's platforms/
// folder and in the plugin path the start names, read from each plugin's metadata without
// loading it.
QStringList installedPlatforms(const QString& pluginPath) {
  QStringList folders;
  for (const QString& path : QCoreApplication::libraryPaths()) folders.append(path + QStringLiteral("/platforms"));
  if (!pluginPath.isEmpty()) folders.append(pluginPath);
  QStringList keys;
  for (const QString& folder : folders) {
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
      const QJsonObject metaData = QPluginLoader(file.absoluteFilePath()).metaData();
      if (!metaData.value(QStringLiteral("IID")).toString().contains(QStringLiteral("QPlatformIntegrationFactory"))) {
        continue;
      }
      for (const auto key : metaData.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray()) {
        keys.append(key.toString().toLower());
      }
    }
  }
  keys.sort();
  keys.removeDuplicates();
  return keys;
}

bool isDisplayPlatform(const QString& name) {
  return name.startsWith(QStringLiteral("xcb")) || name.startsWith(QStringLiteral("wayland"));
}

// Why no platform plugin started. Qt's own default is a display's plugin, which the
// application's packages install: then, as for a named display plugin that is installed, the
// display is what is missing.
QString whyNoPlatform(const PlatformRequest& request) {
  const QString noDisplay = QStringLiteral(
      "it needs a display, and none could be opened. Start it in a desktop session, or name a display with DISPLAY, "
      "WAYLAND_DISPLAY or -display.");
  if (request.namedBy.isEmpty()) return noDisplay;
  const QStringList installed = installedPlatforms(request.pluginPath);
  QStringList found;
  for (const QString& name : request.names()) {
    if (installed.contains(name)) found.append(name);
  }
  if (found.isEmpty()) {
    return QStringLiteral("%1 asks for the Qt platform plugin \"%2\", and none of that name is installed (installed: %3).")
        .arg(request.namedBy, request.value, installed.join(QStringLiteral(", ")));
  }
  for (const QString& name : found) {
    if (isDisplayPlatform(name)) return noDisplay;
  }
  return QStringLiteral("the Qt platform plugin \"%1\" that %2 asks for could not start.")
      .arg(found.join(QStringLiteral("\", \"")), request.namedBy);
}

struct HeldMessage {
  QtMsgType type;
  std::string file;
  int line;
  std::string function;
  std::string category;
  QString text;
};

PlatformRequest request;
std::vector<HeldMessage> held;

// Qt's one fatal message while the application object is made is that no platform plugin
// started. The process is half set up then, so it ends at once, without the destructors that
// an ordinary exit would run; Qt's lines on the plugins it tried stay unwritten, the reason
// is in the sentence.
void holdUntilTheApplicationStands(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    const auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
    held.push_back({type, text(context.file), context.line, text(context.function), text(context.category), message});
    return;
  }
  std::fprintf(stderr, "Quenby S5 Proxy cannot start: %s\n", whyNoPlatform(request).toLocal8Bit().constData());
  std::fflush(nullptr);
  std::_Exit(kExitCannotStart);
}

void writeHeldMessages() {
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                     message.category.c_str());
    qt_message_output(message.type, context, message.text);
  }
  held.clear();
}

}  // namespace

std::unique_ptr<QApplication> applicationOnADisplay(int& argc, char* argv[]) {
  request = platformRequest(argc, argv);
  const QtMessageHandler handlerBefore = qInstallMessageHandler(holdUntilTheApplicationStands);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(handlerBefore);
  writeHeldMessages();
  return application;
}

}  // namespace host
