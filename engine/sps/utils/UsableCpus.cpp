#include "utils/UsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <thread>

namespace engine::sps {

namespace {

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

}  // namespace

std::size_t usableCpuCount() {
  // Without an answer from the kernel the machine's count is the best there is.
  const std::size_t count = affinityCount().value_or(std::thread::hardware_concurrency());
  return std::max<std::size_t>(count, 1);
}

std::size_t threadsPerUsableCpu() { return std::max<std::size_t>(usableCpuCount(), 2); }

}  // namespace engine::sps
