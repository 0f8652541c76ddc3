// The link shortener's reply: no crash, no hang, and a short address read is
// an http(s) address (the scheme in any case) of printable ASCII the reply holds.
#include <cctype>
#include <cstdint>
#include <string>

#include "features/media/URLShortener.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(zvfuzz::text(data, size));
  if (auto address = zv::URLShortener::shortAddressFromReply(body)) {
    std::string scheme = address->substr(0, address->find(':'));
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ZV_FUZZ_CHECK(scheme == "http" || scheme == "https", *address);
    ZV_FUZZ_CHECK(body.find(*address) != std::string::npos, body);
    for (unsigned char c : *address) ZV_FUZZ_CHECK(c > 0x20 && c < 0x7f, body);
  }
  zvfuzz::forgetLog();
  return 0;
}
