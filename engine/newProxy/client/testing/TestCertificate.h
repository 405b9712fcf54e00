#pragma once
// A self-signed certificate made at test time, so no key material lives in the tree.
#include <string>
#include <vector>

namespace engine::testing {

struct TestCertificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

// subjectAltNames: OpenSSL's form, e.g. {"DNS:localhost", "IP:127.0.0.1"}.
TestCertificate makeSelfSignedCertificate(const std::vector<std::string>& subjectAltNames);

}  // namespace engine::testing
