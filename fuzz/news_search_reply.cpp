// The news search API's reply, read as the news tab reads it: every result
// made an article. No crash, no hang; a reply without its response data
// fails and leaves the articles as they were, and no title passes the bound
// the row keeps.
#include <cstdint>
#include <string>

#include "features/news/GoogleNewsApi.h"
#include "features/news/NewsFeedReader.h"
#include "features/news/NewsRecords.h"
#include "features/news/SharedData.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  auto& articles = zv::SharedData::getInstance()->articles;
  articles.clear();
  articles.push_back(std::make_shared<zv::GoogleNewsData>());
  {
    auto search = zv::GoogleNewsApi::create();
    search->parseAndProcessWithResponse(text);
  }
  auto reply = platform::parseJson(text);
  const platform::Value* response = reply && reply->is_object() ? platform::find(*reply, "responseData") : nullptr;
  const platform::Value* results =
      response && response->is_object() ? platform::find(*response, "results") : nullptr;
  const std::size_t expected = !response || !response->is_object() ? 1
                               : results && results->is_array()   ? results->size()
                                                                   : 0;
  ZV_FUZZ_CHECK(articles.size() == expected, text);
  for (const auto& article : articles) {
    ZV_FUZZ_CHECK(article != nullptr, text);
    ZV_FUZZ_CHECK(article->title.size() <= zv::NewsFeedReader::kMaxTitleBytes, text);
  }
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
