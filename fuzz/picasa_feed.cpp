// A photo service's album feed, read as the album list reads it: the XML
// made a dictionary and each entry an album. No crash, no hang, every album
// is a record, and no text or attribute of the dictionary has more characters
// than the feed has bytes (a declared entity would make it so). A feed
// read costs the parser no more work per byte than the markup's bounds
// allow (fuzz/MarkupWork.h).
#include <algorithm>
#include <cstdint>
#include <string>

#include "features/media/PicasaViewController.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/MarkupWork.h"
#include "platform/foundation/Value.h"
#include "platform/services/web/OutsideXml.h"
#include "platform/services/web/XmlDictionary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

// The most characters of any text in a value.
std::size_t longestText(const platform::Value& value) {
  if (value.is_string()) return zvfuzz::characters(value.get_ref<const std::string&>());
  std::size_t longest = 0;
  if (value.is_object() || value.is_array())
    for (const auto& item : value) longest = std::max(longest, longestText(item));
  return longest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  const auto feed = text.empty() ? std::nullopt : platform::dictionaryFromXml(text);
  ZV_FUZZ_CHECK(!feed || longestText(*feed) <= text.size(), text);
  if (feed)
    if (auto xml = platform::OutsideXml::read(text); xml && xml->root())
      zvfuzz::checkWorkPerByte(zvfuzz::treeWork(xml->root(), true), text.size(), text);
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
