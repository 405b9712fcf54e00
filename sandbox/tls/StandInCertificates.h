#pragma once
// Throw-away certificates of the stand-in service, a fresh P-256 key each, made per run: the
// API servers' own certificate, valid for 127.0.0.1, ::1 and localhost, and the stand-in's
// certificate authority, which signs the certificates of the well-known hosts the exit
// answers itself. Clients trust exactly this run's servers, and only when told to.
#include <optional>
#include <string>

namespace sandbox {

struct SelfSignedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;

  // nullopt with error set when OpenSSL fails.
  static std::optional<SelfSignedCertificate> generate(std::string& error);
};

struct IssuedCertificate {
  std::string certificatePem;  // the certificate, then the authority's, as a server sends its chain
  std::string privateKeyPem;
};

class StandInAuthority {
 public:
  // nullopt with error set when OpenSSL fails.
  static std::optional<StandInAuthority> generate(std::string& error);

  // The authority's own certificate: what a client trusts to accept the certificates it issues.
  const std::string& certificatePem() const { return self_.certificatePem; }
  // A certificate for altNames (subject alternative names, "DNS:www.example.com,IP:127.0.0.1").
  std::optional<IssuedCertificate> issue(const std::string& altNames, std::string& error) const;

 private:
  explicit StandInAuthority(SelfSignedCertificate self) : self_(std::move(self)) {}
  SelfSignedCertificate self_;
};

}  // namespace sandbox
