/*
 * Checks parseExitFlags without starting a server: a full set of flags, the choice between the two
 * password sources, and the exact error text of each refusal. The environment's password is passed
 * as an argument, so no test touches the real environment.
 */
#include "ExitFlags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <unistd.h>

namespace sandbox {
namespace {

TEST(ExitFlags, ReadsListenAccountsAndRecord) {
  // "--fast" stands last and without a value, which must not be reported as a missing one.
  const auto parsed = parseExitFlags({"--listen", "127.0.0.1:0", "--account", "alice", "--account", "bob",
                                      "--record", "/tmp/logins.jsonl", "--fast"},
                                     "secret");
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.host, "127.0.0.1");
  EXPECT_EQ(parsed.options.port, 0);
  ASSERT_EQ(parsed.options.accounts.size(), 2u);
  EXPECT_EQ(parsed.options.accounts[1].name, "bob");
  // One password serves all the accounts named on the command line.
  EXPECT_EQ(parsed.options.accounts[1].password, "secret");
  EXPECT_EQ(parsed.options.recordFile, "/tmp/logins.jsonl");
  EXPECT_TRUE(parsed.options.fast);
  EXPECT_FALSE(parseExitFlags({"--account", "a"}, "p").options.fast);
  EXPECT_EQ(parseExitFlags({"--account", "a", "--listen", "127.0.0.1:1080"}, "p").options.port, 1080);
}

TEST(ExitFlags, TakesThePasswordFileBeforeTheEnvironment) {
  const auto path = ::testing::TempDir() + std::to_string(getpid()) + "-exit-password";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // parser reads it. The "\r\n" checks that the carriage return is dropped as well as the line
  // feed.
  std::ofstream(path) << "from-file\r\nsecond line\n";
  const auto parsed = parseExitFlags({"--account", "a", "--password-file", path}, "from-env");
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.accounts.at(0).password, "from-file");
  std::remove(path.c_str());
}

TEST(ExitFlags, RefusesIncompleteFlags) {
  struct Case {
    std::vector<std::string> args;
    const char* password;
    const char* error;
  };
  // Each row has a single fault, so the expected text does not depend on which check runs first.
  // "1080" lacks the colon, 70000 is beyond the port range, and a password on the command line is
  // simply an unknown flag.
  const Case cases[] = {
      {{"--account", "a"}, nullptr, "no password: give --password-file FILE or set SANDBOX_PASSWORD"},
      {{"--listen", "127.0.0.1:0"}, "p", "at least one --account NAME is needed"},
      {{"--account"}, "p", "missing value for --account"},
      {{"--account", "a", "--password", "p"}, "p", "unknown flag --password"},
      {{"--account", "a", "--listen", "1080"}, "p", "--listen wants HOST:PORT, got 1080"},
      {{"--account", "a", "--listen", "127.0.0.1:70000"}, "p", "--listen wants HOST:PORT, got 127.0.0.1:70000"},
      {{"--account", "a", "--password-file", "/nonexistent/pw"}, "p", "cannot read the password file /nonexistent/pw"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseExitFlags(c.args, c.password).error, c.error);
}

}  // namespace
}  // namespace sandbox
