#pragma once
// One IP of an account's today list: the line it came from and how it was taken.
#include <string>

#include "SandboxLine.h"

namespace sandbox {

struct TodayEntry {
  SandboxLine line;
  std::string bindTime;  // Unix seconds, decimal, as the client sent it
  std::string area;
  std::string cate;  // "api" or "isp"
};

}  // namespace sandbox
