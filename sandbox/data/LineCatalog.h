#pragma once
// The service's line list: a few hundred lines over several countries, states, cities and
// ISPs, generated from small tables so that every run serves the same lines in the same order.
#include <cstddef>
#include <string>
#include <vector>

#include "SandboxLine.h"

namespace sandbox {

// Empty members do not filter. Location and ISP names compare without regard to case or blanks
// (clients send "new york", "NewYork" or "New York"); the country matches the code or the name.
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

 private:
  std::vector<SandboxLine> lines_;
};

bool sameLocationName(const std::string& a, const std::string& b);

}  // namespace sandbox
