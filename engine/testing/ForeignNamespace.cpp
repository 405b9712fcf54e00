/*
 * Builds a network namespace by running ip(8) through the shell, with one end of a veth pair here
 * and the other inside. The constructor picks names and addresses first, and the destructor and
 * the command helpers reuse those names.
 */
#include "testing/ForeignNamespace.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace engine::testing {

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The exit status is dropped, so a failed command looks like one that printed nothing.
std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return text;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) text.append(buffer.data(), got);
  ::pclose(pipe);
  return text;
}

}  // namespace

ForeignNamespace::ForeignNamespace() {
  static std::atomic<unsigned> made{0};
  const auto pid = static_cast<unsigned>(getpid());
  // Serials wrap after ten, so an eleventh object takes the first one's names and removes its
  // namespace if still alive.
  const unsigned serial = made.fetch_add(1) % 10;
  const std::string tag = std::to_string(pid % 100000) + std::to_string(serial);
  name_ = "qz" + tag;
  hostSide_ = "qa" + tag;
  const std::string nsSide = "qb" + tag;
  const unsigned subnet = (pid * 10 + serial) % 16000;
  const std::string net = "10." + std::to_string(100 + subnet / 250 % 100) + "." + std::to_string(subnet % 250) + ".";
  hostAddress_ = net + "1";
  foreignAddress_ = net + "2";
  if (geteuid() != 0) return;
  run("ip link del " + hostSide_);
  run("ip netns del " + name_);
  // Stops at the first failure, leaving ready_ false. The peer gets its address after the move
  // because changing namespace clears it.
  ready_ = run("ip netns add " + name_) && run("ip link add " + hostSide_ + " type veth peer name " + nsSide) &&
           run("ip link set " + nsSide + " netns " + name_) && run("ip addr add " + hostAddress_ + "/30 dev " + hostSide_) &&
           run("ip link set " + hostSide_ + " up") &&
           run("ip netns exec " + name_ + " ip addr add " + foreignAddress_ + "/30 dev " + nsSide) &&
           run("ip netns exec " + name_ + " ip link set " + nsSide + " up") &&
           run("ip netns exec " + name_ + " ip link set lo up");
}

ForeignNamespace::~ForeignNamespace() {
  if (geteuid() != 0) return;
  // Deleting one end of a veth pair removes the other too.
  run("ip link del " + hostSide_);
  run("ip netns del " + name_);
}

std::string ForeignNamespace::exec(const std::string& command) const {
  return output("ip netns exec " + name_ + " " + command);
}

std::vector<std::string> ForeignNamespace::command(const std::vector<std::string>& argv) const {
  std::vector<std::string> full = {"ip", "netns", "exec", name_};
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

std::string foreignNamespaceSkipReason(const ForeignNamespace& foreign) {
  if (geteuid() != 0) return "making a network namespace needs root";
  if (!foreign.ready()) return "ip netns with a veth pair is not available here";
  return {};
}

}  // namespace engine::testing
