/*
 * Runs picture downloads through Commons against a test server and checks that results reach their
 * target and that the low-priority queue is running again afterwards. A high-priority download
 * suspends that queue when it is requested. If the result is delivered, the target has to resume
 * the queue, as Receiver does; if not, the operation does so itself from the main loop, which is
 * why the last test waits for the queue instead of checking it at once.
 */
#include "framework/images/HighPriorityImageOperation.h"

#include <gtest/gtest.h>

#include "framework/helpers/Commons.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/PictureServer.h"

using zv::AMRemoteImageResult;
using zv::Commons;

namespace {

// Takes results as the tablet More list does: resumes the low-priority
// queue once it has the picture.
struct Receiver {
  int results = 0;
  AMRemoteImageResult last;
  void imageLoaded(const AMRemoteImageResult& result) {
    ++results;
    last = result;
    // Delivery only marks the operation's relay as settled, so without this call the low-priority
    // queue would stay suspended after a high-priority download.
    zv::ImageQueues::resumeLowPriorityQueue();
  }
};

class ImageDownloads : public zvtest::PictureServer {
 protected:
  void SetUp() override {
    PictureServer::SetUp();
    addPicture("icon.png", zvtest::solidPng(3, 3, {0, 128, 0, 255}));
    addPicture("row.png", zvtest::solidPng(2, 2, {9, 9, 9, 255}));
  }
};

TEST_F(ImageDownloads, LowPriorityDownloadHandsDataAndUrlToItsTarget) {
  auto receiver = std::make_shared<Receiver>();
  Commons::downloadImageWithLowPriorityURL(urlOf("icon.png"), receiver);
  ASSERT_TRUE(runUntil([&] { return receiver->results == 1; }));
  EXPECT_EQ(receiver->last.data, zvtest::solidPng(3, 3, {0, 128, 0, 255}));
  EXPECT_EQ(receiver->last.url, urlOf("icon.png"));
  EXPECT_FALSE(receiver->last.cell);
  EXPECT_FALSE(low->isSuspended());
}

TEST_F(ImageDownloads, RowFormCarriesItsCellAndIndexPathAndHoldsOrdinaryLoadsBack) {
  auto receiver = std::make_shared<Receiver>();
  auto cell = std::make_shared<platform::TableViewCell>();
  auto operation = Commons::downloadImageWithHighPriorityURL(urlOf("row.png"), cell, platform::IndexPath::forRow(4, 1),
                                                             receiver, &Receiver::imageLoaded);
  ASSERT_TRUE(operation);
  // Checked before the test waits on anything: the request itself holds the low-priority queue
  // back, not the start of the download.
  EXPECT_TRUE(low->isSuspended());
  ASSERT_TRUE(runUntil([&] { return receiver->results == 1; }));
  EXPECT_EQ(receiver->last.cell, cell);
  EXPECT_EQ(receiver->last.indexPath, platform::IndexPath::forRow(4, 1));
  EXPECT_FALSE(low->isSuspended());
}

TEST_F(ImageDownloads, HighPriorityDownloadThatReachesNoTargetStillResumesOrdinaryLoads) {
  enum class End { Delivered, TargetGone, CancelledByOwner, CancelledWithQueue, CancelledBeforeStart };
  struct Case {
    const char* label;
    End end;
  } cases[] = {
      {"taken by its target", End::Delivered},
      {"target gone", End::TargetGone},
      {"cancelled by its owner", End::CancelledByOwner},
      {"cancelled with the queue", End::CancelledWithQueue},
      {"cancelled before it started", End::CancelledBeforeStart},
  };
  addPicture("slow.png", zvtest::solidPng(3, 3, {0, 0, 128, 255}));
  server->setFault("/pics/slow.png", zvserver::Fault::delayed(std::chrono::seconds(2)));
  for (const auto& c : cases) {
    auto receiver = std::make_shared<Receiver>();
    // Watches without owning, so that the target-gone case really destroys its receiver and the
    // count check below is skipped for it.
    std::weak_ptr<Receiver> watch = receiver;
    // Only the last case suspends the high-priority queue; its operation is cancelled before
    // main() can run, which leaves the resuming to the destructor.
    high->setSuspended(c.end == End::CancelledBeforeStart);
    // Cancelling the queue reaches only a download still under way: a
    // picture of its own with a slow reply keeps it there, where a quick
    // one (or one shared with an earlier case's read) could already have
    // delivered.
    const char* picture = c.end == End::CancelledWithQueue ? "slow.png" : "icon.png";
    auto operation = Commons::downloadImageWithHighPriorityURL(urlOf(picture), nullptr, std::nullopt, receiver,
                                                               &Receiver::imageLoaded);
    ASSERT_TRUE(low->isSuspended()) << c.label;
    switch (c.end) {
      case End::Delivered: break;
      case End::TargetGone: receiver.reset(); break;
      case End::CancelledByOwner: operation->cancelDownloading(); break;
      case End::CancelledWithQueue:
      case End::CancelledBeforeStart: high->cancelAllOperations(); break;
    }
    // Gives up the test's reference, since an operation that never ran resumes the low-priority
    // queue only when its last owner lets go.
    operation.reset();
    EXPECT_TRUE(runUntil([&] { return !low->isSuspended(); })) << c.label;
    settle();
    int expected = c.end == End::Delivered ? 1 : 0;
    if (auto r = watch.lock()) {
      EXPECT_EQ(r->results, expected) << c.label;
    }

    // An unsuspended flag alone doesn't show that the queue still does its work, so an ordinary
    // download follows each case.
    auto ordinary = std::make_shared<Receiver>();
    Commons::downloadImageWithLowPriorityURL(urlOf("row.png"), ordinary);
    EXPECT_TRUE(runUntil([&] { return ordinary->results == 1; })) << c.label;
  }
}

}  // namespace
