/*
 * Runs FeedLoad against a test server and checks what reaches the completion, the cache and the
 * request count. Most tests go through one helper that starts a load, pumps the main loop until a
 * result arrives and returns the results it collected. The cache is keyed by the request URL, so a
 * test that stores, reads or breaks a copy must build the same feed URL as the load.
 */
#include "framework/content/FeedLoad.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/content/AMCache.h"
#include "framework/testing/BasesTestServer.h"

namespace zv {
namespace {

using Failure = FeedResult::Failure;

class FeedLoadTest : public zvtest::BasesTestServer {
 protected:
  std::string feed(const std::string& name) const {
    return ContentRequest::feedURL(name, ContentRequest::standardArgs(9));
  }
  // Every result the load delivered, once it has delivered one.
  std::vector<FeedResult> run(FeedLoad& load, const std::string& url, bool useCache, unsigned expiry = 60) {
    std::vector<FeedResult> results;
    load.load({url, expiry, {}, {}}, useCache, [&](const FeedResult& r) { results.push_back(r); });
    EXPECT_TRUE(runUntil([&] { return !results.empty(); }));
    // Draining the loop after the first result lets a second delivery show up, which gives the
    // callers' size checks their meaning.
    platform::RunLoop::main().runUntilIdle();
    return results;
  }
};

TEST_F(FeedLoadTest, AGoodReplyIsStoredAndServedFromTheCacheAfterwards) {
  FeedLoad load;
  auto first = run(load, feed("list"), true);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].ok());
  EXPECT_FALSE(first[0].fromCache);
  EXPECT_EQ(first[0].status, 200);
  ASSERT_TRUE(first[0].reply && first[0].reply->is_array());
  EXPECT_TRUE(AMCache::cachedDataExists(feed("list")));

  std::vector<FeedResult> second;
  ASSERT_TRUE(load.fromCache({feed("list"), 60, {}, {}}, [&](const FeedResult& r) { second.push_back(r); }));
  ASSERT_EQ(second.size(), 1u) << "answered before fromCache returned";
  EXPECT_TRUE(second[0].fromCache);
  EXPECT_EQ(second[0].reply, first[0].reply);
  // Still one request: the second answer came from the stored copy alone.
  EXPECT_EQ(requestCount("/iphone/list.php"), 1u);

  // Past its lifetime, or without one, the copy does not serve.
  platform::RunLoop::main().advance(platform::Duration(61.0));
  // 61 seconds have passed against a lifetime of 60. The null completion is never reached, since a
  // miss returns before calling it.
  EXPECT_FALSE(load.fromCache({feed("list"), 60, {}, {}}, nullptr));
  // A lifetime of 0 is turned down before the cache is consulted.
  EXPECT_FALSE(load.fromCache({feed("list"), 0, {}, {}}, nullptr));
}

TEST_F(FeedLoadTest, AFailedLoadGivesOneErrorAndStoresNothing) {
  struct Case {
    const char* name;
    zvserver::Fault fault;
    Failure failure;
  } cases[] = {
      {"error page", zvserver::Fault::httpStatus(503), Failure::Status},
      {"not JSON", zvserver::Fault::garbageBody(), Failure::Unparsable},
      {"dropped", zvserver::Fault::droppedConnection(), Failure::Transport},
  };
  for (const auto& c : cases) {
    server.setFault("/iphone/list.php", c.fault);
    FeedLoad load;
    // The cache is allowed here, yet each case reaches the server because the failed load before
    // it stored nothing.
    auto results = run(load, feed("list"), true);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0].failure, c.failure) << c.name;
    EXPECT_TRUE(results[0].error) << c.name;
    EXPECT_FALSE(results[0].reply) << c.name;
    EXPECT_FALSE(AMCache::cachedDataExists(feed("list"))) << c.name;
    // The exchange is moved out of the load before the completion runs, so a failure also leaves
    // it idle.
    EXPECT_FALSE(load.isLoading()) << c.name;
  }
}

TEST_F(FeedLoadTest, AStoredCopyThatNoLongerParsesIsDroppedAndTheNetworkAsked) {
  // This copy is fresh but fails to parse, so fromCache deletes it and load goes on to the
  // network.
  AMCache::writeDataToCacheUsingString(feed("list"), "{broken");
  FeedLoad load;
  auto results = run(load, feed("list"), true);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].ok());
  EXPECT_FALSE(results[0].fromCache);
  EXPECT_EQ(requestCount("/iphone/list.php"), 1u);
  EXPECT_TRUE(ContentRequest::parseReply(AMCache::loadDataFromCache(feed("list")).value_or("")));
}

TEST_F(FeedLoadTest, NothingFollowsCancelOrTheOwnersEnd) {
  // The delay keeps the first two exchanges under way when they are ended.
  server.setFault("/iphone/list.php", zvserver::Fault::delayed(std::chrono::milliseconds(200)));
  int calls = 0;
  FeedLoad cancelled;
  cancelled.load({feed("list"), 60, {}, {}}, true, [&](const FeedResult&) { ++calls; });
  EXPECT_TRUE(cancelled.isLoading());
  cancelled.cancel();
  {
    // Leaving the scope runs the destructor, which cancels.
    FeedLoad gone;
    gone.load({feed("list"), 60, {}, {}}, true, [&](const FeedResult&) { ++calls; });
  }
  // A load left to run answers, once.
  FeedLoad again;
  again.load({feed("list"), 60, {}, {}}, false, [&](const FeedResult&) { ++calls; });
  ASSERT_TRUE(runUntil([&] { return !again.isLoading(); }));
  platform::RunLoop::main().advance(platform::Duration(1.0));
  platform::RunLoop::main().runUntilIdle();
  // Three loads started, but only the last may count.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace zv
