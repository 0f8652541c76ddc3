/*
 * Signs HTTP requests with OAuth 1.0 and HMAC-SHA1, and writes and reads the header that carries
 * the result. sign gathers the protocol parameters, has signatureBaseString reduce the request to
 * one canonical text, and appends the signature of that text. authorizationHeader then writes the
 * pairs out, and parseAuthorizationHeader turns such a header back into pairs. No state is kept:
 * timestamp and nonce are passed in, so equal input gives an equal signature.
 */
#include "framework/social/OAuthSigner.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Digest.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Url.h"

namespace zv {

using platform::percentEncodeQueryComponent;

std::string OAuthSigner::baseStringUri(const std::string& url) {
  auto parsed = platform::Url::parse(url);
  if (!parsed) return "";
  std::string host = platform::asciiLowercase(parsed->host);
  std::string out = parsed->scheme + "://" + host;
  // Port 0 stands for no port in the URL. A port is the default only for its own scheme, so https
  // on port 80 keeps ":80".
  bool defaultPort = parsed->port == 0 || (parsed->scheme == "http" && parsed->port == 80) ||
                     (parsed->scheme == "https" && parsed->port == 443);
  if (!defaultPort) out += ":" + std::to_string(parsed->port);
  out += parsed->path.empty() ? "/" : parsed->path;
  return out;
}

std::string OAuthSigner::signatureBaseString(const std::string& method, const std::string& url,
                                             const OAuthParams& params) {
  OAuthParams all;
  if (auto parsed = platform::Url::parse(url)) all = parsed->queryItems();
  // Appended rather than merged: a name found in both query and body must be signed with both
  // values.
  all.insert(all.end(), params.begin(), params.end());
  std::vector<std::pair<std::string, std::string>> encoded;
  encoded.reserve(all.size());
  for (const auto& [name, value] : all) {
    encoded.emplace_back(percentEncodeQueryComponent(name), percentEncodeQueryComponent(value));
  }
  // Sorted after encoding, because the order is that of the encoded texts. Equal names go by
  // value, so a3=2%20q comes before a3=a.
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded) {
    if (!normalized.empty()) normalized += '&';
    normalized += name + "=" + value;
  }
  std::string upper = method;
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // Values are encoded a second time here: a space is "%20" in the normalized text and "%2520" in
  // the result.
  return upper + "&" + percentEncodeQueryComponent(baseStringUri(url)) + "&" + percentEncodeQueryComponent(normalized);
}

std::string OAuthSigner::hmacSha1Base64(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // HMAC returns null on failure, which becomes an empty signature. SHA-1 gives 20 bytes, thus 28
  // base64 characters.
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
            text.size(), digest, &length)) {
    return "";
  }
  return platform::base64Encode(std::string(reinterpret_cast<const char*>(digest), length));
}

std::string OAuthSigner::signature(const std::string& baseString, const std::string& consumerSecret,
                                   const std::string& tokenSecret) {
  // The "&" stays even when the token secret is empty, as before sign-in. Encoding turns an "&"
  // within a secret into "%26", so it can't pass for the separator.
  return hmacSha1Base64(percentEncodeQueryComponent(consumerSecret) + "&" + percentEncodeQueryComponent(tokenSecret),
                        baseString);
}

OAuthParams OAuthSigner::sign(const std::string& method, const std::string& url, const OAuthParams& bodyParams,
                              const OAuthCredentials& credentials, const OAuthParams& extraProtocol,
                              const std::string& timestamp, const std::string& nonce) {
  OAuthParams protocol = extraProtocol;
  protocol.emplace_back("oauth_consumer_key", credentials.consumerKey);
  protocol.emplace_back("oauth_nonce", nonce);
  protocol.emplace_back("oauth_signature_method", "HMAC-SHA1");
  protocol.emplace_back("oauth_timestamp", timestamp);
  if (!credentials.token.empty()) protocol.emplace_back("oauth_token", credentials.token);
  protocol.emplace_back("oauth_version", "1.0");

  // The body fields are signed but not returned, since they travel in the body and not in the
  // header.
  OAuthParams signedParams = bodyParams;
  signedParams.insert(signedParams.end(), protocol.begin(), protocol.end());
  std::string base = signatureBaseString(method, url, signedParams);
  // Added last, because the signature can't cover itself.
  protocol.emplace_back("oauth_signature", signature(base, credentials.consumerSecret, credentials.tokenSecret));
  return protocol;
}

std::string OAuthSigner::authorizationHeader(const OAuthParams& protocolParams) {
  std::string header = "OAuth ";
  bool first = true;
  for (const auto& [name, value] : protocolParams) {
    if (!first) header += ", ";
    first = false;
    header += percentEncodeQueryComponent(name) + "=\"" + percentEncodeQueryComponent(value) + "\"";
  }
  return header;
}

OAuthParams OAuthSigner::parseAuthorizationHeader(const std::string& header) {
  OAuthParams out;
  std::string_view text = header;
  // The six characters include the space after the scheme name, which is matched in either case.
  if (text.size() < 6 || !platform::equalsIgnoringAsciiCase(text.substr(0, 6), "OAuth ")) return out;
  text.remove_prefix(6);
  while (!text.empty()) {
    // Line breaks are skipped too, so a header folded over several lines still parses.
    while (!text.empty() && (text.front() == ' ' || text.front() == ',' || text.front() == '\t' ||
                             text.front() == '\r' || text.front() == '\n')) {
      text.remove_prefix(1);
    }
    std::size_t eq = text.find('=');
    // Text without "=" ends the parse, as does an unclosed quote below; the pairs read so far are
    // returned.
    if (eq == std::string_view::npos) break;
    std::string name = platform::percentDecode(text.substr(0, eq));
    text.remove_prefix(eq + 1);
    std::string value;
    if (!text.empty() && text.front() == '"') {
      // The search starts at 1 to pass the opening quote. A quote within a value arrives as "%22",
      // so the next plain one closes it.
      std::size_t close = text.find('"', 1);
      if (close == std::string_view::npos) break;
      value = platform::percentDecode(text.substr(1, close - 1));
      text.remove_prefix(close + 1);
    } else {
      std::size_t comma = text.find(',');
      value = platform::percentDecode(text.substr(0, comma));
      text.remove_prefix(comma == std::string_view::npos ? text.size() : comma);
    }
    // realm is no part of the signed parameters, so keeping it would spoil a check of the
    // signature.
    if (name != "realm") out.emplace_back(std::move(name), std::move(value));
  }
  return out;
}

std::string OAuthSigner::currentTimestamp() {
  return std::to_string(
      static_cast<long long>(std::floor(platform::secondsSince1970(platform::RunLoop::main().now()))));
}

std::string OAuthSigner::makeNonce() {
  static const char* hex = "0123456789abcdef";
  std::string nonce;
  // The mask keeps the low four bits, an index from 0 to 15: 0x2f picks "f".
  for (int i = 0; i < 32; ++i) nonce.push_back(hex[platform::randomNumber() & 15]);
  return nonce;
}

}  // namespace zv
