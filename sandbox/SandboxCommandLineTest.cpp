// The sandbox program's own command line: --help in both forms, and a bad flag that names
// itself and what it wants, each before anything listens.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct SandboxRun {
  int exitCode = -1;
  std::string output;
};

// Standard error and standard output arrive as one text, since a pipe opened for reading carries
// standard output alone. The exit code stays -1 when the shell cannot be started.
SandboxRun runSandbox(const std::string& arguments) {
  // The program's path is quoted to stay one word, while the arguments are left bare so that the
  // shell splits "exit --help" in two.
  const std::string command = std::string("'") + QUENBY_SANDBOX + "' " + arguments + " 2>&1 </dev/null";
  SandboxRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> chunk{};
  while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), pipe)) run.output.append(chunk.data(), count);
  const int status = ::pclose(pipe);
  // pclose hands back a wait status, not an exit code; without a normal exit the result is -1,
  // which no case expects.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(SandboxCommandLine, HelpAndBadFlagsAnswerAtOnce) {
  struct Case {
    const char* arguments;
    int exitCode;
    const char* says;
  };
  // Flags are read in pairs: after --resource-listen and its value the parser meets --colour and
  // stops with code 2. --default-addresses takes no value, so it moves on by one.
  const std::vector<Case> cases = {
      {"--help", 0, "usage: sandbox [flags]"},
      {"-h", 0, "--exit-listen HOST:PORT"},
      {"exit --help", 0, "sandbox exit flags:"},
      {"--resource-listen 127.0.0.1:0 --colour red", 2, "sandbox: unknown flag --colour (sandbox --help lists them)"},
      {"--pc-listen", 2, "sandbox: --pc-listen wants [HOST:]PORT after it"},
      {"--pc-listen nowhere", 2, "--pc-listen wants [HOST:]PORT, got \"nowhere\""},
      {"--default-addresses --colour red", 2, "sandbox: unknown flag --colour (sandbox --help lists them)"},
      {"--help", 0, "--default-addresses                the addresses the application uses when no service is set"},
      {"exit --listen 127.0.0.1:0", 2, "sandbox exit: at least one --account NAME is needed"},
  };
  for (const Case& c : cases) {
    const SandboxRun run = runSandbox(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << ": " << run.output;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    // The full form prints "exit listening on" once it is up, and the usage text avoids that word.
    EXPECT_EQ(run.output.find("listening"), std::string::npos) << c.arguments << ": nothing may listen";
  }
}

}  // namespace
