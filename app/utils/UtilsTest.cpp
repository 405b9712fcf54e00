/*
 * Checks the text, network, log and autostart helpers, mostly with tables of inputs and expected
 * results run through one loop. The interface lists are made up and the autostart entry goes into
 * a temporary directory, so results do not depend on the machine's network or touch the user's own
 * session. Only the test of Logger::write() asks for an application object, because that call
 * queues its output there.
 */
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "utils/LaunchAtLogin.h"
#include "utils/Logger.h"
#include "utils/Macro.h"
#include "utils/TestApplication.h"

namespace app {
namespace {

// The last case is a high surrogate with nothing after it: breakWord() must not read past the end,
// and treats it as a character of its own.
TEST(BreakWord, PutsAZeroWidthSpaceAfterEveryCharacter) {
  const struct {
    QString in, out;
  } cases[] = {
      {QString(), QString()},
      {QStringLiteral("ab"), QStringLiteral("a\u200Bb\u200B")},
      {QStringLiteral("1.2.3.4"), QStringLiteral("1\u200B.\u200B2\u200B.\u200B3\u200B.\u200B4\u200B")},
      // One code point outside the BMP is one character, never split between its halves.
      {QString::fromUtf8("\xF0\x9F\x98\x80x"), QString::fromUtf8("\xF0\x9F\x98\x80\xE2\x80\x8Bx\xE2\x80\x8B")},
      {QString(QChar(0xD83D)), QString(QChar(0xD83D)) + QChar(0x200B)},
  };
  for (const auto& c : cases) EXPECT_EQ(breakWord(c.in), c.out) << c.in.toStdString();
}

TEST(GetDeviceIP, FirstInterfaceWithAReachableAddressGivesItsFirstIPv4) {
  // Only lan, lan2 and global6 count as usable; the others are loopback or link-local and must
  // never be returned, even when they stand first in a chosen interface.
  const QHostAddress loop4("127.0.0.1"), loop6("::1"), link4("169.254.3.4"), link6("fe80::1"), lan("192.168.1.20"),
      lan2("10.0.0.5"), global6("2001:db8::5");
  // address and fails are separate because an empty address has two meanings: the chosen interface
  // has no IPv4 (fails is false), or no interface could be chosen (fails is true).
  const struct {
    const char* name;
    QList<InterfaceAddresses> interfaces;
    std::optional<QString> address;
    bool fails;
  } cases[] = {
      {"loopback first is skipped", {{"lo", {loop4, loop6}}, {"eth0", {lan}}}, QStringLiteral("192.168.1.20"), false},
      {"link-local only is skipped", {{"eth0", {link4, link6}}, {"wlan0", {lan2}}}, QStringLiteral("10.0.0.5"), false},
      {"first IPv4 of the interface", {{"eth0", {global6, link4, lan, lan2}}}, QStringLiteral("192.168.1.20"), false},
      {"chosen interface without IPv4", {{"eth0", {global6}}, {"wlan0", {lan}}}, std::nullopt, false},
      {"no address at all is skipped", {{"dummy0", {}}, {"eth0", {lan2}}}, QStringLiteral("10.0.0.5"), false},
      {"nothing left", {{"lo", {loop4}}, {"eth0", {link6}}}, std::nullopt, true},
      {"no interfaces", {}, std::nullopt, true},
  };
  for (const auto& c : cases) {
    const DeviceIpResult result = pickDeviceIP(c.interfaces);
    EXPECT_EQ(result.address, c.address) << c.name;
    EXPECT_EQ(result.failed(), c.fails) << c.name;
  }
}

TEST(Logger, LineFormat) {
  EXPECT_EQ(Logger::line(QStringLiteral("x")), QStringLiteral("** x. isError: [false]"));
  EXPECT_EQ(Logger::line(QStringLiteral("x"), true), QStringLiteral("** x. isError: [true]"));
}

TEST(Logger, WritePrintsFromTheEventLoopNotInsideTheCall) {
  // write() posts to the application object, so one must exist first. Any kind made by an earlier
  // test will do, as each derives from QCoreApplication.
  testApplication<QCoreApplication>();
  testing::internal::CaptureStdout();
  Logger::write(QStringLiteral("later"));
  // Pushes out anything still buffered, so that a line printed inside the call would land in this
  // capture and fail the check.
  std::fflush(stdout);
  const std::string before = testing::internal::GetCapturedStdout();
  EXPECT_EQ(before, "");
  // A second capture starts before the events run, because the queued line is printed by
  // processEvents() and has to be caught there.
  testing::internal::CaptureStdout();
  QCoreApplication::processEvents();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "** later. isError: [false]\n");
}

// Covers spaces and capitals, a name shaped like a relative path, and a name with no usable
// character, which falls back to "application".
TEST(LaunchAtLogin, FileNameIsPlainAndNeverAPath) {
  const struct {
    QString name, file;
  } cases[] = {
      {QStringLiteral("Quenby S5 Proxy"), QStringLiteral("quenby-s5-proxy.desktop")},
      {QStringLiteral("../../etc/x"), QStringLiteral("etc-x.desktop")},
      {QStringLiteral("***"), QStringLiteral("application.desktop")},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchAtLogin::desktopFileName(c.name), c.file);
}

// The expected strings are escaped once more for C++: eight backslashes in the "/a\\b" case stand
// for four in the file, made from one in the path. The last case shows that a line break in a path
// becomes a space and cannot add a Terminal key.
TEST(LaunchAtLogin, ExecLineQuotesReservedCharacters) {
  const struct {
    QString path;
    QStringList arguments;
    QString exec;
  } cases[] = {
      {QStringLiteral("/opt/Quenby S5 Proxy/Quenby S5 Proxy"), {}, QStringLiteral("\"/opt/Quenby S5 Proxy/Quenby S5 Proxy\"")},
      {QStringLiteral("/a/\"q\"$HOME`x`"), {}, QStringLiteral("\"/a/\\\\\"q\\\\\"\\\\$HOME\\\\`x\\\\`\"")},
      {QStringLiteral("/a\\b"), {}, QStringLiteral("\"/a\\\\\\\\b\"")},
      {QStringLiteral("/a/100%"), {QStringLiteral("--x;y")}, QStringLiteral("\"/a/100%%\" \"--x;y\"")},
      {QStringLiteral("/a\nTerminal=true"), {}, QStringLiteral("\"/a Terminal=true\"")},
  };
  for (const auto& c : cases) EXPECT_EQ(LaunchAtLogin::execLine(c.path, c.arguments), c.exec) << c.path.toStdString();
}

TEST(LaunchAtLogin, WritesAndRemovesTheAutostartEntryOnlyWhenAsked) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // This subdirectory does not exist yet, so the test also shows that enable() creates it and that
  // setup() does not.
  const QString autostart = dir.path() + QStringLiteral("/autostart");
  LaunchAtLogin launch;
  launch.setup(QStringLiteral("Quenby S5 Proxy"), QStringLiteral("/opt/q/Quenby S5 Proxy"), {}, autostart);
  EXPECT_FALSE(QFile::exists(autostart)) << "set-up alone writes nothing";
  EXPECT_FALSE(launch.isEnabled());

  ASSERT_EQ(launch.enable(), std::nullopt);
  EXPECT_TRUE(launch.isEnabled());
  // Reads the file back from disk to check what was really written, with the line breaks around
  // each key included so that a key has to fill its whole line.
  QFile file(launch.desktopFilePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString entry = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(entry.startsWith(QStringLiteral("[Desktop Entry]\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\nName=Quenby S5 Proxy\n")));
  EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/q/Quenby S5 Proxy\"\n")));
  // Group and others may neither read nor write the entry, whatever the umask of the test run.
  EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0);

  ASSERT_EQ(launch.disable(), std::nullopt);
  EXPECT_FALSE(launch.isEnabled());
  EXPECT_EQ(launch.disable(), std::nullopt) << "removing twice is not an error";
}

// Without setup() the program path is empty: enable() has to return an error text before it
// touches the disk, and isEnabled() has to be false without looking for a file.
TEST(LaunchAtLogin, EnableBeforeSetUpIsRefused) {
  const LaunchAtLogin launch;
  EXPECT_TRUE(launch.enable().has_value());
  EXPECT_FALSE(launch.isEnabled());
}

}  // namespace
}  // namespace app
