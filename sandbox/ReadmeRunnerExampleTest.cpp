// The README's example of the engine runner against the stand-in service, run exactly as
// printed: in a network namespace of its own, so its fixed ports never meet another test's or
// a developer's run, and a process namespace that ends whatever the example leaves running.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The lines of the first sh block after the README's runner-example marker.
std::string runnerExample(const fs::path& readme) {
  std::ifstream file(readme);
  std::string line, script;
  bool marked = false, inBlock = false;
  while (std::getline(file, line)) {
    if (!marked) {
      marked = line.find("<!-- runner-example") != std::string::npos;
    } else if (!inBlock) {
      inBlock = line == "```sh";
    } else if (line == "```") {
      return script;
    } else {
      script += line + "\n";
    }
  }
  return {};
}

struct ShellRun {
  int status = -1;
  std::string output;
};

ShellRun runShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk{};
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) run.output += chunk.data();
  run.status = pclose(pipe);
  return run;
}

std::string fileText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

fs::path freshDirectory() {
  std::random_device random;
  auto dir = fs::temp_directory_path() / ("quenby-readme-example-" + std::to_string(random()));
  fs::create_directories(dir);
  return dir;
}

// The programs of `./dev run`'s RUN_TARGETS in this build tree.
std::vector<fs::path> runPrograms() {
  std::vector<fs::path> programs;
  std::stringstream list(QUENBY_RUN_PROGRAMS);
  for (std::string program; std::getline(list, program, '|');) programs.emplace_back(program);
  return programs;
}

const char* const kIsolated = "unshare --net --pid --fork --kill-child";

// A draw that fails answers 200 with its reason as the body (a balance of zero here): the
// example stops at the draw, not one command later at the port that nothing was bound to.
TEST(ReadmeRunnerExample, DrawsAPortThatRelaysWithoutInternetAndStopsAtAFailedDraw) {
  const std::string script = runnerExample(fs::path(QUENBY_SOURCE_DIR) / "README.md");
  ASSERT_FALSE(script.empty()) << "README.md has no runner example";
  if (runShell(std::string(kIsolated) + " ip link set lo up").status != 0) {
    GTEST_SKIP() << "needs network and process namespaces (root) and ip (iproute2)";
  }
  const std::string relayed =
      "The sandbox exit answered for www.google.com: reached through line US00001 (Austin, US), exit IP 192.0.2.1.\n";
  const struct {
    const char* name;
    std::string environment;  // NAME=VALUE words for env
    int status;
    std::string output;
  } cases[] = {
      {"the outputs the README names", "", 0, "127.0.0.1:30000\r\n" + relayed + relayed},
      {"a draw without balance", "QUENBY_SANDBOX_IP_NUM=0", 1, "Balance is zero\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The example runs from a checkout whose debug build holds what `./dev run` builds and
    // nothing else, each program where this build tree has it; the logs it writes stay in a
    // directory of this run.
    const fs::path dir = freshDirectory();
    const fs::path debug = dir / "build" / "debug";
    for (const fs::path& program : runPrograms()) {
      const fs::path link = debug / program.lexically_relative(QUENBY_BINARY_DIR);
      fs::create_directories(link.parent_path());
      fs::create_symlink(program, link);
    }
    std::ofstream(dir / "example.sh") << script;
    const ShellRun run = runShell("cd '" + dir.string() +
                                  "' && env -u QUENBY_ENGINE_PROBE_HOST -u QUENBY_SANDBOX_PASSWORD -u QUENBY_SANDBOX_IP_NUM " +
                                  c.environment + " timeout 90 " + kIsolated +
                                  " sh -c 'ip link set lo up && exec bash example.sh'");
    const std::string logs = "\nengine.log:\n" + fileText(debug / "engine.log") + "\nsandbox.log:\n" +
                             fileText(debug / "sandbox.log");
    fs::remove_all(dir);

    ASSERT_TRUE(WIFEXITED(run.status)) << run.output << logs;
    EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.output << logs;
    EXPECT_EQ(run.output, c.output) << logs;
  }
}

}  // namespace
