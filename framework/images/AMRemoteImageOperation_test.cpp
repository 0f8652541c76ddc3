/*
 * Checks how a download's result is filled, then runs whole operations on a queue against the test
 * server. The read happens on a worker and the result is posted to the main run loop, so the tests
 * wait with runUntil, which lets that loop deliver. A Collector is the target; the operation holds
 * it weakly, so a test must keep it alive for as long as it expects results.
 */
#include "framework/images/AMRemoteImageOperation.h"

#include <gtest/gtest.h>

#include "framework/testing/BasesTestServer.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Log.h"

using zv::AMRemoteImageOperation;
using zv::AMRemoteImageResult;

namespace {

// Collects what reaches it; tests keep the results after the target goes.
class Collector {
 public:
  void imageLoaded(const AMRemoteImageResult& result) {
    // Once set, the flag stays set, so a single delivery on another thread shows up at the end.
    offMainThread = offMainThread || !platform::RunLoop::main().isCurrentThread();
    results->push_back(result);
  }
  bool offMainThread = false;
  std::shared_ptr<std::vector<AMRemoteImageResult>> results = std::make_shared<std::vector<AMRemoteImageResult>>();
};

class AMRemoteImageOperationTest : public zvtest::BasesTestServer {
 protected:
  std::shared_ptr<AMRemoteImageOperation> operation(const std::string& url, const std::shared_ptr<Collector>& target,
                                                    std::shared_ptr<platform::TableViewCell> cell = nullptr) {
    // The index path is passed even without a cell; makeResult then leaves it out of the result.
    return std::make_shared<AMRemoteImageOperation>(url, std::move(cell), platform::IndexPath{0, 3}, target,
                                                    &Collector::imageLoaded);
  }
  std::string imageURL() const { return server.baseUrl() + "/uploads/images/basestest/dot.png"; }

  platform::OperationQueue queue;
};

}  // namespace

TEST(AMRemoteImageResult, FillsInOrderAndStopsAtTheFirstGap) {
  auto cell = std::make_shared<platform::TableViewCell>();
  struct Case {
    std::optional<platform::Data> data;
    std::shared_ptr<platform::TableViewCell> cell;
    bool hasUrl, hasCell, hasIndexPath;
  } cases[] = {
      {std::nullopt, cell, false, false, false},
      {"bytes", nullptr, true, false, false},
      {"bytes", cell, true, true, true},
  };
  for (const auto& c : cases) {
    auto r = AMRemoteImageOperation::makeResult(c.data, "http://h/a.png", c.cell, platform::IndexPath{0, 1});
    EXPECT_EQ(r.data, c.data);
    EXPECT_EQ(r.url.has_value(), c.hasUrl);
    EXPECT_EQ(r.cell != nullptr, c.hasCell);
    EXPECT_EQ(r.indexPath.has_value(), c.hasIndexPath);
  }
}

TEST_F(AMRemoteImageOperationTest, DeliversTheBytesOnTheMainThread) {
  auto target = std::make_shared<Collector>();
  auto cell = std::make_shared<platform::TableViewCell>();
  queue.addOperation(operation(imageURL(), target, cell));
  ASSERT_TRUE(runUntil([&] { return target->results->size() == 1; }));
  const auto& r = target->results->front();
  EXPECT_TRUE(r.data && r.data->starts_with("\x89PNG"));
  EXPECT_EQ(r.url, imageURL());
  EXPECT_EQ(r.cell, cell);
  EXPECT_EQ(r.indexPath, (platform::IndexPath{0, 3}));
  EXPECT_FALSE(target->offMainThread);
}

TEST_F(AMRemoteImageOperationTest, FetchesOnlyWebAddresses) {
  // The file exists and has content, so an empty result comes from the refused scheme and not from
  // a failed read.
  auto file = platform::AppFolders::caches() / "secret.png";
  ASSERT_TRUE(platform::files::writeAtomically(file, "not for the network"));
  auto target = std::make_shared<Collector>();
  for (std::string url : {"file://" + file.string(), std::string("ftp://127.0.0.1/a.png"), std::string("not a url")})
    queue.addOperation(operation(url, target));
  // A refused address still reports: read gives no data, makeResult returns an empty result, and
  // deliver passes it on. Hence three results, all empty.
  ASSERT_TRUE(runUntil([&] { return target->results->size() == 3; }));
  for (const auto& r : *target->results) EXPECT_TRUE(r.empty());
}

TEST_F(AMRemoteImageOperationTest, NothingReachesACancelledOrDepartedOwner) {
  platform::LogCapture log;
  // The delay keeps the read under way long enough for both owners to let go during it.
  server.setFault("/uploads/images/basestest/dot.png", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  auto cancelledOwner = std::make_shared<Collector>();
  auto cancelled = operation(imageURL(), cancelledOwner);
  auto departedOwner = std::make_shared<Collector>();
  auto departed = operation(imageURL(), departedOwner);
  // Held separately because the collector itself is released below.
  auto departedResults = departedOwner->results;
  queue.addOperation(cancelled);
  queue.addOperation(departed);
  // Both are under way, sharing one read, when their owners let go.
  ASSERT_TRUE(runUntil([&] {
    // One request with both operations executing means that one reads while the other waits for
    // its result.
    return requestCount("/uploads/images/basestest/dot.png") == 1 && cancelled->isExecuting() && departed->isExecuting();
  }));
  // The two end differently: the first is stopped by its cancelled flag, while the second is never
  // cancelled and runs on until deliver finds its weak target gone.
  cancelled->cancelDownloading();
  departedOwner.reset();

  ASSERT_TRUE(runUntil([&] { return cancelled->isFinished() && departed->isFinished(); }));
  // Finished only means that main() has returned on the worker. A posted delivery may still be
  // waiting, so the loop is drained before checking that nothing arrived.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(cancelledOwner->results->empty());
  EXPECT_TRUE(departedResults->empty());
  EXPECT_TRUE(log.contains("Trapped cancelled operation"));
  EXPECT_TRUE(log.contains("Trapped deallocated target"));
}
