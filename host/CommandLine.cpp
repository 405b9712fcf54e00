#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

#include "QuenbyVersion.h"
#include "common/StartupStores.h"
#include "utils/store/PrivateFiles.h"

namespace host {
namespace {

constexpr int kExitBadCommandLine = 2;

// Qt reads these itself, each with one dash or two: QCoreApplication's debugger option,
// QGuiApplication's and QApplication's own, the X11 platform's (-display, -name, -visual,
// -nograb, -dograb) and the X11 names of the window options (-geometry, -title, -icon). They
// are declared here, hidden from the help, only to be let through.
void letQtOptionsThrough(QCommandLineParser& parser) {
  const char* const withValue[] = {"qmljsdebugger", "platform", "platformpluginpath", "platformtheme", "plugin",
                                   "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style",
                                   "stylesheet", "display", "name", "visual", "geometry", "title", "icon"};
  const char* const flags[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};
  for (const char* name : withValue) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : flags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

QString applicationDescription() {
  const app::StorePaths stores = app::StorePaths::standard();
  return QStringLiteral(
             "Desktop client of the Quenby residential proxy service: binds the service's proxy exits to\n"
             "local SOCKS5 and HTTP proxy ports.\n\n"
             "Settings (the service hosts in its [service] section): %1\n"
             "Detection settings: %2\n"
             "Secrets: the desktop's keyring, else %3/secrets.json\n"
             "The environment variables it reads: man quenby-s5-proxy\n"
             "Qt's own options (-platform NAME, -style NAME, ...) are passed on to Qt.")
      .arg(stores.preferences, stores.fileStore, app::defaultStoreDirectory());
}

void writeTo(std::FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

}  // namespace

std::optional<CommandLineAnswer> commandLineAnswer(const QStringList& arguments) {
  const QString program = QFileInfo(arguments.value(0)).fileName();
  QCommandLineParser parser;
  // Qt's own options are single-dash words (-platform NAME), not bundles of letters.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.setApplicationDescription(applicationDescription());
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Shows the version."));
  parser.addOptions({help, version});
  letQtOptionsThrough(parser);

  const auto refusal = [&program](const QString& reason) {
    return CommandLineAnswer{kExitBadCommandLine, {}, QStringLiteral("%1: %2\n%1 --help lists the options.\n").arg(program, reason)};
  };
  if (!parser.parse(arguments)) return refusal(parser.errorText());
  if (parser.isSet(help)) {
    // Without an application object Qt does not know the program's name.
    return CommandLineAnswer{0, parser.helpText().replace(QStringLiteral("<executable_name>"), program), {}};
  }
  if (parser.isSet(version)) {
    return CommandLineAnswer{0, QStringLiteral("%1 %2-%3\n").arg(program, QStringLiteral(QUENBY_VERSION_NAME),
                                                                   QStringLiteral(QUENBY_BUILD_NUMBER)), {}};
  }
  // The window takes no file or word of its own: a stray one is a mistyped option or value.
  if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty()) {
    return refusal(QStringLiteral("Unexpected argument '%1'.").arg(stray.front()));
  }
  return std::nullopt;
}

std::optional<int> answerCommandLine(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
  const auto answer = commandLineAnswer(arguments);
  if (!answer) return std::nullopt;
  writeTo(stdout, answer->printed);
  writeTo(stderr, answer->error);
  return answer->exitCode;
}

}  // namespace host
