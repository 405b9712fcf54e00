#pragma once
// The service's line list: lines in every city that the generated location data sells (many
// in the featured cities, one per ISP elsewhere), the same lines in the same order every run.
#include <cstddef>
#include <string>
#include <vector>

#include "SandboxLine.h"

namespace sandbox {

// Empty members do not filter. Location and ISP names compare without regard to case or blanks
// (clients send "new york", "NewYork" or "New York"); the country is the code.
struct LineFilter {
  std::string country;
  std::string state;
  std::string city;
  std::string postal;
  std::string isp;
  std::string startIp;  // with endIp: an inclusive IPv4 range of exit IPs
  std::string endIp;
};

class LineCatalog {
 public:
  static LineCatalog generate();

  const std::vector<SandboxLine>& lines() const { return lines_; }
  const SandboxLine* findBySn(const std::string& sn) const;
  // Online lines that pass the filter, in catalogue order, at most limit of them.
  std::vector<const SandboxLine*> matching(const LineFilter& filter, std::size_t limit) const;

  // Upper case without blanks, as names are compared.
  struct FoldedNames {
    std::string country, state, city, isp;
  };

 private:
  std::vector<SandboxLine> lines_;
  std::vector<FoldedNames> folded_;  // one per line
};

bool sameLocationName(const std::string& a, const std::string& b);

}  // namespace sandbox
