#include "utils/RelayPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace engine::sps {

std::optional<RelayPipe> RelayPipe::open(const PipeAdmission& admit) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  PipeLease lease;
  if (admit) lease = admit(std::max(ends[0], ends[1]));
  if (admit && !lease) {
    ::close(ends[0]);
    ::close(ends[1]);
    return std::nullopt;
  }
  // Less than asked for (the user's pipe pages are spent) still works, a page at a time.
  ::fcntl(ends[1], F_SETPIPE_SZ, kRelayPipeSize);
  return RelayPipe(ends[0], ends[1], std::move(lease));
}

RelayPipe::RelayPipe(int readEnd, int writeEnd, PipeLease lease) : ends_{readEnd, writeEnd}, lease_(std::move(lease)) {}

RelayPipe::RelayPipe(RelayPipe&& other) noexcept
    : ends_{std::exchange(other.ends_[0], -1), std::exchange(other.ends_[1], -1)}, lease_(std::move(other.lease_)) {}

RelayPipe::~RelayPipe() {
  for (const int end : ends_) {
    if (end >= 0) ::close(end);
  }
}

}  // namespace engine::sps
