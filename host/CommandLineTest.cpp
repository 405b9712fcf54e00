// The executable's own options as a user runs them from a terminal: without a display (where
// an application object would abort) and with an empty profile, which must stay empty.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "QuenbyVersion.h"

namespace host {
namespace {

struct CommandLineCase {
  const char* name;
  QStringList arguments;
  int exitCode;
  QString printed;  // a part of standard output
  QString error;    // a part of standard error; empty: nothing on it
};

struct Answer {
  int exitCode = -1;
  QString printed;
  QString error;
};

class ExecutableCommandLine : public ::testing::Test {
 protected:
  Answer run(const QStringList& arguments) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUENBY_APPLICATION), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
  }

  QTemporaryDir home;
};

TEST_F(ExecutableCommandLine, AnswersHelpVersionAndUnknownOptionsWithoutAWindowOrAProfile) {
  ASSERT_TRUE(home.isValid());
  const QString version = QStringLiteral("Quenby S5 Proxy " QUENBY_VERSION_NAME "-" QUENBY_BUILD_NUMBER "\n");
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
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer answer = run(c.arguments);
    EXPECT_EQ(answer.exitCode, c.exitCode) << answer.error.toStdString();
    EXPECT_TRUE(answer.printed.contains(c.printed)) << answer.printed.toStdString();
    EXPECT_TRUE(c.error.isEmpty() ? answer.error.isEmpty() : answer.error.contains(c.error))
        << answer.error.toStdString();
    EXPECT_TRUE(c.exitCode == 0 || answer.printed.isEmpty()) << answer.printed.toStdString();
  }
  EXPECT_TRUE(QDir(home.path()).isEmpty()) << "the answers opened the profile";
}

}  // namespace
}  // namespace host
