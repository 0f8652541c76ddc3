// A tweet search reply, read as the news tab reads it: every result (or,
// in today's answer, every status) made a tweet. No crash, no hang; a reply
// without either list fails and leaves the tweets shown as they were.
#include <cstdint>
#include <string>

#include "features/news/NewsRecords.h"
#include "features/news/SharedData.h"
#include "features/news/TwitterSearchApi.h"
#include "fuzz/FuzzEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zvfuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zvfuzz::text(data, size));
  auto& tweets = zv::SharedData::getInstance()->tweets;
  tweets.clear();
  tweets.push_back(std::make_shared<zv::Tweet>());
  {
    auto search = zv::TwitterSearchApi::create();
    search->parseAndProcessWithResponse(text);
  }
  auto reply = platform::parseJson(text);
  const platform::Value* results = reply && reply->is_object() ? platform::find(*reply, "results") : nullptr;
  const platform::Value* statuses = reply && reply->is_object() ? platform::find(*reply, "statuses") : nullptr;
  const std::size_t expected = results && results->is_array()     ? results->size()
                               : statuses && statuses->is_array() ? statuses->size()
                                                                  : 1;
  ZV_FUZZ_CHECK(tweets.size() == expected, text);
  for (const auto& tweet : tweets) ZV_FUZZ_CHECK(tweet != nullptr, text);
  platform::RunLoop::main().runUntilIdle();
  zvfuzz::forgetLog();
  return 0;
}
