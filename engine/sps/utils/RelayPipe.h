#pragma once
// The pipe of one relay direction that moves its bytes with splice(2): both ends non-blocking,
// asked to hold kRelayPipeSize, and kept only when admitted. Its descriptors close and its lease
// is released when it goes.
#include "utils/Relay.h"

#include <optional>

namespace engine::sps {

class RelayPipe {
 public:
  // nullopt when the system gives no pipe or admit refuses it.
  static std::optional<RelayPipe> open(const PipeAdmission& admit);

  RelayPipe(RelayPipe&& other) noexcept;
  RelayPipe& operator=(RelayPipe&&) = delete;
  RelayPipe(const RelayPipe&) = delete;
  ~RelayPipe();

  int readEnd() const { return ends_[0]; }
  int writeEnd() const { return ends_[1]; }

 private:
  RelayPipe(int readEnd, int writeEnd, PipeLease lease);

  int ends_[2];
  PipeLease lease_;
};

}  // namespace engine::sps
