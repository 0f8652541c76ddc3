/*
 * Runs the download operations against a local server and checks which replies are passed on, what
 * a failure says, how a feed is read and that cancelled fetches stay silent. Fetches go through
 * the fixture's queue, one at a time, and report from its threads into a shared FetchReports.
 * Tests wait for the queue to finish before they read the reports.
 */
#include "features/media/DownloadOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "framework/testing/PictureServer.h"
#include "platform/foundation/UrlConnection.h"

namespace zv {
namespace {

// What the fetch operations hand over, from their threads.
class FetchReports : public FlickrJSONDownloaderDelegate, public PicasaXMLDownloaderDelegate {
 public:
  // The lock is needed because reports arrive on the queue's threads while the test's thread reads
  // the same lists.
  void downloadDidFinish(const std::string& text) override {
    std::lock_guard lock(mutex);
    texts.push_back(text);
  }
  void xmlDownloadDidFinish(const std::optional<platform::Value>& feed) override {
    std::lock_guard lock(mutex);
    feeds.push_back(feed);
  }
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<std::optional<platform::Value>> feeds;
};

class AlbumDownloads : public zvtest::PictureServer {
 protected:
  void SetUp() override {
    PictureServer::SetUp();
    queue.setMaxConcurrentOperationCount(1);
  }
  // The queue is cancelled and drained before the base class tears down, so no fetch is still
  // running by then.
  void TearDown() override {
    queue.cancelAllOperations();
    queue.waitUntilAllOperationsAreFinished();
    PictureServer::TearDown();
  }
  // Returns the latest report, so "(no report)" can appear only before the first one. A later
  // fetch that reported nothing would return the previous text, which is why the caller also
  // counts the reports.
  std::string fetchText(const std::string& url) {
    queue.addOperation(std::make_shared<FlickrJSONDownloader>("", url, reports));
    queue.waitUntilAllOperationsAreFinished();
    std::lock_guard lock(reports->mutex);
    return reports->texts.empty() ? "(no report)" : reports->texts.back();
  }

  platform::OperationQueue queue;
  // The operations hold their delegate weakly, so the fixture keeps it alive.
  std::shared_ptr<FetchReports> reports = std::make_shared<FetchReports>();
};

TEST_F(AlbumDownloads, OnlyA2xxReplyIsPassedOn) {
  addPicture("reply.txt", "{\"stat\":\"ok\"}");
  struct Case {
    int status;  // 0: the file as it is
    std::string text;
  } cases[] = {{0, "{\"stat\":\"ok\"}"}, {403, ""}, {404, ""}, {500, ""}, {401, ""}, {503, ""}};
  for (const auto& c : cases) {
    // Removes the previous case's fault, so that status 0 really serves the file.
    server->clearFaults();
    if (c.status) server->setFault("/pics/reply.txt", zvserver::Fault::httpStatus(c.status));
    EXPECT_EQ(fetchText(urlOf("reply.txt")), c.text) << c.status;
  }
  EXPECT_EQ(fetchText("file:///etc/hostname"), "") << "only http(s) is fetched";
  // Six cases and the file address make seven; failures report too, with empty text.
  EXPECT_EQ(reports->texts.size(), 7u) << "one report per fetch";
}

TEST_F(AlbumDownloads, AFailedDownloadSaysWhyWithTheRefusedStatus) {
  server->setFault("/pics/gone.txt", zvserver::Fault::httpStatus(503));
  auto download = std::make_shared<ZADownloadOperation>(urlOf("gone.txt"), std::weak_ptr<ZADownloadOperationDelegate>());
  // Called directly, main runs on the test's own thread, so the result can be read at once without
  // a queue.
  download->main();
  EXPECT_FALSE(download->downloadWasSuccessfull());
  ASSERT_TRUE(download->error());
  EXPECT_EQ(download->error()->domain, kDownloadOperationErrorDomain);
  // The code is the same for any refused status; the 503 itself shows only in the message.
  EXPECT_EQ(download->error()->code, kDownloadRefusedStatus);
  EXPECT_EQ(download->error()->message, "Failed to load. Response code: 503");
}

TEST_F(AlbumDownloads, AFeedIsReadWithItsCharacterReferences) {
  // Holds a named reference, &amp;, and a numeric one, &#39;, as both have to be decoded.
  addPicture("feed.xml", "<feed><entry><title>Rock &amp; Roll&#39;s night</title></entry></feed>");
  queue.addOperation(std::make_shared<PicasaXMLDownloader>("", urlOf("feed.xml"), reports));
  queue.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(reports->feeds.size(), 1u);
  ASSERT_TRUE(reports->feeds[0]);
  EXPECT_EQ(platform::stringValue((*reports->feeds[0])["feed"]["entry"], "title"), "Rock & Roll's night");
}

TEST_F(AlbumDownloads, ACancelledOperationNeverReports) {
  addPicture("slow.txt", "late");
  // The delay keeps the reply back long enough for the cancel to land while the fetch waits for
  // it.
  server->setFault("/pics/slow.txt", zvserver::Fault::delayed(std::chrono::milliseconds(600)));
  auto fetch = std::make_shared<FlickrJSONDownloader>("", urlOf("slow.txt"), reports);
  queue.addOperation(fetch);
  // Waits until the server has seen the request. Cancelling sooner could stop the fetch before it
  // started, and the check made after the download would go untested.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return server->requestsTo("/pics/slow.txt").size() == 1; },
                                                 platform::Duration(30.0)));
  queue.cancelAllOperations();  // while the reply is on its way
  auto queued = std::make_shared<FlickrJSONDownloader>("", urlOf("slow.txt"), reports);
  // Cancelled before it is queued, this one covers the check at the start of main.
  queued->cancel();
  queue.addOperation(queued);
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(reports->texts.empty());
  EXPECT_EQ(server->requestsTo("/pics/slow.txt").size(), 1u) << "a fetch cancelled before it ran sends nothing";
}

}  // namespace
}  // namespace zv
