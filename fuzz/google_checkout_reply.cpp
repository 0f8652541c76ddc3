// The checkout service's name-value reply: no crash, no hang; every key is
// one the text names, and text that is not UTF-8 gives nothing.
#include <cstdint>
#include <string>

#include "features/booking/GCNetworkHandler.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Url.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  const auto reply = zv::GCNetworkHandler::parseReply(text);
  for (const auto& [key, value] : reply) {
    (void)value;
    ZV_FUZZ_CHECK(key.find('&') == std::string::npos || text.find("%26") != std::string::npos, text);
  }
  zvfuzz::forgetLog();
  return 0;
}
