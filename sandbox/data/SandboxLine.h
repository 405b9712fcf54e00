#pragma once
// One proxy line of the stand-in service, in plain text. The brindle forms of ip, sn, server
// and forward are made only when a line leaves the service (LineJson). Every member has its
// default, so a line may be written naming only some of its fields.
#include <string>

namespace sandbox {

struct SandboxLine {
  std::string sn{};
  std::string ip{};  // exit IP, from the documentation ranges so it never names a real host
  std::string code{};
  std::string country{};
  std::string state{};
  std::string city{};
  std::string postal{};
  std::string isp{};
  std::string server{};
  bool online = true;
};

}  // namespace sandbox
