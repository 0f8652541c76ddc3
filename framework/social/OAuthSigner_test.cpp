/*
 * Checks the signer against published examples, then against its own parser. The first two tests
 * are tables of input and expected text, for the whole base string with its signature and for the
 * address part alone. The last one signs a request, writes the header, reads it back and computes
 * the signature again from what was read, as a receiving service would.
 */
#include "framework/social/OAuthSigner.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The base string is compared as well as the signature, so a failure shows whether the canonical
// text or the HMAC step went wrong.
TEST(OAuthSigner, ReproducesTheRfcExamples) {
  struct Case {
    const char* name;
    const char* method;
    const char* url;
    OAuthParams params;  // form-decoded body fields and protocol parameters
    const char* consumerSecret;
    const char* tokenSecret;
    const char* baseString;
    const char* signature;
  };
  // The second case covers the hard rules: a lower-case method, a default port, an empty value,
  // and a3 in both query and body. Its b5 value "%3D%253D" decodes to "=%3D" and ends up as
  // "%253D%25253D" after being encoded twice.
  const Case cases[] = {
      // RFC 5849 section 1.2: the photo request, every secret given there.
      {"section 1.2",
       "GET",
       "http://photos.example.net/photos?file=vacation.jpg&size=original",
       {{"oauth_consumer_key", "dpf43f3p2l4k3l03"},
        {"oauth_token", "nnpp935s01sl7vtp"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131202"},
        {"oauth_nonce", "chapoH"}},
       "kd94hf93k423kf44",
       "pfkkdhi9sl3r4s00",
       "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpf43f3p2l4k3l03%26"
       "oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D137131202%26oauth_token%3D"
       "nnpp935s01sl7vtp%26size%3Doriginal",
       "MdpQcU8iPSUjWoN/UDMsK2sui9I="},
      // RFC 5849 section 3.4.1: the example request with the body "c2&a3=2+q".
      // The RFC names no secrets for it; these are the ones interoperable
      // test suites sign it with.
      {"section 3.4.1",
       "post",
       "http://EXAMPLE.COM:80/request?b5=%3D%253D&a3=a&c%40=&a2=r%20b",
       {{"c2", ""},
        {"a3", "2 q"},
        {"oauth_consumer_key", "9djdj82h48djs9d2"},
        {"oauth_token", "kkg2d1bg8f75shh5"},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", "137131201"},
        {"oauth_nonce", "7d8f3e4a"}},
       "j49sk3j29djd",
       "dh893hdasih9",
       "POST&http%3A%2F%2Fexample.com%2Frequest&a2%3Dr%2520b%26a3%3D2%2520q%26a3%3Da%26b5%3D%253D%25253D%26c%2540%3D"
       "%26c2%3D%26oauth_consumer_key%3D9djdj82h48djs9d2%26oauth_nonce%3D7d8f3e4a%26oauth_signature_method%3DHMAC-"
       "SHA1%26oauth_timestamp%3D137131201%26oauth_token%3Dkkg2d1bg8f75shh5",
       "r6/TJjbCOr97/+UU0NsvSne7s5g="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string base = OAuthSigner::signatureBaseString(c.method, c.url, c.params);
    EXPECT_EQ(base, c.baseString);
    EXPECT_EQ(OAuthSigner::signature(base, c.consumerSecret, c.tokenSecret), c.signature);
  }
}

TEST(OAuthSigner, BaseStringUriKeepsOnlyWhatIdentifiesTheResource) {
  struct Case {
    const char* url;
    const char* expected;
  };
  // In turn: upper-case scheme and host with a query and fragment to drop, an empty path that
  // becomes "/", a port that must stay, and port 80, which is no default under https.
  const Case cases[] = {
      {"HTTP://Example.COM:80/r%20x?q=1#f", "http://example.com/r%20x"},
      {"https://api.example.net:443", "https://api.example.net/"},
      {"http://127.0.0.1:8080/twitter/oauth/request_token", "http://127.0.0.1:8080/twitter/oauth/request_token"},
      {"https://127.0.0.1:80/x", "https://127.0.0.1:80/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(OAuthSigner::baseStringUri(c.url), c.expected) << c.url;
}

TEST(OAuthSigner, SignedHeaderParsesBackAndVerifies) {
  OAuthCredentials credentials{"key", "secret & more", "tok", "tok/secret"};
  // The status holds a non-ASCII letter, a comma, a percent sign and quotes, each of which has to
  // be encoded for the base string.
  OAuthParams body = {{"status", "Café, 100% \"good\""}};
  OAuthParams protocol = OAuthSigner::sign("POST", "https://h.example/1.1/statuses/update.json", body, credentials,
                                           {{"oauth_callback", "zv://cb?x=1"}}, "1700000000", "abc123");
  std::string header = OAuthSigner::authorizationHeader(protocol);
  // rfind with position 0 can match only at the start, so this tests the beginning of the header:
  // the extra parameter first, its value encoded.
  EXPECT_EQ(header.rfind("OAuth oauth_callback=\"zv%3A%2F%2Fcb%3Fx%3D1\", oauth_consumer_key=\"key\"", 0), 0u)
      << header;

  // substr(6) drops "OAuth " so that a realm and a folded line can be put in front of the pairs.
  OAuthParams parsed = OAuthSigner::parseAuthorizationHeader("OAuth realm=\"Photos\",\r\n " + header.substr(6));
  // An ASSERT, because the lines below call back() and pop_back(), which need a pair to be there.
  ASSERT_EQ(parsed, protocol) << "realm dropped, the rest decoded in order";
  std::string sent = parsed.back().second;
  // The signature is the last pair and must go before the base string is built again, as it was
  // not part of what was signed.
  parsed.pop_back();
  OAuthParams all = body;
  all.insert(all.end(), parsed.begin(), parsed.end());
  std::string base = OAuthSigner::signatureBaseString("POST", "https://h.example/1.1/statuses/update.json", all);
  EXPECT_EQ(OAuthSigner::signature(base, "secret & more", "tok/secret"), sent);
  // A different token secret must change the result, which shows that the secret takes part in the
  // key.
  EXPECT_NE(OAuthSigner::signature(base, "secret & more", "other"), sent);

  EXPECT_TRUE(OAuthSigner::parseAuthorizationHeader("Basic dXNlcjpwYXNz").empty());
}

}  // namespace
}  // namespace zv
