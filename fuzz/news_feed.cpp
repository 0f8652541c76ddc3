// A news feed as the news reader takes it: the items of an RSS or Atom
// feed, each item's summary split into its parts and made plain text. No
// crash, no hang, plain text is plain (no runs of blanks), no text has more
// characters than the feed has bytes (a declared entity would make it so)
// and titles and links keep to their bounds. A feed read costs the parser
// no more work per byte than the markup's bounds allow (fuzz/MarkupWork.h).
#include <cstdint>
#include <string>

#include "features/news/NewsFeedReader.h"
#include "fuzz/FuzzEnvironment.h"
#include "fuzz/MarkupWork.h"
#include "platform/services/web/OutsideXml.h"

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
  using zvfuzz::characters;
  const std::size_t longest = bytes.size();
  if (auto items = zv::NewsFeedReader::parse(bytes)) {
    for (const auto& item : *items) {
      ZV_FUZZ_CHECK(item.title.size() <= zv::NewsFeedReader::kMaxTitleBytes && characters(item.title) <= longest, bytes);
      ZV_FUZZ_CHECK(item.link.size() <= zv::NewsFeedReader::kMaxLinkBytes && characters(item.link) <= longest, bytes);
      ZV_FUZZ_CHECK(characters(item.summary) <= longest && characters(item.content) <= longest, bytes);
      auto parts = zv::NewsFeedReader::summaryParts(item.summary);
      (void)parts;
      checkPlain(zv::NewsFeedReader::plainText(item.summary), item.summary);
    }
  }
  // Read as the feed reader reads it.
  platform::OutsideXmlOptions options;
  options.keepBeforeFault = true;
  options.undeclaredEightBitAsWindows1252 = true;
  if (auto xml = platform::OutsideXml::read(bytes, options); xml && xml->root())
    zvfuzz::checkWorkPerByte(zvfuzz::treeWork(xml->root(), true), bytes.size(), bytes);
  // The bytes as a summary of their own: any text is an HTML fragment.
  zv::NewsFeedReader::summaryParts(bytes);
  checkPlain(zv::NewsFeedReader::plainText(bytes), bytes);
  zvfuzz::forgetLog();
  return 0;
}
