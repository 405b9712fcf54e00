// The quenby-engine runner end to end: flags and their checks, password and session files,
// --bind, token file, stdin commands, exit codes; 100 MB each way and a half-closed upload
// through a bound port.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "EngineFixture.h"
#include "QuenbyVersion.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// The one size serves three checks: it goes into the /bytes/ URL, is compared with the downloaded
// file, and leads the expected /sum answer as 104857600.
constexpr std::uint64_t kBigSize = 100ull * 1024 * 1024;

// Gives each test its own directory, two SOCKS upstreams and a target site. The runner itself is
// started inside the test body, so that ChildProcess goes out of scope before TearDown removes the
// files named on its command line.
class Runner : public ::testing::Test {
 protected:
  // The process id and the test name in the path keep parallel runs and different tests out of
  // each other's files. A failed ASSERT here makes gtest skip the test body, while TearDown still
  // runs.
  void SetUp() override {
    directory = fs::temp_directory_path() / ("quenby-runner-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(directory);
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before any runner can open it.
    std::ofstream(directory / "password") << kPassword << "\n";
    std::ofstream(directory / "session") << kSessionId << "\n";
    // The upstreams were started as members, before SetUp; without this wait a test's first
    // connection through the runner could come before they listen.
    ASSERT_TRUE(waitUntilListening(ispUpstream.port));
    ASSERT_TRUE(waitUntilListening(staticUpstream.port));
  }
  void TearDown() override { fs::remove_all(directory); }

  // A complete command line for two adjacent ports, so rangeStart has to come from
  // freePortRange(2). With rangeStart 30000, port 30000 is bound to the ISP upstream with server
  // s9 and area US-Texas, and 30001 to the static one, whose empty SERVER field leaves two colons
  // in a row. A later flag wins, so tests change a value by appending the flag again.
  std::vector<std::string> arguments(int rangeStart, int apiPort) const {
    return {QUENBY_ENGINE_RUNNER, "--user", kUser, "--session-file", (directory / "session").string(),
            "--api-port", std::to_string(apiPort),
            "--start-port", std::to_string(rangeStart), "--port-num", "2",
            "--password-file", (directory / "password").string(), "--token-file", (directory / "token").string(),
            "--bind", std::to_string(rangeStart) + "=127.0.0.1:" + std::to_string(ispUpstream.port) + ":a1b2:s9:US-Texas:" + kExitIp,
            "--bind", std::to_string(rangeStart + 1) + "=127.0.0.1:" + std::to_string(staticUpstream.port) + ":static::US:" + kExitIp};
  }

  fs::path directory;
  // Each upstream is given the user name the runner has to derive for that binding, so a page
  // fetched through a port also shows that the login was built correctly.
  Microsocks ispUpstream{expectedIspUser()};
  Microsocks staticUpstream{expectedStaticUser()};
  LoopbackHttpTarget target;
};

std::string proxy(int port) { return "127.0.0.1:" + std::to_string(port); }

// The same command with its standard error on standard output, where ChildProcess reads.
std::vector<std::string> withStderr(std::vector<std::string> command) {
  // sh takes the first word after the script as $0, here the program, and the rest as "$@". The
  // quotes keep empty arguments such as --user "" in place, and exec replaces the shell, so the
  // exit code that wait() sees is the runner's own.
  command.insert(command.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
  return command;
}

// A listener of another program on 127.0.0.1:port, or on [::1]:port alone; closed with the
// object.
struct HeldPort {
  int fd = -1;
  explicit HeldPort(int port, bool ipv6Loopback = false) {
    // Close-on-exec keeps a runner started later from inheriting this listener; an inherited copy
    // would hold the port even after the destructor has closed fd.
    fd = ::socket(ipv6Loopback ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_port = htons(static_cast<std::uint16_t>(port));
    address6.sin6_addr = in6addr_loopback;
    // Both addresses are filled in above, but only the one that matches the socket's family is
    // bound, which leaves the port free on the other loopback address.
    const bool bound = ipv6Loopback ? ::bind(fd, reinterpret_cast<sockaddr*>(&address6), sizeof address6) == 0
                                    : ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A constructor cannot use the ASSERT macros, which return from the function, so the failure
    // is recorded and the test goes on.
    if (!bound || ::listen(fd, 1) != 0) ADD_FAILURE() << "cannot hold port " << port;
  }
  ~HeldPort() { ::close(fd); }
};

// Follows one runner through its life: ready line, token file, traffic on both ports, then stop
// and quit over stdin. After stop the ports no longer serve but the process still reads commands,
// which is why quit can end it with 0.
TEST_F(Runner, ServesBoundPortsAndFollowsStdinCommands) {
  const int range = freePortRange(2);
  const int apiPort = freePort();
  ChildProcess runner(arguments(range, apiPort));
  ASSERT_TRUE(runner.waitForLine("engine ready api=127.0.0.1:" + std::to_string(apiPort))) << runner.output();
  EXPECT_NE(runner.output().find(" ports=" + std::to_string(range) + "-" + std::to_string(range + 1) + " listening=2 of 2"),
            std::string::npos)
      << runner.output();
  struct stat info {};
  ASSERT_EQ(::stat((directory / "token").c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: read and write for
  // the owner, nothing for anyone else.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string url = "http://127.0.0.1:" + std::to_string(target.port()) + "/hello";
  EXPECT_EQ(runCurl({"--socks5", proxy(range), url}).body, "hello from target");
  // -p makes curl open a CONNECT tunnel even for a plain http URL, so the second port is tried as
  // a tunnelling HTTP proxy and the first as SOCKS5.
  EXPECT_EQ(runCurl({"-p", "-x", "http://" + proxy(range + 1), url}).body, "hello from target");

  runner.writeStdin("stop\n");
  // The command takes effect some time after it is written, so this polls until a request fails,
  // for at most 50 pauses of 100 ms, about 5 seconds besides curl's own time. The check after the
  // loop decides the result.
  for (int attempt = 0; attempt < 50 && runCurl({"--socks5", proxy(range), url}).exitCode == 0; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_NE(runCurl({"--socks5", proxy(range), url}).exitCode, 0);
  runner.writeStdin("quit\n");
  EXPECT_EQ(runner.wait(), 0) << runner.output();
}

// Downloads over SOCKS5 through the first port and compares each byte with the pattern, then
// uploads the same file over HTTP through the second port and compares the target's count and hash
// with those of the file on disk.
TEST_F(Runner, HundredMegabytesArriveIntactBothWays) {
  const int range = freePortRange(2);
  ChildProcess runner(arguments(range, freePort()));
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();

  const fs::path download = directory / "download";
  const std::string bigUrl = "http://127.0.0.1:" + std::to_string(target.port()) + "/bytes/" + std::to_string(kBigSize);
  ASSERT_EQ(runCurl({"--socks5", proxy(range), "-o", download.string(), bigUrl}).exitCode, 0);
  ASSERT_EQ(fs::file_size(download), kBigSize);
  std::ifstream file(download, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  std::uint64_t offset = 0;
  std::uint64_t mismatches = 0;
  // A short last read sets the fail state but still leaves bytes in the buffer, so gcount() > 0
  // lets that tail be handled; the read after it delivers nothing and ends the loop.
  while (file.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || file.gcount() > 0) {
    for (std::streamsize i = 0; i < file.gcount(); ++i) {
      // The expected byte depends on its position in the whole file, hence offset plus i. Counting
      // mismatches gives one failure at the end instead of one for every wrong byte.
      if (chunk[static_cast<std::size_t>(i)] != patternByte(offset + static_cast<std::uint64_t>(i))) ++mismatches;
    }
    offset += static_cast<std::uint64_t>(file.gcount());
  }
  EXPECT_EQ(mismatches, 0u);

  const std::string sumUrl = "http://127.0.0.1:" + std::to_string(target.port()) + "/sum";
  const std::uint64_t expectedHash = [&] {
    std::ifstream again(download, std::ios::binary);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    while (again.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || again.gcount() > 0) {
      // The result so far is passed in as the start for the next piece, so the final value covers
      // the whole file without holding 100 MB in memory.
      hash = fnv64(chunk.data(), static_cast<std::size_t>(again.gcount()), hash);
    }
    return hash;
  }();
  // Without -p curl sends an ordinary proxy request rather than CONNECT, so this upload takes the
  // request-forwarding path; -T makes it a PUT.
  const CurlResult upload = runCurl({"-x", "http://" + proxy(range + 1), "-T", download.string(), sumUrl});
  EXPECT_EQ(upload.body, std::to_string(kBigSize) + " " + hex64(expectedHash));
}

TEST_F(Runner, HalfClosedUploadStillGetsItsFullResponse) {
  // microsocks ends both directions at the first end of stream; this upstream passes it on.
  HalfCloseSocks5Upstream upstream;
  const int range = freePortRange(2);
  auto args = arguments(range, freePort());
  // This second --bind for the same port replaces the fixture's upstream; the users() check at the
  // end shows that the connection did come through the new one.
  args.push_back("--bind");
  args.push_back(std::to_string(range) + "=127.0.0.1:" + std::to_string(upstream.port()) + ":a1b2:s9:US-Texas:" + kExitIp);
  ChildProcess runner(args);
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();
  RawClient client(range);
  // The SOCKS5 greeting offers a single method, no authentication, and the answer 0500 accepts it.
  // The CONNECT reply further down is 10 bytes: 4 of header with status 00, 4 of IPv4 address and
  // 2 of port.
  client.send(fromHex("050100"));
  ASSERT_EQ(hexBytes(client.receive(2)), "0500");
  client.send(socks5ConnectRequestBytes(target.port()));
  ASSERT_EQ(hexBytes(client.receive(10)), "05000001000000000000");
  std::string body(1 << 20, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = patternByte(i);
  // The request has no Content-Length, so only the end of the stream tells the target where the
  // body stops. If the half-close were not passed on, the target would not know to answer; if it
  // closed both directions, the answer would be lost.
  client.send("PUT /sum HTTP/1.0\r\n\r\n" + body);
  client.shutdownWrite();
  const std::string response = client.receiveAll();
  const std::string expected = std::to_string(body.size()) + " " + hex64(fnv64(body.data(), body.size()));
  EXPECT_NE(response.find("\r\n\r\n" + expected), std::string::npos) << response;
  EXPECT_EQ(upstream.users(), std::vector<std::string>{expectedIspUser()});
}

// Bad parameters end the runner with 2, an API port that is already taken with 3.
TEST_F(Runner, ExitCodesForBadParametersAndAnUnusableApiPort) {
  const int range = freePortRange(2);
  {
    auto args = arguments(range, freePort());
    // Comes after the --port-num 2 that arguments() has already put in, and so overrides it.
    args.push_back("--port-num");
    args.push_back("0");
    ChildProcess runner(withStderr(args));
    EXPECT_EQ(runner.wait(), 2);
    EXPECT_NE(runner.output().find("--port-num wants a count of at least 1"), std::string::npos) << runner.output();
  }
  {
    ChildProcess runner({QUENBY_ENGINE_RUNNER, "--user", kUser, "--password", kPassword});
    EXPECT_EQ(runner.wait(), 2) << "a password on the command line is refused";
  }
  {
    const int apiPort = freePort();
    ChildProcess holder(arguments(range, apiPort));
    ASSERT_TRUE(holder.waitForLine("engine ready"));
    // The second runner gets a port range of its own, so the API port is the only thing the two
    // compete for. The holder's ready line has been seen by now, and it lives to the end of the
    // block.
    ChildProcess second(arguments(freePortRange(2), apiPort));
    EXPECT_EQ(second.wait(), 3);
  }
}

TEST_F(Runner, SessionIdFromTheEnvironment) {
  // The upstream accepts only the user name that carries the session id.
  const int range = freePortRange(2);
  auto args = arguments(range, freePort());
  const auto at = std::find(args.begin(), args.end(), "--session-file");
  // Removes the flag together with its value. The flag has to be present in arguments(), because
  // find would otherwise return end() and there would be nothing valid to erase.
  args.erase(at, at + 2);
  ChildProcess runner(args, {std::string("QUENBY_SESSION=") + kSessionId});
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();
  const std::string url = "http://127.0.0.1:" + std::to_string(target.port()) + "/hello";
  EXPECT_EQ(runCurl({"--socks5", proxy(range), url}).body, "hello from target");
  EXPECT_EQ(runCurl({"--socks5", proxy(range + 1), url}).body, "hello from target");
}

// A port another program holds on one of its two addresses (here ::1) cannot listen either.
TEST_F(Runner, PortsThatCannotListenAreListedOnceAndTheReadyLineCountsTheOthers) {
  const int range = freePortRange(3);
  HeldPort first(range);
  HeldPort second(range + 1, true);
  std::vector<std::string> args = {QUENBY_ENGINE_RUNNER, "--user", kUser, "--api-port", std::to_string(freePort()),
                                   "--start-port", std::to_string(range), "--port-num", "3", "--no-stdin",
                                   "--token-file", (directory / "token").string()};
  ChildProcess runner(args, {std::string("QUENBY_PASSWORD=") + kPassword});
  const std::string ready = "ports=" + std::to_string(range) + "-" + std::to_string(range + 2) + " listening=1 of 3";
  ASSERT_TRUE(runner.waitForLine(ready)) << runner.output();
  // Neighbouring ports that fail for the same reason are joined: with a range starting at 30000
  // the text reads 30000-30001.
  const std::string summary = "ports that cannot listen: " + std::to_string(range) + "-" + std::to_string(range + 1) +
                              " (Address already in use)";
  const std::string& output = runner.output();
  const auto at = output.find(summary);
  EXPECT_NE(at, std::string::npos) << output;
  // Searching again from just past the first match finds a repeated summary, if there is one.
  EXPECT_EQ(output.find("ports that cannot listen", at + 1), std::string::npos) << output;
}

// Without ::1 (IPv6 switched off on loopback, in a network namespace of its own) the runner
// serves on 127.0.0.1 alone and says so; the kernel lists no other listener for its ports.
TEST_F(Runner, WithoutIpv6LoopbackItListensOn127001AloneAndSaysSo) {
  // Tries the very operation the test needs, so a machine that does not permit it skips the test
  // instead of failing it.
  if (std::system("unshare -n true") != 0) GTEST_SKIP() << "a network namespace of its own needs root";
  const int range = freePortRange(2);
  const int apiPort = freePort();
  // A new network namespace starts with its loopback down, so the script brings lo up, switches
  // IPv6 off on it and only then starts the runner. Both unshare and sh replace themselves by
  // exec, so runner.pid() is the runner's own process.
  ChildProcess runner(
      {"unshare", "-n", "sh", "-c",
       "ip link set lo up && sysctl -qw net.ipv6.conf.lo.disable_ipv6=1 && exec \"$0\" \"$@\" 2>&1",
       QUENBY_ENGINE_RUNNER, "--user", kUser, "--api-port", std::to_string(apiPort), "--start-port",
       std::to_string(range), "--port-num", "2", "--no-stdin", "--token-file", (directory / "token").string()},
      {std::string("QUENBY_PASSWORD=") + kPassword});
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();
  const std::string ready = "engine ready api=127.0.0.1:" + std::to_string(apiPort) + " ports=" +
                            std::to_string(range) + "-" + std::to_string(range + 1) + " listening=2 of 2";
  EXPECT_NE(runner.output().find(ready), std::string::npos) << runner.output();
  EXPECT_NE(runner.output().find("listening on loopback only, 127.0.0.1 alone: ::1 cannot listen ("),
            std::string::npos)
      << runner.output();
  // The test stays in the outer namespace and cannot connect to these ports. The net directory
  // under the runner's process id shows the sockets of the runner's namespace instead.
  const std::string procNet = "/proc/" + std::to_string(runner.pid()) + "/net";
  for (const int port : {apiPort, range, range + 1}) {
    EXPECT_EQ(listeningAddresses(port, procNet), std::set<std::string>{"127.0.0.1"}) << "port " << port;
  }
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> arguments;  // after a valid command line; a later flag wins
  std::vector<std::string> environment;
  int exitCode;
  // Text that has to occur somewhere in the combined standard output and standard error.
  const char* says;
};

// Each row must end before anything listens, with the flag named and what it wants.
TEST(RunnerArguments, EachBadFlagOrValueNamesItselfBeforeAnythingListens) {
  const int range = freePortRange(1);
  // Given to the rows that test something else, so that they fail on their own flag and not for
  // want of a password. The help and version rows do without it and still exit with 0.
  const std::string password = "QUENBY_PASSWORD=pw";
  // Each row's arguments go at the very end of the command, which is what leaves --api-port
  // without a value in the missing value row. In the range row the last port is 65500 + 100 - 1 =
  // 65599.
  const std::vector<ArgumentCase> cases = {
      {"help", {"--help"}, {}, 0, "usage: quenby-engine --user NAME --start-port PORT --port-num COUNT"},
      {"help lists the version option", {"--help"}, {}, 0, "\n  --version\n"},
      {"version", {"--version"}, {}, 0, "quenby-engine " QUENBY_VERSION_NAME "-" QUENBY_BUILD_NUMBER "\n"},
      {"unknown flag", {"--colour", "red"}, {password}, 2, "unknown flag --colour (quenby-engine --help lists them)"},
      {"missing value", {"--api-port"}, {password}, 2, "--api-port wants PORT after it"},
      {"password on the command line", {"--password", "pw"}, {password}, 2, "use --password-file or QUENBY_PASSWORD"},
      {"session on the command line", {"--session", "s1"}, {password}, 2, "use --session-file or QUENBY_SESSION"},
      {"no password", {}, {}, 2, "no password: put it in a file named by --password-file, or in QUENBY_PASSWORD"},
      {"unreadable password file", {"--password-file", "/nonexistent/pw"}, {}, 2, "--password-file: cannot read /nonexistent/pw"},
      {"unreadable session file", {"--session-file", "/nonexistent/s"}, {password}, 2, "--session-file: cannot read /nonexistent/s"},
      {"empty user", {"--user", ""}, {password}, 2, "--user is required: the account's user name"},
      {"api port not a number", {"--api-port", "http"}, {password}, 2, "--api-port wants a port number from 1 to 65535, not \"http\""},
      {"start port 0", {"--start-port", "0"}, {password}, 2, "--start-port wants a port number from 1 to 65535, not \"0\""},
      {"start port above 65535", {"--start-port", "65536"}, {password}, 2, "--start-port wants a port number from 1 to 65535"},
      {"port count 0", {"--port-num", "0"}, {password}, 2, "--port-num wants a count of at least 1, not \"0\""},
      {"negative port count", {"--port-num", "-3"}, {password}, 2, "--port-num wants a count of at least 1"},
      {"range past 65535", {"--start-port", "65500", "--port-num", "100"}, {password}, 2,
       "--start-port 65500 with --port-num 100 ends at 65599, above 65535"},
      {"debug neither true nor false", {"--debug", "yes"}, {password}, 2, "--debug wants true or false, not \"yes\""},
      {"plain http to another machine", {"--res-domain", "http://192.0.2.7:8080"}, {password}, 2,
       "--res-domain wants an https address (plain http only for a service on this machine)"},
      {"not an address", {"--login-domain", "pc.example.com"}, {password}, 2, "--login-domain wants an https address"},
      {"malformed binding", {"--bind", "30000=host"}, {password}, 2, "--bind wants PORT=HOST:PORT:SN:SERVER:AREA[:IP], not \"30000=host\""},
  };
  for (const ArgumentCase& c : cases) {
    // Valid apart from the password, which comes from the row's environment.
    std::vector<std::string> command = {QUENBY_ENGINE_RUNNER, "--user", "u", "--start-port", std::to_string(range),
                                        "--port-num", "1", "--api-port", std::to_string(freePort()), "--no-stdin"};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ChildProcess runner(withStderr(command), c.environment);
    // Waiting first means the runner has ended before its output is searched, including for the
    // sign of a listener that must not be there.
    EXPECT_EQ(runner.wait(), c.exitCode) << c.name << ": " << runner.output();
    EXPECT_NE(runner.output().find(c.says), std::string::npos) << c.name << ": " << runner.output();
    EXPECT_EQ(runner.output().find("net.Listen"), std::string::npos) << c.name << ": nothing may listen";
  }
}

TEST_F(Runner, PasswordFromTheEnvironmentAndNoStdinKeepsRunningAfterEof) {
  const int range = freePortRange(2);
  auto args = arguments(range, freePort());
  const auto at = std::find(args.begin(), args.end(), "--password-file");
  args.erase(at, at + 2);
  args.push_back("--no-stdin");
  ChildProcess runner(args, {std::string("QUENBY_PASSWORD=") + kPassword});
  ASSERT_TRUE(runner.waitForLine("engine ready")) << runner.output();
  // With --no-stdin the end of standard input must not stop the runner; the request that follows
  // has to be served after it.
  runner.closeStdin();
  const std::string url = "http://127.0.0.1:" + std::to_string(target.port()) + "/hello";
  EXPECT_EQ(runCurl({"--socks5-hostname", proxy(range), url}).body, "hello from target");
}

}  // namespace
}  // namespace engine::testing
