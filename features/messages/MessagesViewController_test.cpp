#include "features/messages/MessagesViewController.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <fstream>

#include "features/messages/MessagesScreens.h"
#include "features/messages/MessageTableCell.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/content/ContentRequest.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Value;

constexpr const char* kMessagesBusiness = "messagestest";
// Default for both writeMessages and openMessages, so the feed written is the one asked for. The
// request test expects it as the text "7", which has to change with it.
constexpr int kMessagesTab = 7;
// The names count rows from one: row indices 0 and 2 wear kOdd, 1 and 3 wear kEven.
const platform::Color kOdd = platform::Color::rgba(0.9, 0.95, 1.0);
const platform::Color kEven = platform::Color::rgba(1.0, 0.9, 0.8);

// A business of its own on the stand-in server: its messages feed is
// written by each test, its background picture served from /pics/.
class MessagesTab : public zvtest::FeatureTabs {
 protected:
  MessagesTab() : FeatureTabs("messagestest", MessagesScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    addPicture("bg.png", zvtest::solidPng(32, 48, {200, 120, 40, 255}));
  }

  void writeMessages(const Value& reply, int tab = kMessagesTab) { writeFeed("messages", tab, reply); }
  // Takes the reply by value, so the shared kThreeMessages constant stays as it is. The picture
  // goes on message 0, the one whose background counts.
  Value withBackground(Value reply) {
    reply[0]["background"] = urlOf("bg.png");
    return reply;
  }

  // The tab shown, its first load ended.
  std::shared_ptr<MessagesViewController> openMessages(int tab = kMessagesTab) {
    return open<MessagesViewController>(tabDescriptor("MessagesViewController", "News", tab));
  }
  // Null when the row has no cell or one of another class, so callers assert on it before reading
  // the labels.
  static std::shared_ptr<MessageTableCell> cellAt(const std::shared_ptr<MessagesViewController>& tab, int row) {
    return std::dynamic_pointer_cast<MessageTableCell>(tab->masterTableView->cellForRowAtIndexPath({0, row}));
  }
  // Without a label the answer is "", so a comparison with the expected text fails instead of
  // reading through a null pointer.
  static std::string messageRow(const std::shared_ptr<MessagesViewController>& tab) {
    return tab->emptyTableLabel ? tab->emptyTableLabel->text : "";
  }
  std::size_t feedRequests() const { return server->requestsTo("/iphone/messages.php").size(); }
};

// Five messages, each a case of its own: a full date, a date without a time, no title, a day the
// calendar lacks, and no date at all.
const Value kThreeMessages = Value::parse(R"([
  {"title": "We open at seven every morning.", "date": "2012-03-04 18:30:00"},
  {"title": "Live music on Friday night.", "date": "2012-03-04"},
  {"date": "2012-02-14 09:00:00"},
  {"title": "Closed for the holiday.", "date": "2012-02-30 10:00:00"},
  {"title": "Cake week."}
])");

TEST_F(MessagesTab, ListsEachMessageWithItsCalendarDateInReplyOrder) {
  writeMessages(kThreeMessages);
  auto tab = openMessages();
  struct Row {
    const char* text;
    const char* date;
  };
  const Row rows[] = {
      {"We open at seven every morning.", "2012-03-04"},
      {"Live music on Friday night.", ""},  // no time: not the feed's date format
      {"", "2012-02-14"},
      {"Closed for the holiday.", ""},  // no such day
      {"Cake week.", ""},
  };
  // An ASSERT, because the loop below asks for five cells and would otherwise go on with rows that
  // are not there.
  ASSERT_EQ(tab->masterTableView->numberOfRowsInSection(0), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    auto cell = cellAt(tab, i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblMessage->text, rows[i].text);
    EXPECT_EQ(cell->lblDate->text, rows[i].date);
    EXPECT_EQ(cell->backgroundView(), nullptr) << "no feed background: the interface file's look";
  }
  EXPECT_GOLDEN(tree(), "messages-listed");
}

TEST_F(MessagesTab, ShowsTheDatePartOfTheSentTextWhateverTheDeviceZone) {
  struct Case {
    const char* sent;
    const char* shown;
  };
  // The date must not pass through the device's zone. The last second of 2012-12-31, read as UTC
  // but written in Auckland's summer time, would come out as 2013-01-01; 02:30 on 2012-03-25 does
  // not exist in Berlin, where clocks jump from 02:00 to 03:00.
  const Case cases[] = {
      {"2012-03-04 18:30:00", "2012-03-04"},
      {"2012-03-25 02:30:00", "2012-03-25"},  // skipped by summer time in Europe
      {"2012-12-31 23:59:59", "2012-12-31"},
      {"2012-03-04", ""},
      {"", ""},
      {"yesterday", ""},
  };
  // The device's zone, as the platform's date formats take it.
  std::unique_ptr<icu::TimeZone> deviceZone(icu::TimeZone::createDefault());
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Pacific/Auckland"}) {
    // The default zone is process-wide, and adoptDefault takes ownership of the new zone, so
    // nothing is deleted here. The checks use EXPECT, which does not leave the test early, so the
    // line restoring the zone after the loop is still reached.
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    for (const auto& c : cases)
      EXPECT_EQ(MessagesViewController::displayDate(c.sent), c.shown) << zone << " " << c.sent;
  }
  icu::TimeZone::setDefault(*deviceZone);
}

TEST_F(MessagesTab, AsksForItsTabWithTheAppCodeEncodedAndNothingElse) {
  struct Case {
    platform::DeviceProfile device;
    std::string appCode;
    const char* deviceArg;
  };
  // Left unencoded, the third app code would end at its ampersand and bring a second tab_id of 99.
  // Encoded, it reads back as one whole app_code beside tab_id 7.
  const Case cases[] = {
      {platform::DeviceProfile::phone(), kMessagesBusiness, "iphone"},
      {platform::DeviceProfile::tablet(), kMessagesBusiness, "ipad"},
      {platform::DeviceProfile::phone(), "caf\xC3\xA9 & co&tab_id=99", "iphone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appCode + " " + c.deviceArg);
    // Each pass expects exactly one request, so those of the pass before are dropped first.
    server->clearLog();
    // Profile and app code are set before the tab opens, because viewDidLoad builds feedURL from
    // the request arguments and the load uses that address.
    platform::Device::setProfile(c.device);
    platform::UserDefaults::standard().setString("appCode", c.appCode);
    writeMessages(kThreeMessages);
    auto tab = openMessages();
    auto requests = server->requestsTo("/iphone/messages.php");
    ASSERT_EQ(requests.size(), 1u);
    // The whole query is compared, so an argument too many fails as surely as a missing or wrong
    // one.
    zvserver::NameValues expected{{"app_code", c.appCode}, {"device", c.deviceArg}, {"tab_id", "7"}};
    EXPECT_EQ(requests[0].query, expected);
    EXPECT_EQ(tab->feedURL.find(' '), std::string::npos);
  }
}

TEST_F(MessagesTab, RowsAreAsTallAsTheirTextWithinFortyAndAHundredForty) {
  double line = platform::Font::systemFont(MessageTableCell::kMessageFontSize).lineHeight();
  struct Case {
    std::optional<std::string> title;
    double height;
  };
  const Case cases[] = {
      {"Short", 40},
      {std::nullopt, 40},
      {"", 40},
      {"One\nTwo\nThree", 3 * line + 20},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10", 140},
      // Wrapped far past the tallest row, in words and in Thai phrases: as
      // tall as that row, with no line of it short.
      {[] {
         std::string title;
         for (int n = 0; n < 30; ++n) title += "Harbour tours leave every hour from the east pier ";
         return title + "today";
       }(),
       140},
      {[] {
         // Thai is written without spaces between words, so line breaks inside a phrase cannot be
         // found by looking for spaces.
         std::string title;
         for (int n = 0; n < 12; ++n) title += "ภาษาไทยไม่มีช่องว่างระหว่างคำ ";
         return title + "ครับ";
       }(),
       140},
      {"A long message that wraps at word boundaries over the width of the row and so takes more than one line "
       "of the table's fourteen point text",
       std::min(140.0, platform::measureText("A long message that wraps at word boundaries over the width of the row "
                                             "and so takes more than one line of the table's fourteen point text",
                                             platform::Font::systemFont(14), 310)
                               .height +
                           20)},
  };
  Value reply = Value::array();
  // Each case is checked twice: directly here, and below as a table row. One message is added for
  // each case, in order, so row i stands for case i; a case without a title becomes an object with
  // no "title" key.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.value_or("(none)"));
    EXPECT_DOUBLE_EQ(MessagesViewController::rowHeightForTitle(c.title), c.height);
    reply.push_back(c.title ? Value{{"title", *c.title}} : Value::object());
  }
  writeMessages(reply);
  auto tab = openMessages();
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    EXPECT_DOUBLE_EQ(tab->masterTableView->rectForRowAtIndexPath({0, i}).height(), cases[i].height) << i;

  // Every line of a row that fits shows in its message label.
  auto cell = cellAt(tab, 3);
  ASSERT_TRUE(cell);
  // Row 3 is the three-line title. Layout is forced first, so the label's frame read next is the
  // one for this row's height.
  cell->layoutIfNeeded();
  EXPECT_GE(cell->lblMessage->frame().height(), 3 * line);
}

TEST_F(MessagesTab, AFeedBackgroundMakesTheRowsTranslucentAndLiesBehindTheTable) {
  writeMessages(withBackground(kThreeMessages));
  auto tab = openMessages();
  auto& screen = *tab;
  ASSERT_TRUE(screen.backgroundImageView);
  EXPECT_EQ(screen.backgroundImageView->tag, MessagesViewController::kBackgroundTag);
  EXPECT_EQ(screen.backgroundImageView->frame(), screen.view()->bounds());

  // Only the background view is half transparent. The content view and the cell itself must be
  // clear, or they would hide the picture behind the table.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto cell = cellAt(tab, i);
    ASSERT_TRUE(cell && cell->backgroundView());
    EXPECT_EQ(cell->backgroundView()->alpha, 0.5);
    EXPECT_EQ(cell->backgroundView()->backgroundColor, i % 2 == 0 ? kOdd : kEven);
    EXPECT_EQ(cell->contentView()->backgroundColor, platform::Color::clear());
    EXPECT_EQ(cell->backgroundColor, platform::Color::clear());
  }

  // Opening the tab waits for the feed, not for the picture, which has a load of its own. The
  // table then takes the loader's own image view, not a second one.
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));
  EXPECT_EQ(screen.masterTableView->backgroundView(), screen.backgroundImageView->myImageView);
  ASSERT_TRUE(screen.masterTableView->backgroundView() &&
              std::dynamic_pointer_cast<platform::ImageView>(screen.masterTableView->backgroundView())->image);
  EXPECT_EQ(screen.masterTableView->backgroundColor, platform::Color::clear());
  EXPECT_TRUE(screen.backgroundImageView->delegate.expired()) << "the screen stops listening once shown";
  EXPECT_GOLDEN(tree(), "messages-feed-background");
}

TEST_F(MessagesTab, OnlyTheFirstMessageNamesTheBackground) {
  Value reply = kThreeMessages;
  // An empty name on the first message means no background, and the second message's picture must
  // not step in for it; the request count at the end shows it was not even fetched.
  reply[0]["background"] = "";
  reply[1]["background"] = urlOf("bg.png");
  writeMessages(reply);
  auto tab = openMessages();
  EXPECT_FALSE(tab->backgroundImageView);
  EXPECT_EQ(cellAt(tab, 0)->backgroundView(), nullptr);
  EXPECT_EQ(cellAt(tab, 1)->backgroundView(), nullptr);
  EXPECT_EQ(requestsFor("bg.png"), 0u);
}

TEST_F(MessagesTab, AnEmptyReplyShowsTheMessageRowAndLoadsNoBackground) {
  // An empty array is a load that succeeded with nothing to show, so its text differs from that of
  // a failed load.
  writeMessages(Value::array());
  auto tab = openMessages();
  EXPECT_EQ(messageRow(tab), "Error: No data in feed\nTap here to retry");
  EXPECT_FALSE(tab->backgroundImageView);
  EXPECT_EQ(requestsFor("bg.png"), 0u);
}

TEST_F(MessagesTab, AFailedLoadShowsTheRetryRowAndATapLoadsAgain) {
  writeMessages(withBackground(kThreeMessages));
  // The feed is written in full and only the fault stands in the way, so clearing it is enough for
  // the retry to succeed.
  server->setFault("/iphone/messages.php", zvserver::Fault::httpStatus(500));
  auto tab = openMessages();
  EXPECT_EQ(messageRow(tab), "The content could not be loaded.\nTap here to retry");
  EXPECT_TRUE(tab->tableIsEmpty);
  EXPECT_FALSE(tab->backgroundImageView);
  platform::Driver driver(window);
  EXPECT_GOLDEN(driver.tree(), "messages-failed");

  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  // Waits for rows as well as for the end of the download, so the cells read below come from the
  // second reply. The two requests are the failed one and the retry.
  ASSERT_TRUE(runUntil([&] { return !tab->tableIsEmpty && !tab->activeDownload; }));
  EXPECT_EQ(feedRequests(), 2u);
  ASSERT_TRUE(cellAt(tab, 0));
  EXPECT_EQ(cellAt(tab, 0)->lblMessage->text, "We open at seven every morning.");
  EXPECT_TRUE(tab->backgroundImageView);
}

TEST_F(MessagesTab, PullingToRefreshLoadsTheFeedAgainAndClosesWithTheFirstNewRow) {
  writeMessages(kThreeMessages);
  auto tab = openMessages();
  auto& screen = *tab;
  ASSERT_TRUE(screen.refreshHeaderView);
  // Replaced before the pull, so the reload can be told from the first load: one row instead of
  // five, another text and now a background.
  writeMessages(withBackground(Value::parse(R"([{"title": "Fresh news", "date": "2012-04-01 08:00:00"}])")));

  screen.masterTableView->userDrag(0, -100);
  EXPECT_TRUE(screen.refreshingDownloadData);
  EXPECT_EQ(screen.refreshHeaderView->state(), PullToRefreshHeaderView::State::Loading);
  // The flag falls when populateCell fills the first new row and calls doneLoadingTableViewData,
  // which also closes the header and brings the top inset back to 0.
  ASSERT_TRUE(runUntil([&] { return !screen.refreshingDownloadData; }));
  EXPECT_EQ(screen.refreshHeaderView->state(), PullToRefreshHeaderView::State::Normal);
  EXPECT_EQ(screen.masterTableView->contentInset.top, 0);
  // The first reply is only moments old, yet there is a second request: a pull does not settle for
  // the stored reply.
  EXPECT_EQ(feedRequests(), 2u);
  ASSERT_EQ(screen.masterTableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(cellAt(tab, 0)->lblMessage->text, "Fresh news");
  EXPECT_EQ(cellAt(tab, 0)->lblDate->text, "2012-04-01");
  EXPECT_TRUE(screen.backgroundImageView);
}

TEST_F(MessagesTab, AReplyYoungerThanThirtyDaysIsShownFromTheCache) {
  writeMessages(kThreeMessages);
  openMessages();
  // Moves the run loop's clock, in seconds, instead of waiting. At 29 days the stored reply still
  // serves.
  platform::RunLoop::main().advance(platform::Duration(29 * 86400.0));
  auto again = openMessages();
  EXPECT_EQ(feedRequests(), 1u);
  EXPECT_EQ(cellAt(again, 0)->lblMessage->text, "We open at seven every morning.");
  // Now 31 days after the only request. Opening from the cache on day 29 must not renew the
  // reply's age, or it would be 2 days old here and no second request would follow.
  platform::RunLoop::main().advance(platform::Duration(2 * 86400.0));
  openMessages();
  EXPECT_EQ(feedRequests(), 2u);
}

TEST_F(MessagesTab, ABackgroundArrivingAfterTheViewUnloadedChangesNothing) {
  writeMessages(withBackground(kThreeMessages));
  // Shown with its rows, the background held on its way until the view has gone.
  zvtest::ReplyGate background;
  // Holds the picture's reply until the gate opens, so the view can be let go at a known point
  // while the load is still under way.
  server->setHandler("/pics/bg.png", [&background](const zvserver::RecordedRequest&) {
    background.waitUntilOpen();
    return std::optional<zvserver::Reply>();
  });
  auto tab = show<MessagesViewController>(tabDescriptor("MessagesViewController", "News", kMessagesTab));
  ASSERT_TRUE(runUntil([&] { return !tab->activeDownload; }));
  auto& screen = *tab;
  // The loader is watched through a weak pointer, so the test does not keep it alive. The table is
  // held strongly, so it can still be examined once the view has gone.
  std::weak_ptr<AsyncImageView> loader = screen.backgroundImageView;
  ASSERT_FALSE(loader.expired());
  auto table = screen.masterTableView;

  // Off screen, a memory warning lets the view go.
  window->setRootViewController(nullptr);
  navigation->didReceiveMemoryWarning();
  ASSERT_FALSE(screen.isViewLoaded());
  EXPECT_FALSE(screen.backgroundImageView);
  // Only now can the picture arrive. The old table must stay without it, and the loader must be
  // gone once its load has ended.
  background.open();
  settleWorkUnderWay();
  EXPECT_EQ(table->backgroundView(), nullptr);

  EXPECT_TRUE(loader.expired());

  // Shown again, the stored reply brings a loader of its own.
  window->setRootViewController(navigation);
  window->layoutIfNeeded();
  ASSERT_TRUE(screen.backgroundImageView);
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));
  // The old table is still held here, so the new one cannot have its address by chance: a
  // difference means the view was built anew.
  EXPECT_NE(screen.masterTableView, table);
}

TEST_F(MessagesTab, AScreenClosedWhileItsBackgroundLoadsIsNotCalled) {
  writeMessages(withBackground(kThreeMessages));
  // The delay keeps the picture under way while the tab is closed.
  server->setFault("/pics/bg.png", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  std::weak_ptr<MessagesViewController> gone;
  {
    // The inner scope drops the test's own reference, so after closeTab the screen can only live
    // on if something else, such as the loader, still holds it.
    auto tab = openMessages();
    gone = tab;
  }
  closeTab();
  EXPECT_TRUE(gone.expired());
  // Lets the delayed reply run its course with the screen already destroyed.
  settle();
}

TEST_F(MessagesTab, IsMadeByTheScreenFactoryWithItsTabId) {
  MessagesScreens::registerScreens();
  EXPECT_TRUE(TabScreenRegistry::contains("MessagesViewController"));
  EXPECT_TRUE(TabScreenRegistry::isKindOf("MessagesViewController", "PullToRefreshTableViewController"));
  auto screen = std::dynamic_pointer_cast<MessagesViewController>(TabScreenRegistry::create("MessagesViewController"));
  ASSERT_TRUE(screen);
  // The number arrives as text, as in a tab row, and must end up as the int 14. The row setter
  // given in registerClass carries it over when applyRows runs.
  Value tab{{"ViewController", "MessagesViewController"}, {"tab_id", "14"}};
  TabScreenRegistry::applyRows(*screen, {tab, 3, *root});
  EXPECT_EQ(screen->tab_id, 14);
  EXPECT_TRUE(screen->useAlternatingBackgroundColours);
  EXPECT_EQ(screen->oddRowColour, kOdd);
  EXPECT_EQ(TabScreenRegistry::tabIdOf(*screen), 14);
}

}  // namespace
}  // namespace zv
