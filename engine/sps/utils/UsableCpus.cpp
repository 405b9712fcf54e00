#include "utils/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace engine::sps {

namespace {

namespace fs = std::filesystem;

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// The kernel refuses a mask smaller than its own CPU count with EINVAL: a machine with more
// CPUs than a cpu_set_t holds (1024) is asked again with room for twice as many.
std::optional<std::size_t> affinityCount() {
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
    const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(cpus));
    if (!set) return std::nullopt;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    if (::sched_getaffinity(0, size, set.get()) == 0) return static_cast<std::size_t>(CPU_COUNT_S(size, set.get()));
    if (errno != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<unsigned long long> positiveNumber(std::string_view text) {
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// cpu.max holds "QUOTA PERIOD" in microseconds, or "max PERIOD" without a quota. A quota of
// one and a half periods still lets a second thread run half the time: rounded up.
std::optional<std::size_t> cpusOfCpuMax(const fs::path& file) {
  std::ifstream in(file);
  std::string quotaText, periodText;
  if (!(in >> quotaText >> periodText)) return std::nullopt;
  const auto quota = positiveNumber(quotaText);
  const auto period = positiveNumber(periodText);
  if (!quota || !period) return std::nullopt;
  return static_cast<std::size_t>((*quota + *period - 1) / *period);
}

// The cgroup v2 line of /proc/self/cgroup is "0::PATH"; a v1 hierarchy's lines name their
// controllers between the colons.
std::optional<fs::path> unifiedCgroupPath(const fs::path& procSelfCgroup) {
  std::ifstream in(procSelfCgroup);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("0::/")) return fs::path(line.substr(3)).relative_path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> cgroupCpuQuota(const fs::path& root) {
  const auto own = unifiedCgroupPath(root / "proc/self/cgroup");
  if (!own) return std::nullopt;
  // Inside a cgroup namespace (a container) the hierarchy's top is the container's own cgroup,
  // and a process moved out of the namespace's view reads "/.." parts: only the top is read
  // then.
  const fs::path hierarchy = root / "sys/fs/cgroup";
  fs::path relative = *own;
  if (std::find(relative.begin(), relative.end(), fs::path("..")) != relative.end()) relative.clear();
  std::optional<std::size_t> tightest;
  for (;;) {
    if (const auto cpus = cpusOfCpuMax(hierarchy / relative / "cpu.max")) {
      tightest = std::min(tightest.value_or(*cpus), *cpus);
    }
    if (relative.empty()) return tightest;
    relative = relative.parent_path();
  }
}

std::size_t usableCpuCount(const fs::path& root) {
  // Without an answer from the kernel the machine's count is the best there is.
  std::size_t count = affinityCount().value_or(std::thread::hardware_concurrency());
  if (const auto quota = cgroupCpuQuota(root)) count = std::min(count, *quota);
  return std::max<std::size_t>(count, 1);
}

std::size_t threadsPerUsableCpu(const fs::path& root) { return std::max<std::size_t>(usableCpuCount(root), 2); }

}  // namespace engine::sps
