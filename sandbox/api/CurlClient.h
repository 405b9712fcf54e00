#pragma once
// Tests talk to the sandbox the way outside clients do: through curl in a subprocess.
#include <string>
#include <vector>

namespace sandbox::test {

struct CurlResult {
  int exitCode = -1;  // curl's own exit code: 0, or e.g. 18 partial body, 52 empty reply, 60 bad cert
  unsigned status = 0;
  std::string body;
};

// Runs curl -sS with the arguments (each passed as one word) and a 20-second limit.
CurlResult runCurl(const std::vector<std::string>& arguments);

}  // namespace sandbox::test
