// A throw-away certificate authority and a server certificate for 127.0.0.1
// and localhost, made fresh at each start so no key is ever committed. The
// stand-in server owns it; clients trust the authority's PEM file.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace zvserver {

class CertificateAuthority {
 public:
  // Makes the keys and certificates and writes the authority's certificate
  // to folder/ca.pem; nullptr with the reason in *error when that fails.
  static std::unique_ptr<CertificateAuthority> create(const std::filesystem::path& folder, std::string* error);
  ~CertificateAuthority();
  CertificateAuthority(const CertificateAuthority&) = delete;
  CertificateAuthority& operator=(const CertificateAuthority&) = delete;

  const std::filesystem::path& caFile() const { return caFile_; }
  X509* serverCertificate() const { return serverCert_; }
  EVP_PKEY* serverKey() const { return serverKey_; }

 private:
  CertificateAuthority() = default;
  std::filesystem::path caFile_;
  X509* caCert_ = nullptr;
  EVP_PKEY* caKey_ = nullptr;
  X509* serverCert_ = nullptr;
  EVP_PKEY* serverKey_ = nullptr;
};

}  // namespace zvserver
