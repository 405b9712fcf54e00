#pragma once
// The accounts whose proxy password the exit accepts.
#include <string>
#include <string_view>
#include <vector>

namespace sandbox {

struct ExitAccount {
  std::string name;
  std::string password;
};

class ExitAccounts {
 public:
  explicit ExitAccounts(std::vector<ExitAccount> accounts);

  const std::vector<std::string>& names() const { return names_; }
  // True when account exists and password is its password (compared in constant time).
  bool passwordMatches(std::string_view account, std::string_view password) const;

 private:
  std::vector<ExitAccount> accounts_;
  std::vector<std::string> names_;
};

}  // namespace sandbox
