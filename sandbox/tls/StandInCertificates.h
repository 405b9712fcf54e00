#pragma once
// A throw-away certificate for the sandbox's HTTPS listeners: a fresh P-256 key per run,
// valid for 127.0.0.1, ::1 and localhost, so clients can trust exactly this run's servers.
#include <optional>
#include <string>

namespace sandbox {

struct SelfSignedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;

  // nullopt with error set when OpenSSL fails.
  static std::optional<SelfSignedCertificate> generate(std::string& error);
};

}  // namespace sandbox
