#pragma once
// Numbers the requests of one list, so that a reply is stored only when no newer request of
// that list was sent after it: overlapping loads end with the newest request's list.
#include <cstdint>

namespace app {

class RequestGeneration {
 public:
  std::uint64_t next() { return ++current_; }
  bool isCurrent(std::uint64_t id) const { return id == current_; }

 private:
  std::uint64_t current_ = 0;
};

}  // namespace app
