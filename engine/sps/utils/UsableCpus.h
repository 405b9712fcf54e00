#pragma once
// How many CPUs the calling thread may use: its affinity mask, which taskset, a cgroup's
// cpuset or a container's CPU set narrows, and the CPU quota of its cgroup (cgroup v2's
// cpu.max), which a container given "two CPUs" of a larger machine has instead of a narrower
// mask. std::thread::hardware_concurrency() counts every CPU of the machine, so a pool sized by
// it would start threads that only wait for one of the few CPUs the process has. Threads
// started later inherit the mask.
#include <cstddef>
#include <filesystem>
#include <optional>

namespace engine::sps {

// The CPUs the cgroup v2 quota of this process allows (the tightest of its cgroup's and its
// ancestors' cpu.max, quota over period rounded up), read under root (proc/self/cgroup and
// the hierarchy at sys/fs/cgroup); nothing when no quota applies or none can be read.
std::optional<std::size_t> cgroupCpuQuota(const std::filesystem::path& root);

// The smaller of the affinity mask's count and the cgroup quota; at least 1.
std::size_t usableCpuCount(const std::filesystem::path& root = "/");
// A pool of one thread per usable CPU, with at least two so that one busy thread never holds
// up the rest.
std::size_t threadsPerUsableCpu(const std::filesystem::path& root = "/");

}  // namespace engine::sps
