#pragma once
// How many CPUs the calling thread may run on: its affinity mask, which taskset, a cgroup's
// cpuset or a container's CPU set narrows. std::thread::hardware_concurrency() counts every
// CPU of the machine instead, so a pool sized by it would start threads that only wait for
// one of the few CPUs the process has. Threads started later inherit the mask.
#include <cstddef>

namespace engine::sps {

// At least 1.
std::size_t usableCpuCount();
// A pool of one thread per usable CPU, with at least two so that one busy thread never holds
// up the rest.
std::size_t threadsPerUsableCpu();

}  // namespace engine::sps
