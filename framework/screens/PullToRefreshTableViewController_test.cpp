/*
 * Pulls a list down with simulated drags against a test server and checks the header's state, the
 * table's inset and the number of requests. open() loads a PullList and waits for its first
 * download to end, pull() drags it, and headerClosed() is the condition that tells a refresh is
 * over. The final test calls getFirstImageUrl directly and needs no server.
 */
#include "framework/screens/PullToRefreshTableViewController.h"

#include <gtest/gtest.h>

#include "framework/testing/BasesTestServer.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/RunLoop.h"

using zv::ContentRequest;
using zv::PullToRefreshHeaderView;
using zv::PullToRefreshTableViewController;
using State = zv::PullToRefreshHeaderView::State;

namespace {

// A list tab as the features write them: feed named in viewDidLoad, rows
// filled by the list base.
class PullList : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(PullList, PullToRefreshTableViewController)
  explicit PullList(std::string feed) : feed_(std::move(feed)) {}
  void viewDidLoad() override {
    // With a cache lifetime set, the extra request counted after a pull shows that pulling goes to
    // the network. This and the address must precede the parent's step, which loads.
    cacheExpiry = ContentRequest::kDefaultCacheExpiry;
    feedURL = ContentRequest::feedURL(feed_, ContentRequest::standardArgs(9));
    PullToRefreshTableViewController::viewDidLoad();
  }
  std::string titleAt(int row) const {
    auto cell = masterTableView->cellForRowAtIndexPath({0, row});
    // A row for which the table has no cell reads as an empty title.
    return cell ? cell->textLabel()->text : "";
  }
  std::string messageText() const { return emptyTableLabel ? emptyTableLabel->text : ""; }

 private:
  std::string feed_;
};

class PullToRefreshTest : public zvtest::BasesTestServer {
 protected:
  std::shared_ptr<PullList> open(const std::string& feed) {
    auto screen = std::make_shared<PullList>(feed);
    // Asking for the view loads it, which starts the download. The wait ends on success and
    // failure alike, so it also suits the feed without rows.
    screen->view();
    EXPECT_TRUE(runUntil([&] { return !screen->activeDownload; }));
    return screen;
  }
  // A finger pulls the list down by this many points past its top and lets go.
  static void pull(PullList& screen, double points) { screen.masterTableView->userDrag(0, -points); }
  // The clock's time as the header writes it, in the local time zone.
  static std::string shownTime() {
    platform::DateFormatter formatter;
    formatter.setDateFormat("MM/dd/yyyy hh:mm a");
    return formatter.stringFromDate(platform::Date::now());
  }
  static bool headerClosed(const PullList& screen) {
    // Checks three places that could disagree: the header's state, the screen's flag and the
    // table's inset.
    return screen.refreshHeaderView->state() == State::Normal && !screen.refreshingDownloadData &&
           screen.masterTableView->contentInset.top == 0;
  }
};

}  // namespace

TEST_F(PullToRefreshTest, HeaderSitsAboveTheListAndEmptyRowsAreHidden) {
  auto screen = open("list");
  auto& table = *screen->masterTableView;
  ASSERT_NE(screen->refreshHeaderView, nullptr);
  EXPECT_EQ(screen->refreshHeaderView->superview(), screen->masterTableView);
  double height = table.bounds().height();
  EXPECT_EQ(screen->refreshHeaderView->frame(), platform::Rect(0, -height, screen->view()->bounds().width(), height));
  EXPECT_EQ(screen->refreshHeaderView->statusLabel()->text, "Pull down to refresh...");
  EXPECT_EQ(screen->refreshHeaderView->lastUpdatedLabel()->text, "Last Updated: " + shownTime());
  ASSERT_NE(table.tableFooterView(), nullptr);
  // The footer's y depends on the rows above it, so it is taken from the footer itself; only x and
  // the size are really tested.
  EXPECT_EQ(table.tableFooterView()->frame(), platform::Rect(0, table.tableFooterView()->frame().y(), 320, 10));
}

TEST_F(PullToRefreshTest, PullReloadsFromTheNetworkAndTheHeaderClosesWithTheNewRows) {
  auto screen = open("list");
  ASSERT_EQ(requestCount("/iphone/list.php"), 1u);
  auto& header = *screen->refreshHeaderView;

  // Not far enough: nothing happens.
  pull(*screen, 40);
  platform::RunLoop::main().runUntilIdle();
  // 40 points stay short of the 65 needed.
  EXPECT_TRUE(headerClosed(*screen));
  EXPECT_EQ(requestCount("/iphone/list.php"), 1u);

  // Moves the clock on by an hour, so that the date written when the refresh ends differs from the
  // one written on opening.
  platform::RunLoop::main().advance(platform::Duration(3600.0));
  // 80 points exceed the threshold, and the header opens within the drag, so the checks below need
  // no waiting.
  pull(*screen, 80);
  EXPECT_TRUE(screen->refreshingDownloadData);
  EXPECT_EQ(header.state(), State::Loading);
  EXPECT_EQ(header.statusLabel()->text, "Loading...");
  EXPECT_TRUE(header.activityView()->isAnimating());
  EXPECT_EQ(screen->masterTableView->contentInset.top, PullToRefreshHeaderView::kOpenHeight);
  EXPECT_EQ(screen->messageText(), "Loading data... please wait");
  // Pulling again while the load runs starts nothing new.
  pull(*screen, 120);

  ASSERT_TRUE(runUntil([&] { return headerClosed(*screen); }));
  // Lets a request wrongly caused by the 120-point pull arrive before counting.
  platform::RunLoop::main().runUntilIdle();
  // One from opening and one from the 80-point pull.
  EXPECT_EQ(requestCount("/iphone/list.php"), 2u);
  EXPECT_EQ(screen->titleAt(0), "Espresso");
  EXPECT_FALSE(header.activityView()->isAnimating());
  EXPECT_EQ(header.statusLabel()->text, "Pull down to refresh...");
  EXPECT_EQ(header.lastUpdatedLabel()->text, "Last Updated: " + shownTime()) << "the time the refresh ended";

  pull(*screen, 80);
  ASSERT_TRUE(runUntil([&] { return headerClosed(*screen); }));
  EXPECT_EQ(requestCount("/iphone/list.php"), 3u);
}

TEST_F(PullToRefreshTest, ARefreshThatFailsOrBringsNoRowsClosesTheHeader) {
  struct Case {
    const char* feed;
    std::optional<zvserver::Fault> fault;
    const char* message;
  };
  // A server error, a dropped connection, an unreadable body and a valid answer without rows each
  // end the load by a different route; the header must close after all of them.
  const Case cases[] = {
      {"list", zvserver::Fault::httpStatus(500), "The content could not be loaded.\nTap here to retry"},
      {"list", zvserver::Fault::droppedConnection(), "The content could not be loaded.\nTap here to retry"},
      {"list", zvserver::Fault::garbageBody(), "The content could not be loaded.\nTap here to retry"},
      {"list_empty", std::nullopt, "Error: No data in feed\nTap here to retry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    server.clearFaults();
    auto screen = open(c.feed);
    std::string path = std::string("/iphone/") + c.feed + ".php";
    std::size_t before = requestCount(path);
    // Set only after open(), so the first load succeeds and the fault hits the pull.
    if (c.fault) server.setFault(path, *c.fault);

    pull(*screen, 80);
    ASSERT_TRUE(screen->refreshingDownloadData);
    ASSERT_TRUE(runUntil([&] { return headerClosed(*screen); }));
    // rfind with position 0 tests for a prefix, so the message may go on after the expected text.
    EXPECT_EQ(screen->messageText().rfind(c.message, 0), 0u) << screen->messageText();
    EXPECT_TRUE(screen->tableIsEmpty);

    // The next pull starts a load again, which now brings the rows.
    server.clearFaults();
    pull(*screen, 80);
    EXPECT_TRUE(screen->refreshingDownloadData);
    ASSERT_TRUE(runUntil([&] { return headerClosed(*screen); }));
    // One request for the failed pull and one for the pull after it.
    EXPECT_EQ(requestCount(path), before + 2);
    // The list_empty feed brings no rows the second time either, so it has no title to check.
    if (std::string(c.feed) == "list") {
      EXPECT_EQ(screen->titleAt(0), "Espresso");
    }
  }
}

TEST_F(PullToRefreshTest, APullWithoutAFeedAddressClosesAtOnce) {
  // The base class is used directly, so feedURL is never set.
  auto screen = std::make_shared<PullToRefreshTableViewController>();
  screen->view();
  screen->masterTableView->userDrag(0, -80);
  // Checked without running the loop: the refresh starts and ends inside the drag.
  EXPECT_FALSE(screen->refreshingDownloadData);
  EXPECT_EQ(screen->refreshHeaderView->state(), State::Normal);
  EXPECT_EQ(screen->emptyTableMessage, "No feed URL specified\nTap here to retry");
}

TEST(PullToRefreshTableViewController, FindsTheFirstImageOnlyInTheExactForm) {
  struct Case {
    const char* html;
    std::optional<std::string> url;
  };
  // An address without a closing quote runs to the end of the text, and an empty one is found as
  // "". Upper case, another attribute before src and single quotes do not match.
  const Case cases[] = {
      {R"(<p>Hi</p><img src="http://a.example/1.png" alt=""><img src="http://a.example/2.png">)",
       "http://a.example/1.png"},
      {R"(text <img src="http://a.example/cut.png)", "http://a.example/cut.png"},
      {R"(<img src="">)", ""},
      {R"(<IMG SRC="http://a.example/1.png">)", std::nullopt},
      {R"(<img alt="x" src="http://a.example/1.png">)", std::nullopt},
      {R"(<img src='http://a.example/1.png'>)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PullToRefreshTableViewController::getFirstImageUrl(c.html), c.url) << c.html;
}
