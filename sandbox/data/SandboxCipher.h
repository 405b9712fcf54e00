#pragma once
// The sandbox's use of the brindle cipher. Its own texts are written with a fixed stamp and a
// salt derived from the plain text, so the same data set gives the same bytes on every run;
// texts from clients are read strictly, because a service must not act on a garbled name.
#include <optional>
#include <string>
#include <string_view>

namespace sandbox {

class SandboxCipher {
 public:
  explicit SandboxCipher(std::string key);

  std::string encipher(std::string_view plain) const;
  // Blanks read as "+": a client that leaves "+" unencoded in a form has it decoded as a blank.
  std::optional<std::string> decipher(std::string_view brindleText) const;

 private:
  std::string key_;
};

}  // namespace sandbox
