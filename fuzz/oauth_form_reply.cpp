// A sign-in service's form-encoded reply (a request token, an access token,
// a callback address): no crash, no hang; each pair read keeps its order,
// and a value found is the first of its name.
#include <cstdint>
#include <string>

#include "framework/social/WebAuthSession.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  const auto pairs = zv::WebAuthSession::formPairs(text);
  // Every pair came from a piece between "&"s, so there are no more pairs than pieces.
  std::size_t pieces = 1;
  for (char c : text) pieces += c == '&';
  ZV_FUZZ_CHECK(pairs.size() <= pieces, text);
  for (const char* name : {"oauth_token", "oauth_token_secret", "screen_name", "oauth_verifier"}) {
    const std::string value = zv::WebAuthSession::valueOf(pairs, name);
    for (const auto& [n, v] : pairs)
      if (n == name) {
        ZV_FUZZ_CHECK(v == value, text);
        break;
      }
  }
  zv::WebAuthSession::callbackParameters("zembravaru://callback?" + text + "#" + text);
  zvfuzz::forgetLog();
  return 0;
}
