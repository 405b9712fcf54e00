/*
 * Makes P-256 keys and X.509 certificates with OpenSSL and returns them as PEM text. Self-signed
 * and issued certificates take the same path: a spec goes to makeCertificate, which creates the
 * key, has the certificate filled and signed, and writes both out. The authority keeps only its
 * own PEM pair and parses it again for each certificate it issues. Failures come back as nullopt
 * with the failed step and an OpenSSL message in error.
 */
#include "StandInCertificates.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace sandbox {
namespace {

constexpr long kValiditySeconds = 7L * 24 * 3600;
constexpr const char* kLoopbackNames = "IP:127.0.0.1,IP:::1,DNS:localhost";

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

// BIO_free returns an int, so it needs this void wrapper to fit Deleter's function pointer
// parameter.
void bioFree(BIO* bio) { BIO_free(bio); }
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, bioFree>>;

// ERR_get_error removes the oldest entry from the thread's error queue, so each call consumes one.
std::string lastOpenSslError(const char* step) {
  char text[256];
  ERR_error_string_n(ERR_get_error(), text, sizeof text);
  return std::string(step) + ": " + text;
}

// Parses value in OpenSSL's configuration syntax, where a leading "critical," sets the critical
// flag. X509_add_ext stores a copy, so the local extension is still freed here.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  ExtPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
  return extension && X509_add_ext(cert, extension.get(), -1) == 1;
}

// What a certificate says and who signs it: itself (issuer null) or an authority.
struct CertificateSpec {
  const char* commonName;
  const char* altNames;
  bool authority;
  // Both pointers are borrowed and must outlive the call. Set them together: each falls back to
  // the certificate's own separately, and a mix would give an issuer name that doesn't fit the
  // signature.
  X509* issuer = nullptr;
  EVP_PKEY* issuerKey = nullptr;
};

bool fillCertificate(X509* cert, EVP_PKEY* key, const CertificateSpec& spec) {
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return false;
  // Clearing the top bit keeps the serial within 16 bytes of DER, which would otherwise prepend a
  // zero byte: a first byte of FF becomes 7F.
  serial[0] &= 0x7F;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  bool ok = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  X509* issuer = spec.issuer ? spec.issuer : cert;
  EVP_PKEY* signingKey = spec.issuerKey ? spec.issuerKey : key;
  X509_NAME* name = X509_get_subject_name(cert);
  // The order matters: a self-signed certificate copies its own subject as issuer, so the name
  // comes first, and the signature comes last because it covers everything before it. Version
  // value 2 means v3, which extensions require. Validity starts an hour back, tolerating a client
  // clock that runs slightly behind.
  return ok && X509_set_version(cert, 2) == 1 && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) &&
         X509_gmtime_adj(X509_getm_notAfter(cert), kValiditySeconds) &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(spec.commonName),
                                    -1, -1, 0) == 1 &&
         X509_set_issuer_name(cert, X509_get_subject_name(issuer)) == 1 && X509_set_pubkey(cert, key) == 1 &&
         addExtension(cert, issuer, NID_basic_constraints, spec.authority ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
         (spec.authority || addExtension(cert, issuer, NID_ext_key_usage, "serverAuth")) &&
         addExtension(cert, issuer, NID_subject_alt_name, spec.altNames) && X509_sign(cert, signingKey, EVP_sha256()) > 0;
}

template <class Write>
std::optional<std::string> toPem(Write write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !write(bio.get())) return std::nullopt;
  char* data = nullptr;
  // data points into the BIO's own buffer, so the text is copied before bio is released.
  long size = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(size));
}

template <class Read>
auto fromPem(const std::string& pem, Read read) {
  // The BIO reads pem in place without copying it. The object read returns belongs to the caller,
  // which must free it.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return read(bio.get());
}

std::optional<SelfSignedCertificate> makeCertificate(const CertificateSpec& spec, std::string& error) {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) {
    error = lastOpenSslError("key");
    return std::nullopt;
  }
  CertPtr cert(X509_new());
  if (!cert || !fillCertificate(cert.get(), key.get(), spec)) {
    error = lastOpenSslError("certificate");
    return std::nullopt;
  }
  auto certPem = toPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()) == 1; });
  auto keyPem = toPem([&](BIO* bio) {
    return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  });
  if (!certPem || !keyPem) {
    error = lastOpenSslError("pem");
    return std::nullopt;
  }
  return SelfSignedCertificate{*certPem, *keyPem};
}

}  // namespace

std::optional<SelfSignedCertificate> SelfSignedCertificate::generate(std::string& error) {
  return makeCertificate({"Quenby sandbox", kLoopbackNames, true}, error);
}

std::optional<StandInAuthority> StandInAuthority::generate(std::string& error) {
  auto self = makeCertificate({"Quenby sandbox authority", kLoopbackNames, true}, error);
  if (!self) return std::nullopt;
  return StandInAuthority(std::move(*self));
}

std::optional<IssuedCertificate> StandInAuthority::issue(const std::string& altNames, std::string& error) const {
  CertPtr authority(fromPem(self_.certificatePem, [](BIO* bio) { return PEM_read_bio_X509(bio, nullptr, nullptr, nullptr); }));
  KeyPtr authorityKey(
      fromPem(self_.privateKeyPem, [](BIO* bio) { return PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr); }));
  if (!authority || !authorityKey) {
    error = lastOpenSslError("authority");
    return std::nullopt;
  }
  auto issued = makeCertificate({"Quenby sandbox host", altNames.c_str(), false, authority.get(), authorityKey.get()},
                                error);
  if (!issued) return std::nullopt;
  // TLS servers send their own certificate first and its issuer after it, so the order of this
  // concatenation matters.
  return IssuedCertificate{issued->certificatePem + self_.certificatePem, issued->privateKeyPem};
}

}  // namespace sandbox
