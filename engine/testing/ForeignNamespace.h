#pragma once
// Another machine for tests that need a caller outside loopback: a network namespace of its
// own joined to this one by a veth pair. Needs root and ip(8); ready() says whether it came up.
// The namespace and the link go when the object does, and a namespace left over by an earlier
// run of the same name is removed first.
#include <string>
#include <vector>

namespace engine::testing {

class ForeignNamespace {
 public:
  ForeignNamespace();
  ~ForeignNamespace();
  ForeignNamespace(const ForeignNamespace&) = delete;
  ForeignNamespace& operator=(const ForeignNamespace&) = delete;

  bool ready() const { return ready_; }
  // This machine's address on the link, and the other machine's.
  const std::string& hostAddress() const { return hostAddress_; }
  const std::string& foreignAddress() const { return foreignAddress_; }
  // Runs a shell command inside the namespace; its standard output.
  std::string exec(const std::string& command) const;
  // The argument list that runs argv inside the namespace (for a child process).
  std::vector<std::string> command(const std::vector<std::string>& argv) const;

 private:
  std::string name_, hostSide_, hostAddress_, foreignAddress_;
  bool ready_ = false;
};

// Why a test that needs a ForeignNamespace cannot run here, or empty.
std::string foreignNamespaceSkipReason(const ForeignNamespace& foreign);

}  // namespace engine::testing
