// OAuth 1.0a request signing with HMAC-SHA1 (RFC 5849): the signature base
// string, the signature and the Authorization header. The Twitter client
// signs with it; the test imitation of the service checks what arrived.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace zv {

using OAuthParams = std::vector<std::pair<std::string, std::string>>;

struct OAuthCredentials {
  std::string consumerKey;
  std::string consumerSecret;
  std::string token;  // empty before sign-in (the request-token step)
  std::string tokenSecret;
};

class OAuthSigner {
 public:
  // "scheme://host[:port]/path": scheme and host in lower case, the
  // scheme's default port left out, no query or fragment.
  static std::string baseStringUri(const std::string& url);
  // METHOD&uri&params. params: decoded name/value pairs of the body's form
  // fields and the oauth_* protocol parameters (no realm, no signature); the
  // URL's own query is added here.
  static std::string signatureBaseString(const std::string& method, const std::string& url, const OAuthParams& params);
  static std::string hmacSha1Base64(const std::string& key, const std::string& text);
  static std::string signature(const std::string& baseString, const std::string& consumerSecret,
                               const std::string& tokenSecret);

  // The protocol parameters of one request, signature included, in the
  // order they are sent. extraProtocol: oauth_callback or oauth_verifier.
  static OAuthParams sign(const std::string& method, const std::string& url, const OAuthParams& bodyParams,
                          const OAuthCredentials& credentials, const OAuthParams& extraProtocol,
                          const std::string& timestamp, const std::string& nonce);
  // "OAuth name="value", ..." with names and values percent-encoded.
  static std::string authorizationHeader(const OAuthParams& protocolParams);
  // The decoded pairs of an Authorization header; empty unless it is an
  // OAuth one. realm is dropped.
  static OAuthParams parseAuthorizationHeader(const std::string& header);

  // Seconds since 1970 on the main run loop's clock, and 32 random hex digits.
  static std::string currentTimestamp();
  static std::string makeNonce();
};

}  // namespace zv
