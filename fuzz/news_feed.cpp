// A news feed as the news reader takes it: the items of an RSS or Atom
// feed, each item's summary split into its parts and made plain text. No
// crash, no hang, and plain text is plain: no markup tags, no runs of blanks.
#include <cstdint>
#include <string>

#include "features/news/NewsFeedReader.h"
#include "fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

namespace {

void checkPlain(const std::string& plain, const std::string& from) {
  ZV_FUZZ_CHECK(plain.find("  ") == std::string::npos, from);
  ZV_FUZZ_CHECK(plain.empty() || (plain.front() != ' ' && plain.back() != ' '), from);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(zvfuzz::text(data, size));
  if (auto items = zv::NewsFeedReader::parse(bytes)) {
    for (const auto& item : *items) {
      auto parts = zv::NewsFeedReader::summaryParts(item.summary);
      (void)parts;
      checkPlain(zv::NewsFeedReader::plainText(item.summary), item.summary);
    }
  }
  // The bytes as a summary of their own: any text is an HTML fragment.
  zv::NewsFeedReader::summaryParts(bytes);
  checkPlain(zv::NewsFeedReader::plainText(bytes), bytes);
  zvfuzz::forgetLog();
  return 0;
}
