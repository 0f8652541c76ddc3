/*
 * Makes a throwaway certificate authority and a localhost server certificate signed by it, so a
 * client that is given the authority's file can check the server over TLS. create builds both
 * keys, then the authority's certificate, then the server's, and writes only the authority's
 * certificate to disk; the private keys stay in memory. The object owns all four OpenSSL handles
 * until it is destroyed.
 */
#include "server/CertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <system_error>

namespace zvserver {
namespace {

// X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
bool addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// Without an issuer the certificate names and signs itself as an authority. The caller owns the
// result; null means some step failed. Each step is chained on ok, so the first failure skips the
// rest.
X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
  X509* cert = X509_new();
  if (!cert) return nullptr;
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  serial[0] &= 0x7f;  // serials are positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  bool ok = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
  BN_free(bn);
  // The field counts from 0, so 2 means X.509 version 3, the one that allows extensions.
  ok = ok && X509_set_version(cert, 2) == 1;
  // Valid from an hour ago, which allows for a client whose clock is a little behind, until seven
  // days from now.
  ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -3600) && X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 86400L);
  ok = ok && X509_set_pubkey(cert, key) == 1;
  X509_NAME* name = X509_get_subject_name(cert);
  ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("ZembraVaru stand-in"), -1, -1, 0) == 1;
  ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                        -1, -1, 0) == 1;
  X509* signer = issuer ? issuer : cert;
  ok = ok && X509_set_issuer_name(cert, X509_get_subject_name(signer)) == 1;
  // The key identifiers are derived from public keys, so the key must already be set. The server's
  // certificate also copies the identifier of its issuer, which the authority's branch below gives
  // it.
  if (issuer) {
    ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE") &&
         addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         addExtension(cert, signer, NID_ext_key_usage, "serverAuth") &&
         addExtension(cert, signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
         addExtension(cert, signer, NID_subject_key_identifier, "hash") &&
         addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
  } else {
    ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE") &&
         addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         addExtension(cert, signer, NID_subject_key_identifier, "hash");
  }
  // Must come last: the signature covers everything set above.
  ok = ok && X509_sign(cert, issuerKey, EVP_sha256()) > 0;
  if (!ok) {
    X509_free(cert);
    return nullptr;
  }
  return cert;
}

}  // namespace

std::unique_ptr<CertificateAuthority> CertificateAuthority::create(const std::filesystem::path& folder,
                                                                   std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<CertificateAuthority> {
    if (error) *error = why;
    return nullptr;
  };
  // Owned from the start, so each early return through fail also frees what was made up to then.
  std::unique_ptr<CertificateAuthority> ca(new CertificateAuthority);
  ca->caKey_ = EVP_EC_gen("P-256");
  ca->serverKey_ = EVP_EC_gen("P-256");
  if (!ca->caKey_ || !ca->serverKey_) return fail("cannot make keys");
  ca->caCert_ = makeCertificate(ca->caKey_, "ZembraVaru stand-in authority", nullptr, ca->caKey_);
  if (!ca->caCert_) return fail("cannot make the authority's certificate");
  ca->serverCert_ = makeCertificate(ca->serverKey_, "localhost", ca->caCert_, ca->caKey_);
  if (!ca->serverCert_) return fail("cannot make the server certificate");

  std::error_code ec;
  // An error here is not looked at separately; if the folder is missing, opening the file fails
  // and reports it.
  std::filesystem::create_directories(folder, ec);
  ca->caFile_ = folder / "ca.pem";
  FILE* out = std::fopen(ca->caFile_.c_str(), "w");
  if (!out) return fail("cannot write " + ca->caFile_.string());
  bool written = PEM_write_X509(out, ca->caCert_) == 1;
  // fclose stands first so that it runs even after a failed write, and its result counts because
  // buffered bytes may only reach the disk then.
  written = std::fclose(out) == 0 && written;
  if (!written) return fail("cannot write " + ca->caFile_.string());
  return ca;
}

// The OpenSSL free functions accept null, so an object that was only partly built can be destroyed
// too.
CertificateAuthority::~CertificateAuthority() {
  X509_free(serverCert_);
  EVP_PKEY_free(serverKey_);
  X509_free(caCert_);
  EVP_PKEY_free(caKey_);
}

}  // namespace zvserver
