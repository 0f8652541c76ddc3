// A photo service's album feed, read as the album list reads it: the XML
// made a dictionary and each entry an album. No crash, no hang, and every
// album is a record.
#include <cstdint>
#include <string>

#include "features/media/PicasaViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/Value.h"
#include "platform/services/web/XmlDictionary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  const auto feed = text.empty() ? std::nullopt : platform::dictionaryFromXml(text);
  const platform::Value* root = feed ? platform::find(*feed, "feed") : nullptr;
  const platform::Value* entries = root && root->is_object() ? platform::find(*root, "entry") : nullptr;
  auto read = [&](const platform::Value& entry) {
    ZV_FUZZ_CHECK(zv::PicasaViewController::albumFromEntry(entry, "user").is_object(), text);
  };
  if (entries && entries->is_array()) {
    for (const auto& entry : *entries)
      if (entry.is_object()) read(entry);
  } else if (entries && entries->is_object()) {
    read(*entries);
  }
  zvfuzz::forgetLog();
  return 0;
}
