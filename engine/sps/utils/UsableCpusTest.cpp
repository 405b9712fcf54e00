// The CPU count follows the affinity mask of the thread that asks: each case narrows the mask
// of a thread of its own (the test's other threads keep theirs) to some of the CPUs this
// process may use. The cgroup quota is read from a tree of files made as the kernel shows
// them (/proc/self/cgroup and the cgroup v2 hierarchy), so no real cgroup is needed.
#include "utils/UsableCpus.h"

#include <sched.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine::sps {
namespace {

std::vector<int> allowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

struct Counts {
  std::size_t cpus = 0;
  std::size_t threads = 0;
};

namespace fs = std::filesystem;

// A root with proc/self/cgroup and the cpu.max files of the hierarchy under sys/fs/cgroup
// (each named by its cgroup's path); removed with the object.
class FakeCgroupRoot {
 public:
  FakeCgroupRoot(const std::string& procSelfCgroup, const std::map<std::string, std::string>& cpuMax)
      : root_(fs::temp_directory_path() / ("quenby-cgroup-" + std::to_string(::getpid()) + "-" + std::to_string(next_++))) {
    fs::create_directories(root_ / "proc/self");
    std::ofstream(root_ / "proc/self/cgroup") << procSelfCgroup;
    for (const auto& [cgroup, text] : cpuMax) {
      const fs::path dir = root_ / "sys/fs/cgroup" / fs::path(cgroup).relative_path();
      fs::create_directories(dir);
      std::ofstream(dir / "cpu.max") << text;
    }
  }
  ~FakeCgroupRoot() { fs::remove_all(root_); }
  FakeCgroupRoot(const FakeCgroupRoot&) = delete;
  FakeCgroupRoot& operator=(const FakeCgroupRoot&) = delete;
  const fs::path& path() const { return root_; }

 private:
  static inline int next_ = 0;
  fs::path root_;
};

// What a thread confined to the first `count` of these CPUs is told (under root for the
// cgroup's quota).
Counts countsOnFirst(const std::vector<int>& cpus, std::size_t count, const fs::path& root = "/nonexistent") {
  Counts counts;
  std::thread confined([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    counts = {usableCpuCount(root), threadsPerUsableCpu(root)};
  });
  confined.join();
  return counts;
}

TEST(UsableCpus, FollowTheAffinityMaskNotTheMachine) {
  const std::vector<int> cpus = allowedCpus();
  ASSERT_FALSE(cpus.empty());
  struct Case {
    const char* name;
    std::size_t cpus;
    std::size_t threads;
  };
  std::vector<Case> cases = {{"one CPU", 1, 2}};
  if (cpus.size() >= 2) cases.push_back({"two CPUs", 2, 2});
  if (cpus.size() >= 3) cases.push_back({"three CPUs", 3, 3});
  cases.push_back({"every CPU the process may use", cpus.size(), std::max<std::size_t>(cpus.size(), 2)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counts counts = countsOnFirst(cpus, c.cpus);
    EXPECT_EQ(counts.cpus, c.cpus);
    EXPECT_EQ(counts.threads, c.threads);
  }
}

TEST(UsableCpus, ReadTheCgroupQuotaOfTheProcessAndItsAncestors) {
  const std::string slice = "0::/user.slice/app.scope\n";
  struct Case {
    const char* name;
    std::string procSelfCgroup;
    std::map<std::string, std::string> cpuMax;
    std::optional<std::size_t> cpus;
  };
  const std::vector<Case> cases = {
      {"two CPUs' quota", slice, {{"/user.slice/app.scope", "200000 100000\n"}}, 2},
      {"no quota", slice, {{"/user.slice/app.scope", "max 100000\n"}}, std::nullopt},
      {"a part of a CPU's period rounds up", slice, {{"/user.slice/app.scope", "150000 100000\n"}}, 2},
      {"less than one CPU", slice, {{"/user.slice/app.scope", "50000 100000\n"}}, 1},
      {"another period", slice, {{"/user.slice/app.scope", "300000 50000\n"}}, 6},
      {"a parent's quota is tighter", slice,
       {{"/user.slice/app.scope", "800000 100000\n"}, {"/user.slice", "300000 100000\n"}}, 3},
      {"the own quota is tighter", slice,
       {{"/user.slice/app.scope", "100000 100000\n"}, {"/user.slice", "max 100000\n"}}, 1},
      {"only the parent has one", slice, {{"/user.slice", "400000 100000\n"}}, 4},
      {"a container's own cgroup at the top of its namespace", "0::/\n", {{"/", "200000 100000\n"}}, 2},
      {"a root cgroup has no cpu.max", "0::/\n", {}, std::nullopt},
      {"moved out of the namespace's view: its top only", "0::/../other.scope\n",
       {{"/", "200000 100000\n"}}, 2},
      {"beside cgroup v1 lines", "12:cpu,cpuacct:/user.slice\n" + slice,
       {{"/user.slice/app.scope", "200000 100000\n"}}, 2},
      {"cgroup v1 only", "12:cpu,cpuacct:/user.slice\n1:name=systemd:/user.slice\n",
       {{"/user.slice", "200000 100000\n"}}, std::nullopt},
      {"no proc/self/cgroup line at all", "", {{"/", "200000 100000\n"}}, std::nullopt},
      {"an unreadable quota", slice, {{"/user.slice/app.scope", "two CPUs\n"}}, std::nullopt},
      {"a zero period", slice, {{"/user.slice/app.scope", "200000 0\n"}}, std::nullopt},
      {"an empty file", slice, {{"/user.slice/app.scope", ""}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeCgroupRoot root(c.procSelfCgroup, c.cpuMax);
    EXPECT_EQ(cgroupCpuQuota(root.path()), c.cpus);
  }
}

TEST(UsableCpus, TakeTheSmallerOfTheAffinityMaskAndTheCgroupQuota) {
  const std::vector<int> cpus = allowedCpus();
  ASSERT_FALSE(cpus.empty());
  const auto underQuota = [&](const std::string& cpuMax) {
    const FakeCgroupRoot root("0::/app.scope\n", {{"/app.scope", cpuMax}});
    return countsOnFirst(cpus, cpus.size(), root.path());
  };
  struct Case {
    const char* name;
    std::string cpuMax;
    std::size_t cpus;
    std::size_t threads;
  };
  const std::vector<Case> cases = {
      {"a quota of one CPU", "100000 100000", 1, 2},
      {"a quota of two CPUs", "200000 100000", std::min<std::size_t>(cpus.size(), 2), 2},
      {"a quota of three CPUs", "300000 100000", std::min<std::size_t>(cpus.size(), 3),
       std::max<std::size_t>(std::min<std::size_t>(cpus.size(), 3), 2)},
      {"a quota above the mask", std::to_string(100000 * (cpus.size() + 4)) + " 100000", cpus.size(),
       std::max<std::size_t>(cpus.size(), 2)},
      {"no quota", "max 100000", cpus.size(), std::max<std::size_t>(cpus.size(), 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Counts counts = underQuota(c.cpuMax);
    EXPECT_EQ(counts.cpus, c.cpus);
    EXPECT_EQ(counts.threads, c.threads);
  }
}

}  // namespace
}  // namespace engine::sps
