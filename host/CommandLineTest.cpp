// The executable's command line: the options Qt takes, read as the executable reads them, and
// the executable's own answers as a user runs it from a terminal, without a display and with
// an empty profile, which must stay empty.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "CommandLine.h"
#include "QuenbyVersion.h"

namespace host {
namespace {

// Qt's own options as Qt 6.4 documents and reads them: QCoreApplication's, QGuiApplication's,
// QApplication's and the X11 platform's, each with its value where it takes one.
const std::vector<QStringList>& optionsQtTakes() {
  // Each inner list holds the words of one option as they stand on a command line: {"-style",
  // "fusion"} is two arguments, {"-style=fusion"} is one.
  static const std::vector<QStringList> options = {
      {"-platform", "offscreen"}, {"-platformpluginpath", "/usr/lib/qt6/plugins"}, {"-platformtheme", "gtk3"},
      {"-plugin", "evdevtouch"}, {"-qmljsdebugger=port:3768,block"}, {"-qmljsdebugger", "port:3768"},
      {"-qwindowgeometry", "1250x810+0+0"}, {"-qwindowicon", "quenby"}, {"-qwindowtitle", "Quenby"},
      {"-reverse"}, {"-session", "1a2b_3c"}, {"-testability"}, {"-style", "fusion"}, {"-style=fusion"},
      {"-stylesheet", "look.qss"}, {"-stylesheet=look.qss"}, {"-widgetcount"},
      // The X11 platform's, and its names of the window options.
      {"-display", ":0"}, {"-name", "quenby"}, {"-visual", "0x21"}, {"-nograb"}, {"-dograb"},
      {"-geometry", "1250x810"}, {"-title", "Quenby"}, {"-icon", "quenby"}};
  return options;
}

// Works on its own copy and changes the first word only, so a value keeps its form: "-style
// fusion" becomes "--style fusion". The list must not be empty.
QStringList withTwoDashes(QStringList arguments) {
  arguments.front().prepend(QLatin1Char('-'));
  return arguments;
}

TEST(CommandLine, LetsEveryOptionOfQtThroughWithOneDashOrTwo) {
  for (const QStringList& option : optionsQtTakes()) {
    for (const QStringList& written : {option, withTwoDashes(option)}) {
      // The program's name goes first because commandLineAnswer takes element 0 as the name and
      // reads options from element 1 on.
      const auto answer = commandLineAnswer(QStringList{"quenby-s5-proxy"} + written);
      // The streamed text is evaluated only when the expectation fails, that is when there is an
      // answer, so a passing case never dereferences the empty optional.
      EXPECT_FALSE(answer.has_value()) << written.join(' ').toStdString() << ": " << answer->error.toStdString();
    }
  }
  // Joined into one line, an option that took one word too many or too few would shift the rest
  // and leave a stray argument or a missing value.
  const QStringList all = [] {
    QStringList joined{"quenby-s5-proxy"};
    for (const QStringList& option : optionsQtTakes()) joined += option;
    return joined;
  }();
  EXPECT_FALSE(commandLineAnswer(all).has_value()) << "all of them at once";
}

TEST(CommandLine, RefusesWhatNeitherItNorQtTakes) {
  // "-nograb" takes no value, so "foo" after it is stray; "-display" takes ":0", so only "extra"
  // is. "-colour" is reported as one word because single-dash words are parsed as long options,
  // and that parse error is answered before the leftover "red" is looked at.
  const std::vector<std::pair<QStringList, QString>> cases = {
      {{"foo"}, "Unexpected argument 'foo'."},
      {{"-nograb", "foo"}, "Unexpected argument 'foo'."},
      {{"-display", ":0", "extra"}, "Unexpected argument 'extra'."},
      {{"-name"}, "Missing value after '-name'."},
      {{"--visual"}, "Missing value after '--visual'."},
      {{"-reverse=1"}, "Unexpected value after '-reverse'."},
      {{"-colour", "red"}, "Unknown option 'colour'."},
  };
  for (const auto& [arguments, reason] : cases) {
    const auto answer = commandLineAnswer(QStringList{"quenby-s5-proxy"} + arguments);
    // Stops the test here, since the lines below dereference the answer.
    ASSERT_TRUE(answer.has_value()) << arguments.join(' ').toStdString();
    EXPECT_EQ(answer->exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_EQ(answer->error, "quenby-s5-proxy: " + reason + "\nquenby-s5-proxy --help lists the options.\n");
    EXPECT_TRUE(answer->printed.isEmpty());
  }
}

struct CommandLineCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  QString printed;  // a part of standard output
  QString error;    // a part of standard error; empty: nothing on it
  // The default lets rows that need no extra variables leave this out.
  QStringList environment = {};  // NAME=VALUE beside the terminal's, which has no display
};

// The -1 matches no expected exit code, so a run that crashed or timed out fails its case.
struct Answer {
  int exitCode = -1;
  QString printed;
  QString error;
};

// Runs the built executable as a separate process against a temporary home, which each test gets
// afresh and which is removed with the fixture.
class ExecutableCommandLine : public ::testing::Test {
 protected:
  Answer run(const QStringList& arguments, const QStringList& extra = {}) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display variables are removed before the case's own are added, so a case can set
    // QT_QPA_PLATFORM again. The home and XDG folders come last, so no case can point the process
    // at a real profile.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    // Splits at the first "=" only: "QT_QPA_PLATFORM=nosuch:size=2" gives the value
    // "nosuch:size=2".
    for (const QString& entry : extra) environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUENBY_APPLICATION), arguments);
    // A process that opened its window and kept running would end here too, after 60 seconds, with
    // the default Answer.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
  }

  QTemporaryDir home;
};

TEST_F(ExecutableCommandLine, AnswersHelpVersionRefusalsAndAMissingDisplayWithoutAWindowOrAProfile) {
  ASSERT_TRUE(home.isValid());
  // The name in front is the file name of the executable's own path, not a fixed string in the
  // parser's code.
  const QString version = QStringLiteral("Quenby S5 Proxy " QUENBY_VERSION_NAME "-" QUENBY_BUILD_NUMBER "\n");
  const QString noDisplay = QStringLiteral(
      "Quenby S5 Proxy cannot start: it needs a display, and none could be opened. Start it in a desktop session, or "
      "name a display with DISPLAY, WAYLAND_DISPLAY or -display.\n");
  // The start-up rows follow whyNoPlatform: "nosuch;xcb" gives two names, of which the installed
  // xcb is a display plugin, so the display is what is missing. "XCB" matches because names are
  // lower-cased. "nosuch:size=2" is looked up as "nosuch" but quoted whole in the message.
  const std::vector<CommandLineCase> cases = {
      {"help", {"--help"}, 0, "Usage: Quenby S5 Proxy [options]", ""},
      {"help lists the version option", {"-h"}, 0, "-v, --version", ""},
      {"help names the settings file", {"--help"}, 0, home.filePath("config/quenby-s5-proxy/preferences.ini"), ""},
      {"help names the detection settings", {"--help"}, 0, home.filePath("data/quenby-s5-proxy/file_store.json"), ""},
      {"help after a Qt option", {"-platform", "xcb", "--help"}, 0, "Usage:", ""},
      {"version", {"--version"}, 0, version, ""},
      {"version, short", {"-v"}, 0, version, ""},
      {"unknown option", {"--colour", "red"}, 2, "", "Quenby S5 Proxy: Unknown option 'colour'."},
      {"unknown single-dash option", {"-x"}, 2, "", "Unknown option 'x'."},
      {"a Qt option without its value", {"-style"}, 2, "", "Missing value after '-style'."},
      {"a stray argument", {"foo"}, 2, "", "Quenby S5 Proxy: Unexpected argument 'foo'."},
      {"no display", {}, 1, "", noDisplay},
      {"Qt's X11 options, on to a display that answers nowhere",
       {"-name", "quenby", "-visual", "0x21", "--nograb", "-display", ":65000"}, 1, "", noDisplay},
      {"the X11 plugin named, without a display", {"--platform", "XCB"}, 1, "", noDisplay},
      {"a plugin that is not installed, then the X11 one", {"-platform", "nosuch;xcb"}, 1, "", noDisplay},
      {"a plugin that is not installed",
       {"-platform", "nosuch"}, 1, "", "cannot start: -platform asks for the Qt platform plugin \"nosuch\", and none "
       "of that name is installed (installed: "},
      {"a plugin that is not installed, in the environment", {}, 1, "",
       "cannot start: QT_QPA_PLATFORM asks for the Qt platform plugin \"nosuch:size=2\", and none of that name",
       {"QT_QPA_PLATFORM=nosuch:size=2"}},
      {"-platform before the environment", {"-platform", "xcb"}, 1, "", noDisplay, {"QT_QPA_PLATFORM=nosuch"}},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = run(c.arguments, c.environment);
    EXPECT_EQ(answer.exitCode, c.exitCode) << answer.error.toStdString();
    // An empty expected text is contained in everything, so for the failing rows this proves
    // nothing; the exit code check below demands an empty standard output from them.
    EXPECT_TRUE(answer.printed.contains(c.printed)) << answer.printed.toStdString();
    // Here empty is strict: a successful answer must leave standard error untouched.
    EXPECT_TRUE(c.error.isEmpty() ? answer.error.isEmpty() : answer.error.contains(c.error))
        << answer.error.toStdString();
    EXPECT_TRUE(c.exitCode == 0 || answer.printed.isEmpty()) << answer.printed.toStdString();
    // A start that cannot proceed says why in its own one sentence, without Qt's lines.
    if (c.exitCode == 1) {
      EXPECT_TRUE(answer.error.startsWith("Quenby S5 Proxy cannot start: ")) << answer.error.toStdString();
      // One newline means one line: a Qt message written out beside the sentence would add its
      // own.
      EXPECT_EQ(answer.error.count('\n'), 1) << answer.error.toStdString();
    }
  }
  // Checked once after all the cases, as they share this home: a settings or data folder created
  // by any of them would still be there.
  EXPECT_TRUE(QDir(home.path()).isEmpty()) << "the answers opened the profile";
}

}  // namespace
}  // namespace host
