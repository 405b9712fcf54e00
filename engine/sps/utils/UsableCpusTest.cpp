// The CPU count follows the affinity mask of the thread that asks: each case narrows the mask
// of a thread of its own (the test's other threads keep theirs) to some of the CPUs this
// process may use.
#include "utils/UsableCpus.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// What a thread confined to the first `count` of these CPUs is told.
Counts countsOnFirst(const std::vector<int>& cpus, std::size_t count) {
  Counts counts;
  std::thread confined([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (std::size_t i = 0; i < count; ++i) CPU_SET(cpus[i], &set);
    ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
    counts = {usableCpuCount(), threadsPerUsableCpu()};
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

}  // namespace
}  // namespace engine::sps
