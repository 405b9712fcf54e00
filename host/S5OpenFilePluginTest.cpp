/*
 * Runs "open" through a real window and messenger against a fake xdg-open placed first on PATH.
 * Environment variables tell the fake where to record its arguments and what to print, so a test
 * checks both the command that was run and the answer that came back. SetUp has to change PATH
 * before the first call, since the opener is looked up by name each time.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "MainHostWindow.h"
#include "utils/TestApplication.h"

namespace host {
namespace {

using namespace host::testing;

// A recording xdg-open first on PATH: it writes each argument it got between markers and
// prints what the test asks it to.
class OpenFileTest : public WidgetTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    const QString script = dir_.filePath("xdg-open");
    QFile fake(script);
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    // Looping over "$@" keeps an argument with blanks in one piece, so each argument gives one
    // record entry. FAKE_OPEN_OUTPUT is used as printf's format, which lets a test ask for raw
    // bytes with octal escapes.
    fake.write("#!/bin/sh\n"
               "for argument in \"$@\"; do printf '<%s>\\n' \"$argument\" >> \"$FAKE_OPEN_RECORD\"; done\n"
               "printf \"$FAKE_OPEN_OUTPUT\"\n");
    // Closing flushes the buffered text, so the shell later reads the whole script.
    fake.close();
    fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir_.path()) + ":" + oldPath_);
    qputenv("FAKE_OPEN_RECORD", QFile::encodeName(recordPath()));
    qputenv("FAKE_OPEN_OUTPUT", "opened");
  }
  // The environment belongs to the whole test process, so later tests would otherwise look in a
  // deleted directory first.
  void TearDown() override { qputenv("PATH", oldPath_); }

  QString recordPath() const { return dir_.filePath("record"); }
  QString recorded() const {
    QFile record(recordPath());
    // A record that does not exist reads as empty, the same as an opener that got no arguments.
    return record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll()) : QString();
  }
  app::MethodReply send(const QString& method, app::MethodArguments arguments) {
    return call(*window_.messenger(), kOpenFileChannel, method, std::move(arguments));
  }

  QTemporaryDir dir_;
  QByteArray oldPath_;
  // Declared last and so destroyed first: its plug-in waits for running openers while the fake's
  // directory still exists.
  MainHostWindow window_;
};

TEST_F(OpenFileTest, APathWithBlanksQuotesAndSemicolonsIsOneArgument) {
  const struct {
    QString path;
    QString argument;
  } cases[] = {
      {dir_.filePath("my file's \"name\"; touch pwned $(touch pwned2) `touch pwned3`.txt"),
       dir_.filePath("my file's \"name\"; touch pwned $(touch pwned2) `touch pwned3`.txt")},
      {QStringLiteral("-rf"), QStringLiteral("./-rf")},
      {QStringLiteral("--help me"), QStringLiteral("./--help me")},
  };
  for (const auto& c : cases) {
    // The fake appends to the record, so the previous case's argument would still be in it.
    QFile::remove(recordPath());
    const app::MethodReply reply = send("open", {{"filePath", c.path}});
    EXPECT_EQ(reply.value, QStringLiteral("opened")) << c.path.toStdString();
    EXPECT_EQ(recorded(), "<" + c.argument + ">\n");
  }
  // Had a shell parsed the path, one of the touch commands would have left a file in the working
  // directory; the fake's directory is searched as well.
  const QStringList planted = QDir(QDir::currentPath()).entryList({"pwned*"}) + QDir(dir_.path()).entryList({"pwned*"});
  EXPECT_TRUE(planted.isEmpty()) << planted.join(' ').toStdString();
}

// The doubled backslashes leave the escapes for the fake's printf: \303\251 becomes the two bytes
// of "é", while \377 is a byte that never occurs in UTF-8. The latter gives an answer without a
// value, which is still not an error.
TEST_F(OpenFileTest, AnswersTheOpenersOutputOrNothingWhenItIsNotUtf8) {
  const struct {
    QByteArray output;
    std::optional<QString> answer;
  } cases[] = {
      {"", QString()},
      {"gio: file:///x: No such file\\n", QStringLiteral("gio: file:///x: No such file\n")},
      {"caf\\303\\251", QStringLiteral("café")},
      {"bad \\377 byte", std::nullopt},
  };
  for (const auto& c : cases) {
    qputenv("FAKE_OPEN_OUTPUT", c.output);
    const app::MethodReply reply = send("open", {{"filePath", "/tmp/x"}});
    EXPECT_FALSE(reply.error.has_value());
    EXPECT_EQ(reply.value, c.answer) << c.output.toStdString();
  }
}

TEST_F(OpenFileTest, OtherMethodsAnswerEmptyAndAMissingPathRunsNothing) {
  EXPECT_EQ(send("close", {{"filePath", "/tmp/x"}}).value, QString());
  // Method names are compared with case, so "Open" counts as unknown.
  EXPECT_EQ(send("Open", {{"filePath", "/tmp/x"}}).value, QString());
  EXPECT_TRUE(send("open", {}).error.has_value());
  EXPECT_FALSE(QFile::exists(recordPath())) << "the opener never ran";
}

}  // namespace
}  // namespace host
