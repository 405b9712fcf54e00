#include "newProxy/Log.h"

#include <iostream>
#include <mutex>

namespace engine {

void logLine(std::string_view line) {
  static std::mutex outputMu;
  std::lock_guard lock(outputMu);
  std::cout << line << '\n' << std::flush;
}

}  // namespace engine
