/*
 * Runs a list screen against the fixture's server and checks what the table shows, what is cached
 * and which requests were made. The usual path is that open() builds and configures the screen,
 * loading its view starts the load, and runUntil turns the run loop until loadEnded() holds.
 * Faults and the request log live in the server, while AMCache is keyed by feed address, so what
 * one load stores can answer the next screen with the same feed. The last two tests put the screen
 * in a window and compare the drawn tree with a golden copy.
 */
#include "framework/screens/AMMasterViewController.h"

#include <gtest/gtest.h>

#include "framework/content/AMCache.h"
#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "framework/testing/BasesTestServer.h"
#include "framework/testing/TestListScreen.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "testing/Golden.h"

using platform::IndexPath;
using platform::TableViewCellAccessoryType;
using zv::AMCache;
using zv::ContentRequest;
using zvtest::TestListScreen;

namespace {

class AMMasterViewControllerTest : public zvtest::BasesTestServer {
 protected:
  // Builds the same address the screen loads from, so cache checks look at the screen's own entry.
  // The 9 arrives at the server as tab_id.
  static std::string feed(const std::string& name) { return ContentRequest::feedURL(name, ContentRequest::standardArgs(9)); }

  // Asking for the view loads it, and that starts the load. Settings therefore have to go in
  // through configure; made after open() returns, they could come too late for a list served from
  // the cache.
  std::shared_ptr<TestListScreen> open(const std::string& name, std::function<void(TestListScreen&)> configure = {}) {
    auto screen = std::make_shared<TestListScreen>(name, std::move(configure));
    screen->view();
    return screen;
  }

  // Rows per section as the list table reports them.
  static std::vector<int> rowCounts(const platform::TableView& table) {
    std::vector<int> counts;
    for (int s = 0; s < table.numberOfSections(); ++s) counts.push_back(table.numberOfRowsInSection(s));
    return counts;
  }
};

// The leading line break puts the hint on a second line, which is why failure rows are expected to
// be taller than 44 points.
const char* const kRetry = "\nTap here to retry";

}  // namespace

TEST_F(AMMasterViewControllerTest, LoadsRowsFromTheServer) {
  // Has to exist before the screen opens to catch what the load logs.
  platform::LogCapture log;
  auto screen = open("list");
  auto& table = *screen->masterTableView;
  // The message row stands in until the reply arrives.
  EXPECT_EQ(rowCounts(table), std::vector<int>{1});
  EXPECT_EQ(screen->messageText(), "Loading data... please wait");
  EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 44);
  EXPECT_TRUE(screen->activityIndicator->isAnimating());
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));

  // Elements that are not dictionaries are left out.
  EXPECT_EQ(rowCounts(table), std::vector<int>{4});
  // Without useSections all rows share one section. It has a title in the data, but the table
  // shows no header for it.
  EXPECT_EQ(screen->masterSections, std::vector<std::string>{"Default section"});
  EXPECT_FALSE(table.headerViewForSection(0));
  EXPECT_EQ(screen->titleAt(0, 0), "Espresso");
  EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->detailTextLabel()->text, "Short and strong");
  EXPECT_EQ(screen->titleAt(0, 3), "Croissant");
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  // The 1 agrees with the single section in the data, not with its four rows.
  EXPECT_TRUE(log.contains("Finished loading, master data 1"));

  // A row with an id opens; one without shows no indicator and takes no tap.
  auto withId = table.cellForRowAtIndexPath({0, 0});
  auto withoutId = table.cellForRowAtIndexPath({0, 1});
  EXPECT_EQ(withId->accessoryType, TableViewCellAccessoryType::DisclosureIndicator);
  EXPECT_EQ(withoutId->accessoryType, TableViewCellAccessoryType::None);
  EXPECT_FALSE(withoutId->userInteractionEnabled);
  // The row without an id is turned down before selection, so the counter stays at 0; the tap on
  // row 3 then brings it to 1.
  table.userSelectRow({0, 1});
  EXPECT_EQ(screen->calls->selections, 0);
  table.userSelectRow({0, 3});
  EXPECT_EQ(screen->calls->selections, 1);
  // Selecting a row also deselects it, so no highlight is left behind.
  EXPECT_FALSE(table.indexPathForSelectedRow());

  auto requests = server.requestsTo("/iphone/list.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].queryValue("tab_id"), "9");
  EXPECT_FALSE(requests[0].header("User_Agent"));
  EXPECT_TRUE(AMCache::cachedDataExists(feed("list")));
}

TEST_F(AMMasterViewControllerTest, TabletRowsShowNoDisclosureIndicator) {
  // Set before the rows are made, since each cell asks for the idiom when it is filled. Row 0 has
  // an id and would show the indicator on a phone.
  platform::Screen::main().setIdiom(platform::UserInterfaceIdiom::Pad);
  auto screen = open("list");
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  EXPECT_EQ(screen->masterTableView->cellForRowAtIndexPath({0, 0})->accessoryType, TableViewCellAccessoryType::None);
}

// The feed order is Espresso, Opening hours, Café au lait, Croissant. The third item goes back
// into the Drinks section that the first one opened, giving 2, 1 and 1 rows; the section with the
// empty title shows no header.
TEST_F(AMMasterViewControllerTest, SectionsFollowFirstAppearance) {
  auto screen = open("list", [](TestListScreen& s) { s.useSections = true; });
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  // Drinks, a row without section, Drinks, Food.
  EXPECT_EQ(screen->masterSections, (std::vector<std::string>{"Drinks", "", "Food"}));
  EXPECT_EQ(rowCounts(*screen->masterTableView), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(screen->titleAt(0, 0), "Espresso");
  EXPECT_EQ(screen->titleAt(0, 1), "Café au lait");
  EXPECT_EQ(screen->titleAt(1, 0), "Opening hours");
  EXPECT_EQ(screen->titleAt(2, 0), "Croissant");
  EXPECT_TRUE(screen->masterTableView->headerViewForSection(0));
  EXPECT_FALSE(screen->masterTableView->headerViewForSection(1));
}

// The entry is written first and then the clock moves on by 500 seconds, so an age still at 500 or
// more at the end proves that showing the cached list did not write it again.
TEST_F(AMMasterViewControllerTest, ServesFreshCacheWithoutRequestAndKeepsItsAge) {
  AMCache::writeDataToCacheUsingString(feed("list"), R"([{"id":"1","title":"From the cache"}])");
  platform::RunLoop::main().advance(platform::Duration(500.0));

  auto screen = open("list");
  // Complete when the view has loaded.
  EXPECT_FALSE(screen->tableIsEmpty);
  EXPECT_EQ(screen->titleAt(0, 0), "From the cache");
  // Gives a stray request or a late cache write the chance to happen before the checks that
  // neither did.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
  AMCache::waitForWrites();
  EXPECT_GE(AMCache::ageOf(AMCache::getCacheFilePath(feed("list"))).value_or(0), 500);
}

// Each pass fails one load, checks the message row, then clears the fault and taps to load the
// rows. An error status, a garbled body and a dropped connection must all lead to the same words
// and leave nothing in the cache.
TEST_F(AMMasterViewControllerTest, FailureShowsTheMessageRowAndATapRetries) {
  struct Case {
    const char* name;
    zvserver::Fault fault;
    const char* message;
  } cases[] = {
      {"server error", zvserver::Fault::httpStatus(500), "The content could not be loaded."},
      {"garbage", zvserver::Fault::garbageBody(), "The content could not be loaded."},
      {"dropped", zvserver::Fault::droppedConnection(), "The content could not be loaded."},
  };
  for (const auto& c : cases) {
    server.setFault("/iphone/list.php", c.fault);
    auto screen = open("list");
    ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); })) << c.name;
    auto& table = *screen->masterTableView;
    EXPECT_EQ(rowCounts(table), std::vector<int>{1}) << c.name;
    std::string text = screen->messageText();
    EXPECT_EQ(text, c.message + std::string(kRetry)) << c.name << ": the app's words, whatever failed";
    EXPECT_TRUE(text.ends_with(kRetry)) << c.name;
    EXPECT_GT(table.rectForRowAtIndexPath({0, 0}).height(), 44) << c.name;
    // Both lines are drawn: the label is as tall as its row.
    auto cell = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell) << c.name;
    EXPECT_EQ(screen->emptyTableLabel->frame().height(), table.rectForRowAtIndexPath({0, 0}).height()) << c.name;
    EXPECT_FALSE(screen->activityIndicator->isAnimating()) << c.name;
    EXPECT_FALSE(AMCache::cachedDataExists(feed("list"))) << c.name;

    server.clearFaults();
    table.userSelectRow({0, 0});
    // loadEnded() was already true after the failed load, so the wait also asks for rows in the
    // table.
    ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && !screen->tableIsEmpty; })) << c.name;
    EXPECT_EQ(rowCounts(table), std::vector<int>{4}) << c.name;
    // Without this, the next case would be served the list that the retry has just cached and
    // would never meet its fault.
    AMCache::deleteFromCache(feed("list"));
  }
}

// An empty list is a valid reply, so it is cached although the screen shows an error. The second
// request shows that a tap on the message row goes past that cached entry; an answer from the
// cache would leave the count at 1.
TEST_F(AMMasterViewControllerTest, EmptyReplyIsCachedYetATapLoadsFromTheNetwork) {
  auto screen = open("list_empty");
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  EXPECT_EQ(screen->messageText(), std::string("Error: No data in feed") + kRetry);
  EXPECT_EQ(AMCache::loadDataFromCache(feed("list_empty")).value_or(""), "[]\n");

  screen->masterTableView->userSelectRow({0, 0});
  ASSERT_TRUE(runUntil([&] { return requestCount("/iphone/list_empty.php") == 2; }));
}

// A reply that is no list says what a cut one says, in the app's words,
// and is not kept to be served again.
TEST_F(AMMasterViewControllerTest, AReplyThatIsNoListCouldNotBeLoaded) {
  for (const char* name : {"list_error", "list_object"}) {
    auto screen = open(name);
    ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); })) << name;
    EXPECT_EQ(screen->messageText(), std::string("The content could not be loaded.") + kRetry) << name;
    // A write still waiting in the queue would otherwise escape the check that nothing was stored.
    AMCache::waitForWrites();
    EXPECT_FALSE(AMCache::cachedDataExists(feed(name))) << name;
    screen->masterTableView->userSelectRow({0, 0});
    ASSERT_TRUE(runUntil([&] { return requestCount(std::string("/iphone/") + name + ".php") == 2; })) << name;
  }
}

// open() has already started the first load, so loadData, refreshData and the tap all come while
// it is running. One request in the log means that none of the three started another.
TEST_F(AMMasterViewControllerTest, SecondLoadWhileOneRunsIsIgnored) {
  auto screen = open("list");
  screen->loadData();
  screen->refreshData();
  // The message row while a connection is open does nothing either.
  screen->masterTableView->userSelectRow({0, 0});
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  // Lets any second request reach the server before the count is taken.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(requestCount("/iphone/list.php"), 1u);
  EXPECT_EQ(rowCounts(*screen->masterTableView), std::vector<int>{4});
}

// The message is there as soon as open() returns, since there is no reply to wait for. The tap
// tries again and must still send nothing.
TEST_F(AMMasterViewControllerTest, WithoutFeedAddressNoRequestIsMade) {
  auto screen = open("");
  EXPECT_EQ(screen->messageText(), std::string("No feed URL specified") + kRetry);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  screen->masterTableView->userSelectRow({0, 0});
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(server.requests().empty());
}

// With sections of 2, 1 and 1 rows, only path 0,1 is even. Paths 1,0 and 2,0 would be even and odd
// if rows were counted through the whole list, so the case at 1,0 proves that counting starts
// again in each section.
TEST_F(AMMasterViewControllerTest, AlternatingColoursStartOddInEverySection) {
  const auto odd = platform::Color::red(), even = platform::Color::blue();
  const auto oddText = platform::Color::whiteColor(), evenText = platform::Color::green();
  auto screen = open("list", [&](TestListScreen& s) {
    s.useSections = true;
    s.useAlternatingBackgroundColours = true;
    s.oddRowColour = odd;
    s.evenRowColour = even;
    s.useTextColours = true;
    s.oddRowTextColour = oddText;
    s.evenRowTextColour = evenText;
  });
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  auto& table = *screen->masterTableView;
  // The table itself takes the even colour.
  EXPECT_EQ(table.backgroundColor, even);
  struct Case {
    IndexPath path;
    platform::Color background, text;
  } cases[] = {{{0, 0}, odd, oddText}, {{0, 1}, even, evenText}, {{1, 0}, odd, oddText}, {{2, 0}, odd, oddText}};
  for (const auto& c : cases) {
    auto cell = table.cellForRowAtIndexPath(c.path);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->contentView()->backgroundColor, c.background) << c.path.section << "," << c.path.row;
    // The label gets its colour when the row is about to be displayed, the content view when the
    // cell is filled; both have to agree.
    EXPECT_EQ(cell->textLabel()->backgroundColor, c.background) << c.path.section << "," << c.path.row;
    EXPECT_EQ(cell->textLabel()->textColor, c.text) << c.path.section << "," << c.path.row;
    // Holds for rows with an id too, such as Espresso at 0,0, because alternating colours switch
    // the indicator off.
    EXPECT_EQ(cell->accessoryType, TableViewCellAccessoryType::None);
  }
}

// Types in three steps, each narrowing the last: "cafe" finds three rows, "cafe creme" one, and
// "cafe cremex" none. Matching sections keep their order, and a section without a match disappears
// instead of staying with zero rows.
TEST_F(AMMasterViewControllerTest, SearchFiltersTitlesIgnoringCaseAndAccents) {
  auto screen = open("search", [](TestListScreen& s) {
    s.useSections = true;
    s.enableSearch = true;
  });
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  auto& table = *screen->masterTableView;
  ASSERT_TRUE(screen->searchBar);
  EXPECT_EQ(table.tableHeaderView(), screen->searchBar);
  // The search bar is the table's header, and the list starts scrolled down by 44 points, which
  // puts the bar just out of sight.
  EXPECT_EQ(table.contentOffset().y, 44);

  auto field = screen->searchBar->textField();
  ASSERT_TRUE(field->becomeFirstResponder());
  ASSERT_TRUE(field->userInsertText("cafe"));
  // "Café au lait" and "CAFE CREME" among the drinks, "Éclair au café" among the food.
  EXPECT_EQ(screen->filteredSections, (std::vector<std::string>{"Drinks", "Food"}));
  auto& results = *screen->searchResultsTableView;
  EXPECT_FALSE(results.hidden);
  // The results begin 44 points below the top of the list, leaving the bar uncovered while typing.
  EXPECT_EQ(results.frame().y(), table.frame().y() + 44);
  EXPECT_EQ(rowCounts(results), (std::vector<int>{2, 1}));
  EXPECT_EQ(results.cellForRowAtIndexPath({1, 0})->textLabel()->text, "Éclair au café");

  ASSERT_TRUE(field->userInsertText(" creme"));
  EXPECT_EQ(screen->filteredSections, std::vector<std::string>{"Drinks"});
  EXPECT_EQ(rowCounts(results), std::vector<int>{1});

  ASSERT_TRUE(field->userInsertText("x"));
  EXPECT_TRUE(screen->filteredData.empty());

  screen->searchBarCancelButtonClicked(*screen->searchBar);
  EXPECT_TRUE(results.hidden);
  // Cancelling brings back as many sections as the full list has, so no trace of the last search
  // is left in the filtered data.
  EXPECT_EQ(screen->filteredData.size(), screen->masterData.size());
}

// The four rows of this feed are too few for a search bar, even with enableSearch on.
TEST_F(AMMasterViewControllerTest, ShortListGetsNoSearchBar) {
  auto screen = open("list", [](TestListScreen& s) { s.enableSearch = true; });
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  EXPECT_FALSE(screen->searchBar);
  EXPECT_FALSE(screen->masterTableView->tableHeaderView());
}

// The first load leaves the reply in the cache, so a count of 2 shows that the button skips it.
// The button stays disabled from the press until the reload is done.
TEST_F(AMMasterViewControllerTest, RefreshButtonReloadsFromTheNetwork) {
  auto screen = open("list");
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded(); }));
  auto refresh = screen->navigationItem()->rightBarButtonItem;
  ASSERT_TRUE(refresh && refresh->enabled);
  refresh->press();
  EXPECT_FALSE(refresh->enabled);
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && !screen->tableIsEmpty; }));
  EXPECT_TRUE(refresh->enabled);
  EXPECT_EQ(requestCount("/iphone/list.php"), 2u);
}

// Goes the way a person does: the window shows the screen, and taps find their target by the text
// on it. The same window must get from the failed state to the loaded one without being rebuilt.
TEST_F(AMMasterViewControllerTest, PersonSeesTheMessageRowTapsItAndSeesTheRows) {
  server.setFault("/iphone/list.php", zvserver::Fault::httpStatus(503));
  auto window = std::make_shared<platform::Window>();
  auto screen = std::make_shared<TestListScreen>("list");
  screen->setTitle("Menu");
  window->setRootViewController(std::make_shared<platform::NavigationController>(screen));
  window->makeKeyAndVisible();
  platform::Driver driver;
  // Here the window loads the view, not open(), so the wait checks that there is a view before it
  // asks whether the load has ended.
  ASSERT_TRUE(runUntil([&] { return screen->isViewLoaded() && screen->loadEnded(); }));
  EXPECT_GOLDEN(driver.tree(), "list-failed");

  server.clearFaults();
  ASSERT_TRUE(driver.tap(std::string("The content could not be loaded.") + kRetry));
  ASSERT_TRUE(runUntil([&] { return screen->loadEnded() && !screen->tableIsEmpty; }));
  EXPECT_GOLDEN(driver.tree(), "list-loaded");
  EXPECT_TRUE(screen->calls->openedRows.empty()) << "the message row retries and opens nothing";
  // The row without an id takes no touch; a row with one opens.
  const int selections = screen->calls->selections;
  EXPECT_FALSE(driver.tap("Opening hours"));
  ASSERT_TRUE(driver.tap("Croissant"));
  EXPECT_EQ(screen->calls->selections, selections + 1);
  EXPECT_EQ(screen->calls->openedRows, std::vector<std::string>{"Croissant"});
}

// Only useFeedBackground and the two colours are set here, yet the rows must come out tinted:
// half-transparent, in the odd colour for the first row, over a table whose own background is
// clear.
TEST_F(AMMasterViewControllerTest, AListAsksOnlyForTheFeedBackgroundToShowIt) {
  // The shell's picture queues, which the background loads on.
  auto low = std::make_shared<platform::OperationQueue>();
  auto high = std::make_shared<platform::OperationQueue>();
  zv::ObjectStore::objectStore().setObject(low, zv::ImageQueues::kLowPriorityQueue);
  zv::ObjectStore::objectStore().setObject(high, zv::ImageQueues::kHighPriorityQueue);
  auto window = std::make_shared<platform::Window>();
  auto screen = std::make_shared<TestListScreen>("list_background", [](TestListScreen& s) {
    s.useFeedBackground = true;
    s.oddRowColour = platform::Color::rgba(1, 0, 0);
    s.evenRowColour = platform::Color::rgba(0, 0, 1);
  });
  screen->setTitle("Menu");
  window->setRootViewController(std::make_shared<platform::NavigationController>(screen));
  window->makeKeyAndVisible();
  platform::Driver driver;
  // Waits for the picture itself, because the end of the list load alone does not say that the
  // background is in place.
  ASSERT_TRUE(runUntil([&] { return screen->isViewLoaded() && screen->masterTableView->backgroundView(); }));
  EXPECT_EQ(screen->masterTableView->backgroundColor, platform::Color::clear());
  auto first = screen->masterTableView->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(first && first->backgroundView());
  EXPECT_EQ(first->backgroundView()->alpha, 0.5);
  EXPECT_EQ(first->backgroundView()->backgroundColor, screen->oddRowColour);
  EXPECT_GOLDEN(driver.tree(), "list-feed-background");

  // A closed list lets its background download go without hearing from it.
  std::weak_ptr<TestListScreen> gone = screen;
  window->setRootViewController(nullptr);
  screen.reset();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(gone.expired());
}
