/*
 * Drives the news screen through taps and typing against a local server and checks what it shows,
 * stores and requests. The fixture writes feed, tweet and settings files, then openNews shows the
 * tab and settleTab waits until its requests and pictures have ended; assertions made before that
 * would race the replies. The settings reply decides which keyword is searched at opening, so a
 * test writes it before it opens the screen. Results live in the shared SharedData and favourites
 * in the database, which is why tests look there as well as at the table. The relative time texts
 * are tested apart, without a screen or a server.
 */
#include <gtest/gtest.h>

#include <map>

#include "features/news/NewsCell.h"
#include "features/news/NewsDetailViewController.h"
#include "features/news/NewsRecords.h"
#include "features/news/NewsViewController.h"
#include "features/news/SharedData.h"
#include "features/news/testing/NewsTab.h"
#include "framework/helpers/Commons.h"
#include "framework/settings/BuildSettings.h"
#include "framework/screens/WebViewController.h"
#include "framework/testing/PaintedImage.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Builds one RSS item whose description is HTML escaped once more, so that the XML reader hands
// the parser real tags. The font elements hold title, publisher and text in that order, and an
// empty img leaves the picture tag out, which gives a story without an icon. The link's {{base}}
// comes out as the server's own address: the favourites test expects baseUrl() +
// "/pages/story.html" when the article is opened.
std::string newsFeedItem(const std::string& title, const std::string& img, const std::string& date) {
  std::string summary = "&lt;div&gt;&lt;font&gt;" + title + "&lt;/font&gt;&lt;font&gt;Harbour Gazette&lt;/font&gt;"
                        "&lt;font&gt;About " + title + ".&lt;/font&gt;&lt;/div&gt;" +
                        (img.empty() ? "" : "&lt;img src=\"" + img + "\"&gt;");
  return "<item><title>" + title + "</title><link>{{base}}/pages/story.html</link><pubDate>" + date +
         "</pubDate><description>" + summary + "</description></item>";
}

// With an empty list this is still a well-formed feed with a channel and no items, which is how a
// search without hits is told from a broken reply.
std::string newsFeed(const std::vector<std::string>& items) {
  std::string out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>N</title>";
  for (const auto& item : items) out += item;
  return out + "</channel></rss>";
}

class NewsTab : public zvtest::NewsTabs {
 protected:
  void SetUp() override {
    // The base set-up comes first, before the pictures and fixtures that are added to it.
    NewsTabs::SetUp();
    // Stories dated against the test's clock: published an hour and two days before it.
    platform::DateFormatter rfc;
    rfc.setDateFormat("EEE, dd MMM yyyy HH:mm:ss Z");
    // A fixed zone keeps the dates written into the fixtures independent of the machine's own
    // zone.
    rfc.setTimeZone("UTC");
    auto now = platform::Date::now();
    // 3600 + 120 seconds is 62 minutes, so the story stays past the one-hour mark with two minutes
    // to spare; the older date likewise lies a minute beyond two full days.
    hourAgo = rfc.stringFromDate(now.addingSeconds(-3600 - 120));
    daysAgo = rfc.stringFromDate(now.addingSeconds(-2 * 86400 - 60));
    // The sizes matter to the icon test: 48 x 48 has to be enlarged, 60 x 80 is to stay as it is,
    // and broken.png cannot be decoded at all. The solid colours let one pixel show which picture
    // was drawn.
    addPicture("square48.png", zvtest::solidPng(48, 48, {200, 40, 40, 255}));
    addPicture("tall60x80.png", zvtest::solidPng(60, 80, {40, 120, 200, 255}));
    addPicture("stage.png", zvtest::solidPng(32, 48, {60, 20, 90, 255}));
    writeFixture("static/pics/broken.png", "these bytes are no picture");
    // The file name carries the query in its encoded form: the space of "quayside jazz" is %20
    // here, and the "#" of the hashtag is %23 in the tweet fixture below. A search whose encoding
    // changed would no longer find its file.
    writeFixture("feed/news/feeds@q=quayside%20jazz.xml",
                 newsFeed({newsFeedItem("Quay concert", urlOf("square48.png"), hourAgo),
                           newsFeedItem("Tide stage", urlOf("tall60x80.png"), daysAgo),
                           newsFeedItem("Open mic", urlOf("broken.png"), daysAgo)}));
    writeFixture("feed/news/feeds@q=harbour.xml", newsFeed({newsFeedItem("Harbour lights", "", hourAgo)}));
    // The feed's front page, which a News search with no words asks for.
    writeFixture("feed/index.xml", newsFeed({newsFeedItem("Front page story", "", hourAgo)}));
    writeFixture("search/search@q=%23quaysidejazz.json",
                 R"({"results": [{"from_user": "quaysidehall", "from_user_name": "Quayside Music Hall",
                     "text": "Doors at 7:30", "created_at": ")" + hourAgo + R"(",
                     "profile_image_url": ")" + urlOf("square48.png") + R"("}]})");
    writeFixture("search/search.json", R"({"results": []})");
    // Row colours, text colours and the app's name and store address are read from this stored
    // record, not from the tab's reply, so it must be in place before rows are built or a share
    // text is made.
    platform::UserDefaults::standard().setObject(
        "settings", Value{{"AppName", "Quayside Music Hall"}, {"AppStoreURL", "https://apps.example/venue"},
                          {"OddRowColor", "F3ECF9"}, {"EvenRowColor", "FFFFFF"}, {"UseTextColors", "YES"},
                          {"OddRowTextColor", "241133"}, {"EvenRowTextColor", "2B2B2B"}});
  }

  // The record is wrapped in a list because the screen accepts a non-empty list with an object
  // first and treats other shapes as a failed load. The 410 has to match the tab id that openNews
  // uses.
  void writeNewsSettings(const Value& record) { writeFeed("news", 410, Value::array({record})); }
  // The keys are present even when their service is switched off, so a search made despite
  // "active": "0" would show up in the server's log.
  static Value keysReply(bool google, bool twitter) {
    return Value{{"google", {{"active", google ? "1" : "0"}, {"key", "quayside jazz"}}},
                 {"twitter", {{"active", twitter ? "1" : "0"}, {"key", "#quaysidejazz"}}}};
  }
  std::shared_ptr<NewsViewController> openNews() {
    auto screen = open<NewsViewController>(tabDescriptor("NewsViewController", "Headlines", 410));
    // The screen posts its settings request to the run loop when it appears. Without this turn of
    // the loop settleTab could find nothing loading and return before the request had begun.
    if (!screen) return screen;
    // The settings request starts just after the showing.
    platform::RunLoop::main().runUntilIdle();
    settleTab(*screen);
    return screen;
  }
  // The tab's request, searches and row pictures have all ended.
  void settleTab(NewsViewController& screen) {
    // Three things are watched because they follow one another: the settings reply starts a
    // search, the search fills rows, and the rows start icon downloads. The background picture is
    // not among them, and a tap on the News segment searches without starting the indicator, so
    // tests that depend on either wait for it separately.
    EXPECT_TRUE(runUntil([&] {
      bool downloading = false;
      for (const auto& d : screen.downloaderCache) downloading = downloading || d->isDownloading();
      return !screen.newsConnection.isLoading() && !screen.activityIndicator->isAnimating() && !downloading;
    }));
    settleAll();
  }
  // The user's own search: words typed into the bar, then the return key.
  void searchFor(NewsViewController& screen, const std::string& words) {
    // Goes through the real text field, so the delegate calls for beginning, changing and
    // returning run as they do for a user. The newline at the end is the return key that starts
    // the search.
    EXPECT_TRUE(driver.tapView(screen.searchBar->textField()));
    EXPECT_TRUE(driver.clearText());
    EXPECT_TRUE(driver.type(words + "\n"));
    settleTab(screen);
  }
  // Gives null when the row's cell is not a NewsCell, for example the plain cell used when the
  // layout cannot be loaded.
  std::shared_ptr<NewsCell> cellAt(NewsViewController& screen, int row) {
    return std::dynamic_pointer_cast<NewsCell>(screen.tblView->cellForRowAtIndexPath({0, row}));
  }

  std::string hourAgo, daysAgo;
};

TEST_F(NewsTab, ShowsTheKeywordsStoriesWithSixtyPointIconsOverTheBackground) {
  // With both services active the screen, which opens on News, takes the google key and leaves the
  // hashtag for the Tweets segment.
  Value reply = keysReply(true, true);
  reply["background"] = urlOf("stage.png");
  writeNewsSettings(reply);
  auto screen = openNews();
  ASSERT_TRUE(screen);
  // The background comes through its own image loader, which settleTab does not watch, so its
  // arrival is awaited here before the picture of the screen is compared.
  ASSERT_TRUE(runUntil([&] { return screen->tblView->backgroundView() != nullptr; }));
  settleTab(*screen);
  EXPECT_GOLDEN(tree(), "news-articles");

  auto asked = server->requestsTo("/iphone/news.php");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].queryValue("app_code"), "newstest");
  EXPECT_EQ(asked[0].queryValue("tab_id"), "410");
  EXPECT_EQ(asked[0].queryValue("device"), "iphone");
  EXPECT_EQ(asked[0].queryValue("version"), "4");
  // A key that comes from the settings reply locks the bar; switching to News or Tweets by hand
  // unlocks it again, as the next test shows.
  EXPECT_FALSE(screen->searchBar->userInteractionEnabled) << "the keyword is locked in the bar";

  // The icon rule: 48 x 48 is stretched to 60 x 60, 60 x 80 kept, bytes that are no picture an empty icon.
  struct Icon {
    int row;
    platform::Size size;
  } icons[] = {{0, {60, 60}}, {1, {60, 80}}, {2, {60, 60}}};
  for (const auto& icon : icons) {
    auto cell = cellAt(*screen, icon.row);
    ASSERT_TRUE(cell && cell->thumbImageView->image) << icon.row;
    EXPECT_EQ(cell->thumbImageView->image->size(), icon.size) << icon.row;
  }
  // The broken picture still yields a 60 x 60 image, so its size alone proves nothing; a centre
  // pixel with alpha 0 shows that it is blank.
  EXPECT_EQ(cellAt(*screen, 2)->thumbImageView->image->pixelAt(30, 30).a, 0) << "nothing drawn for broken bytes";
  // 200 is the red part of square48.png, so the enlarged icon really holds that picture and not
  // just the right size.
  EXPECT_EQ(cellAt(*screen, 0)->thumbImageView->image->pixelAt(30, 30).r, 200);

  // Rows 0, 2 ... take the odd colour; over a background they are 70 % opaque.
  EXPECT_EQ(cellAt(*screen, 0)->backgroundView()->backgroundColor, Commons::colorWithHexString("F3ECF9"));
  EXPECT_EQ(cellAt(*screen, 1)->backgroundView()->backgroundColor, Commons::colorWithHexString("FFFFFF"));
  EXPECT_EQ(cellAt(*screen, 1)->backgroundView()->alpha, 0.7);
  EXPECT_EQ(cellAt(*screen, 1)->titleLabel->textColor, Commons::colorWithHexString("2B2B2B"));
}

// Walks News, Tweets, Favorites and back to News, checking at each stop which words the bar holds,
// whether it takes input and which requests went out.
TEST_F(NewsTab, TheSegmentsSwitchBetweenStoriesTweetsAndFavourites) {
  writeNewsSettings(keysReply(true, true));
  auto screen = openNews();
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->tblView->numberOfRowsInSection(0), 3);

  ASSERT_TRUE(driver.tap("Tweets"));
  settleTab(*screen);
  EXPECT_EQ(screen->newsType, NewsViewController::kTweets);
  EXPECT_EQ(screen->searchBar->text(), "#quaysidejazz");
  EXPECT_EQ(screen->searchBar->placeholder(), "#hashtag");
  EXPECT_TRUE(screen->searchBar->userInteractionEnabled);
  EXPECT_GOLDEN(tree(), "news-tweets");

  ASSERT_TRUE(driver.tap("Tweets"));
  settleTab(*screen);
  // One request is the search made by the first tap. The second tap finds newsType already at
  // kTweets and returns before searching.
  EXPECT_EQ(server->requestsTo("/twitter-search/search.json").size(), 1u) << "the current segment does nothing";

  ASSERT_TRUE(driver.tap("Favorites"));
  settleTab(*screen);
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 0);
  EXPECT_FALSE(screen->searchBar->userInteractionEnabled);
  // Entering the favourites loads them from the database, so the optional holds a value even
  // though the list has no rows.
  ASSERT_TRUE(SharedData::getInstance()->favorites.has_value());

  ASSERT_TRUE(driver.tap("News"));
  // The google key replaces the hashtag that the Tweets segment had put into the search words.
  EXPECT_EQ(screen->searchBar->text(), "quayside jazz");
  EXPECT_TRUE(screen->searchBar->userInteractionEnabled);
  // The favourites scroll the table down by the bar's height, so returning to News has to bring it
  // back to the top.
  EXPECT_EQ(screen->tblView->contentOffset().y, 0);
  // The first request came from opening the tab, the second comes from this tap. The log is polled
  // because a tap on News does not start the activity indicator, so settleTab alone could return
  // too early.
  ASSERT_TRUE(runUntil([&] { return server->requestsTo("/newsfeed/news/feeds").size() == 2u; }));
  settleTab(*screen);
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 3);
}

// With both services switched off no key is chosen, nothing is searched at opening and the bar
// stays open for the user's words.
TEST_F(NewsTab, WordsOfTheUsersOwnSearchTheCurrentMode) {
  writeNewsSettings(keysReply(false, false));
  auto screen = openNews();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 0) << "no key, no search";
  EXPECT_TRUE(server->requestsTo("/newsfeed/news/feeds").empty());

  // Hides the fixture's method of the same name in order to check the overlay between the tap and
  // the typing. It does not clear the field itself: the bar is set to empty itself when editing
  // begins.
  auto searchFor = [&](const std::string& words) {
    EXPECT_TRUE(driver.tapView(screen->searchBar->textField()));
    EXPECT_TRUE(screen->searchCancelViewController && !screen->searchCancelViewController->view()->hidden);
    EXPECT_TRUE(driver.type(words + "\n"));
    settleTab(*screen);
  };
  // Empty words mean different things by mode: News asks for the feed's front page, one request,
  // while Tweets returns before asking, none. The cases run on one screen, so their order decides
  // which segment is already current.
  struct Case {
    const char* segment;
    std::string words;
    const char* path;
    std::size_t requests;
  } cases[] = {
      {"News", "harbour", "/newsfeed/news/feeds", 1},
      {"News", "", "/newsfeed/", 1},  // the front page
      {"Tweets", "", "/twitter-search/search.json", 0},
      {"Tweets", "#quaysidejazz", "/twitter-search/search.json", 1},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(driver.tap(c.segment));
    settleTab(*screen);
    // Cleared after the segment tap, so the counts below belong to the typed search and not to the
    // switch or to the case before.
    server->clearLog();
    searchFor(c.words);
    EXPECT_EQ(server->requestsTo(c.path).size(), c.requests) << c.segment << " " << c.words;
    EXPECT_TRUE(screen->searchCancelViewController->view()->hidden);
  }
  // The last case searched the hashtag, whose fixture holds a single tweet.
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 1);

  // A tap on the overlay ends the search without searching; favourites search nothing.
  ASSERT_TRUE(driver.tapView(screen->searchBar->textField()));
  // The log is emptied while the bar is being edited, so the two checks at the end cover both the
  // cancelled search and the switch to the favourites.
  server->clearLog();
  ASSERT_TRUE(driver.tapView(screen->searchCancelViewController->view()));
  EXPECT_TRUE(screen->searchCancelViewController->view()->hidden);
  ASSERT_TRUE(driver.tap("Favorites"));
  EXPECT_FALSE(driver.tapView(screen->searchBar->textField())) << "the favourites' bar takes no words";
  settleTab(*screen);
  EXPECT_TRUE(server->requestsTo("/newsfeed/news/feeds").empty());
  EXPECT_TRUE(server->requestsTo("/twitter-search/search.json").empty());
}

// Follows one story from the list to its page, into the database twice and out of it once. It
// covers the hand-over between the detail screen, which adds favourites, and the list, which reads
// them again when its segment is chosen.
TEST_F(NewsTab, AStoryOpensIsKeptAsAFavouriteAndDeletedInTheFavourites) {
  Value reply = keysReply(true, false);
  writeNewsSettings(reply);
  auto screen = openNews();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Quay concert"));
  auto detail = topAs<NewsDetailViewController>();
  ASSERT_TRUE(detail);
  ASSERT_TRUE(runUntil([&] { return detail->view()->viewWithTag(NewsDetailViewController::kPictureTag) != nullptr; }));
  // The picture is 48 points wide and high, and 5 points on either side make 48 + 2 * 5 = 58.
  EXPECT_EQ(detail->frameImageView->frame().size, (platform::Size{58, 58})) << "the picture and a 5-point frame";
  EXPECT_GOLDEN(tree(), "news-story");

  // Adding does not look for duplicates, so the same story confirmed twice counts twice; the
  // cancelled third attempt below must leave the count at 2.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver.tap("Favorite"));
    ASSERT_TRUE(driver.pressAlertButton("Add"));
  }
  ASSERT_TRUE(driver.tap("Favorite"));
  ASSERT_TRUE(driver.pressAlertButton("Cancel"));
  ASSERT_TRUE(SharedData::getInstance()->favorites);
  EXPECT_EQ(SharedData::getInstance()->favoritesCount(), 2u) << "Add twice keeps two";

  ASSERT_TRUE(driver.tap("READ THE WHOLE ARTICLE"));
  auto page = topAs<WebViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->strURL, server->baseUrl() + "/pages/story.html");
  // Two steps back: from the web page to the story, then from the story to the list.
  ASSERT_TRUE(driver.goBack());
  ASSERT_TRUE(driver.goBack());
  settleTab(*screen);

  ASSERT_TRUE(driver.tap("Favorites"));
  settleTab(*screen);
  ASSERT_EQ(screen->tblView->numberOfRowsInSection(0), 2);
  // Both rows carry this title, and one deletion must remove one row, not the pair.
  ASSERT_TRUE(driver.deleteRow("Quay concert"));
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 1);
  // Leaving and re-entering makes the screen load the favourites from the database again. A row
  // removed just from the list in memory would reappear here.
  ASSERT_TRUE(driver.tap("News"));
  settleTab(*screen);
  ASSERT_TRUE(driver.tap("Favorites"));
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 1) << "a deleted favourite does not come back";
  EXPECT_EQ(DBModel::getAllNewsData().size(), 1u);
}

// With the hashtag alone set, the screen stays on News but fetches the tweets in advance, so one
// tweet is in the shared state before the Tweets segment is tapped.
TEST_F(NewsTab, ATweetHidesTheArticleButtonsAndSharesTheAppsTexts) {
  writeNewsSettings(keysReply(false, true));
  auto screen = openNews();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(server->requestsTo("/newsfeed/news/feeds").empty()) << "no stories asked for a hashtag";
  EXPECT_EQ(SharedData::getInstance()->tweets.size(), 1u);
  ASSERT_TRUE(driver.tap("Tweets"));
  settleTab(*screen);
  ASSERT_TRUE(driver.tap("Doors at 7:30"));
  auto detail = topAs<NewsDetailViewController>();
  ASSERT_TRUE(detail);
  // A tweet has no article behind it, so the controls that lead to one have to be hidden.
  EXPECT_TRUE(detail->linkButton->hidden);
  EXPECT_TRUE(detail->imageLinkButtonFog->hidden);
  EXPECT_TRUE(detail->fullPostButton->hidden);
  EXPECT_EQ(detail->dateLabel->text, hourAgo) << "the service's own date text";

  ASSERT_TRUE(driver.tap("Share"));
  auto sheets = platform::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // Five buttons count the cancel button too. The indices are pinned because a handler that acts
  // by index would do the wrong thing if the order changed.
  EXPECT_EQ(sheets[0]->numberOfButtons(), 5);
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(3), "Share by SMS");
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(sheets[0]->cancelButtonIndex), "Cancel");
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  platform::RunLoop::main().runUntilIdle();
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(navigation->modalViewController());
  ASSERT_TRUE(mail);
  // The name and the store address come from the stored settings record written in SetUp, so these
  // texts also check that the placeholders are filled from there.
  EXPECT_EQ(mail->message().subject, "Quayside Music Hall iPhone app");
  EXPECT_EQ(mail->message().body,
            "Hi,<br />I've been using the Quayside Music Hall iPhone app and I think you should take a look!<br />"
            "<a href=\"https://apps.example/venue\">https://apps.example/venue</a>");
  EXPECT_EQ(detail->formatTwitterUpdate(),
            "I just checked into Quayside Music Hall using their mobile app, check it out! https://apps.example/venue");
}

// A settings request that fails leaves nothing to search: the page says so
// under the search bar, and a tap asks again. One that is no list does nothing.
TEST_F(NewsTab, AFailedSettingsRequestSaysSoATapRetriesAndOneThatIsNoListSaysTheSame) {
  writeNewsSettings(keysReply(true, true));
  // The good reply is already written, so the fault alone makes the request fail, and clearing it
  // is enough for the retry to succeed.
  server->setFault("/iphone/news.php", zvserver::Fault::droppedConnection());
  auto screen = openNews();
  ASSERT_TRUE(screen);
  EXPECT_TRUE(alertTitles().empty()) << "said on the page, in the app's words";
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_GOLDEN(tree(), "news-failed");
  server->clearFaults();
  // No usable settings have arrived yet, so the tap repeats the settings request. Its reply then
  // starts the keyword search that brings the story.
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  settleTab(*screen);
  EXPECT_TRUE(driver.findText("Quay concert"));
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));

  // The google part is valid, but the record is not inside a list, so the whole reply is refused
  // and its key must not be taken over.
  writeFeed("news", 410, Value{{"google", {{"active", "1"}, {"key", "x"}}}});
  auto again = openNews();
  ASSERT_TRUE(again);
  // Three requests: the dropped one, its retry and the one made by the second screen.
  EXPECT_EQ(server->requestsTo("/iphone/news.php").size(), 3u);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(again->googleKey, "");
  EXPECT_TRUE(again->searchBar->userInteractionEnabled);
  EXPECT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"))
      << "a white page without it, as with a cut reply";
}

// A failed search, of stories or of tweets, is said once, on the page in the
// app's words (no alert over it), above an earlier search's rows, which stay
// in sight below it; a tap searches again.
TEST_F(NewsTab, AFailedSearchIsSaidOnceOnThePageAndATapSearchesAgain) {
  struct Case {
    const char* segment;
    const char* path;
    zvserver::Fault fault;
    const char* words;
    const char* shown;  // what the retry brings
  };
  const Case cases[] = {
      {"News", "/newsfeed/news/feeds", zvserver::Fault::truncatedBody(), "quayside jazz", "Quay concert"},
      {"News", "/newsfeed/news/feeds", zvserver::Fault::droppedConnection(), "quayside jazz", "Quay concert"},
      {"News", "/newsfeed/news/feeds", zvserver::Fault::httpStatus(503), "quayside jazz", "Quay concert"},
      {"Tweets", "/twitter-search/search.json", zvserver::Fault::droppedConnection(), "#quaysidejazz", "Doors at 7:30"},
      {"Tweets", "/twitter-search/search.json", zvserver::Fault::garbageBody(), "#quaysidejazz", "Doors at 7:30"},
      {"Tweets", "/twitter-search/search.json", zvserver::Fault::httpStatus(503), "#quaysidejazz", "Doors at 7:30"},
  };
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  // No keys, so the searches here are those the test types, and the bar stays unlocked for them.
  writeNewsSettings(keysReply(false, false));
  for (const auto& c : cases) {
    // The pointer difference is the case's index, which tells apart the three cases that share a
    // segment.
    SCOPED_TRACE(std::string(c.segment) + " " + std::to_string(&c - cases));
    server->clearFaults();
    auto screen = openNews();
    ASSERT_TRUE(screen);
    if (std::string(c.segment) == "Tweets") {
      ASSERT_TRUE(driver.tap("Tweets"));
      settleTab(*screen);
    }
    // A search that works comes first, to leave rows behind. The failing one repeats the same
    // words, so what is on the page afterwards can be checked against known rows.
    searchFor(*screen, c.words);
    ASSERT_TRUE(driver.findText(c.shown));
    // The same search again, failing, with the earlier rows shown.
    server->setFault(c.path, c.fault);
    searchFor(*screen, c.words);
    EXPECT_TRUE(alertTitles().empty());
    // The notice must be there and must not cover the earlier row, which remains readable while
    // the search is down.
    expectClearOf(driver.findText(notice), {c.shown});
    server->clearFaults();
    ASSERT_TRUE(driver.tap(notice));
    settleTab(*screen);
    EXPECT_TRUE(driver.findText(c.shown));
    EXPECT_FALSE(driver.findText(notice));
    platform::AlertView::discardAll();
  }
  // Six cases open six screens, with one settings request apiece. More would mean that a retry had
  // gone back to the settings although they had already arrived.
  EXPECT_EQ(server->requestsTo("/iphone/news.php").size(), std::size(cases)) << "the retries ask the search only";
}

// Tweets searched again while the search service fails: the notice stands
// under the search bar, above the tweets of the search before, each of them
// whole and in sight, on a phone and on a tablet.
TEST_F(NewsTab, AFailedReloadOfTweetsKeepsTheFirstTweetInSight) {
  // Two tweets, so the test can see that the notice covers neither the first row nor the one after
  // it.
  writeFixture("search/search@q=%23harbourlive.json",
               R"({"results": [{"from_user": "quaysidehall", "from_user_name": "Quayside Music Hall",
                   "text": "Doors at 7:30", "created_at": ")" + hourAgo + R"("},
                  {"from_user": "tidestage", "from_user_name": "Tide Stage",
                   "text": "Sound check done", "created_at": ")" + daysAgo + R"("}]})");
  writeNewsSettings(keysReply(false, true));
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    // Set before the screen opens, because the view's size is chosen from the device when it is
    // built.
    if (tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
    auto screen = openNews();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(driver.tap("Tweets"));
    settleTab(*screen);
    searchFor(*screen, "#harbourlive");
    ASSERT_TRUE(driver.findText("Doors at 7:30"));
    server->setFault("/twitter-search/search.json", zvserver::Fault::droppedConnection());
    searchFor(*screen, "#harbourlive");
    const std::string notice = "The content could not be loaded.\nTap here to retry";
    expectClearOf(driver.findText(notice), {"Doors at 7:30", "Sound check done"});
    EXPECT_GOLDEN(tree(), tablet ? "news-tweets-reload-failed-tablet" : "news-tweets-reload-failed");
    server->clearFaults();
    // Closed before the next round, so that the tablet pass does not start with the phone's screen
    // still open.
    closeTab();
  }
}

// A search answered with a failure status is a failure even when the body
// holds results: they are not shown as found.
TEST_F(NewsTab, ASearchAnsweredWithAFailureStatusShowsNoneOfItsBody) {
  struct Case {
    const char* segment;
    const char* path;
    std::string body;
    const char* words;
    const char* shown;  // what the retry brings
  };
  const Case cases[] = {
      {"News", "/newsfeed/news/feeds", newsFeed({newsFeedItem("Failed story", "", hourAgo)}), "quayside jazz",
       "Quay concert"},
      {"Tweets", "/twitter-search/search.json",
       R"({"results": [{"from_user": "x", "from_user_name": "X", "text": "Failed tweet", "created_at": ")" + hourAgo +
           R"("}]})",
       "#quaysidejazz", "Doors at 7:30"},
  };
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  writeNewsSettings(keysReply(false, false));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segment);
    auto screen = openNews();
    ASSERT_TRUE(screen);
    if (std::string(c.segment) == "Tweets") {
      ASSERT_TRUE(driver.tap("Tweets"));
      settleTab(*screen);
    }
    const std::string body = c.body;
    // The handler keeps its own copy of the body and stands in for the fixture until it is set to
    // null below; the retry then gets the normal answer.
    server->setHandler(c.path, [body](const zvserver::RecordedRequest&) {
      return std::optional<zvserver::Reply>(zvserver::Reply{500, "text/plain", body});
    });
    searchFor(*screen, c.words);
    EXPECT_TRUE(driver.findText(notice));
    EXPECT_FALSE(driver.findText(std::string("Failed ") + (std::string(c.segment) == "News" ? "story" : "tweet")));
    server->setHandler(c.path, nullptr);
    ASSERT_TRUE(driver.tap(notice));
    settleTab(*screen);
    EXPECT_TRUE(driver.findText(c.shown));
    platform::AlertView::discardAll();
  }
}

// A search that finds nothing says so: no failure, no retry.
TEST_F(NewsTab, ASearchWithNoHitsSaysThereIsNothing) {
  writeNewsSettings(keysReply(false, false));
  writeFixture("feed/news/feeds@q=nowhere.xml", newsFeed({}));
  writeFixture("search/search@q=nowhere.json", R"({"results": []})");
  auto screen = openNews();
  ASSERT_TRUE(screen);
  for (const char* segment : {"News", "Tweets"}) {
    SCOPED_TRACE(segment);
    if (std::string(segment) == "Tweets") {
      ASSERT_TRUE(driver.tap("Tweets"));
      settleTab(*screen);
    }
    // The word has its own empty fixture for the feed and for the tweets, so both parsers meet a
    // well-formed answer without entries.
    searchFor(*screen, "nowhere");
    EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(driver.findText("No results were found."));
    EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
    EXPECT_TRUE(alertTitles().empty());
  }
  EXPECT_GOLDEN(tree(), "news-tweets-none");
  // Another segment does not keep the words. The favourites, none kept,
  // say so, and their bar shows no search; the search comes back with its list.
  ASSERT_TRUE(driver.tap("Favorites"));
  settleTab(*screen);
  EXPECT_FALSE(driver.findText("No results were found."));
  EXPECT_TRUE(driver.findText("You have no favourites yet."));
  EXPECT_EQ(screen->searchBar->text(), "");
  EXPECT_GOLDEN(tree(), "news-favourites-none");
  ASSERT_TRUE(driver.tap("Tweets"));
  settleTab(*screen);
  // There is no twitter key to take its place, so the word typed earlier was kept while the
  // favourites showed a blank bar.
  EXPECT_EQ(screen->searchBar->text(), "nowhere");
  EXPECT_FALSE(driver.findText("You have no favourites yet."));
}

// The cases sit on the edges of the steps. 9 seconds is still "right now" and 10 is counted;
// larger units are cut down, not rounded, so 5400 seconds (1.5 hours) is "1 hr" and 108000 (30
// hours) is "1 day". A date in the future, here -600, also reads "right now".
TEST(NewsRelativeTime, CountsSecondsMinutesHoursAndDaysOnTheClock) {
  platform::DateFormatter local;
  local.setDateFormat("yyyy-MM-dd HH:mm:ss");
  auto ago = [&](double seconds) { return local.stringFromDate(platform::Date::now().addingSeconds(-seconds)); };
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{5, "right now"},   {9, "right now"},    {10, "10 secs ago"}, {90, "1 min ago"},  {150, "2 min ago"},
               {5400, "1 hr ago"}, {108000, "1 day ago"}, {259200, "3 days ago"}, {-600, "right now"}};
  for (const auto& c : cases) EXPECT_EQ(relativeTimeText(ago(c.seconds)), c.text) << c.seconds;

  // The same function has to read the form with weekday and zone. 7300 seconds is just over two
  // hours, which also checks the plural "hrs".
  platform::DateFormatter twitter;
  twitter.setDateFormat("EEE, dd MMM yyyy HH:mm:ss Z");
  EXPECT_EQ(relativeTimeText(twitter.stringFromDate(platform::Date::now().addingSeconds(-7300))), "2 hrs ago");
  EXPECT_EQ(relativeTimeText("sometime last week"), "") << "an unreadable date shows no time";
  EXPECT_EQ(relativeTimeText(""), "");
}

}  // namespace
// Outside the demo the news and tweet services are where the settings
// file and the environment say, and the real services when they say nothing.
TEST_F(NewsTab, TheServicesAreWhereTheSettingsSay) {
  const BuildSettings defaults = BuildSettings::compiledDefaults();
  // rfind with position 0 matches at the very start or not at all, so this is a test for the
  // prefix.
  for (const std::string* base : {&defaults.newsFeedFrontPageURL, &defaults.newsFeedSearchURL,
                                  &defaults.newsSearchApiURL, &defaults.twitterSearchURL})
    EXPECT_TRUE(base->rfind("http://", 0) == 0 || base->rfind("https://", 0) == 0) << *base;

  // The same fixtures are served under two further paths, so the log shows which address the
  // clients really used.
  server->mount("/feed-elsewhere", fixtures.path() / "feed");
  server->mount("/search-elsewhere", fixtures.path() / "search");
  const auto file = fixtures.path() / "settings.json";
  // The feed address ends in "/" on purpose: the request expected below has a single slash before
  // "news". The tweet address in the file points nowhere useful, because the environment is to
  // override it. The unnamed stream closes at the end of the statement, so the file is complete
  // before it is loaded.
  std::ofstream(file) << Value{{"news_feed_search_url", server->baseUrl() + "/feed-elsewhere/"},
                               {"twitter_search_url", "http://127.0.0.1:1/not-this-one"}}
                             .dump();
  const std::map<std::string, std::string> environment{{"ZV_SETTINGS_FILE", file.string()},
                                                       {"ZV_TWITTER_SEARCH_URL", server->baseUrl() + "/search-elsewhere"}};
  std::vector<std::string> warnings;
  BuildSettings settings = BuildSettings::load(
      [&](const char* name) -> const char* {
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      &warnings);
  EXPECT_TRUE(warnings.empty());
  // Neither the file nor the environment names the front page, so it keeps its default.
  EXPECT_EQ(settings.newsFeedFrontPageURL, defaults.newsFeedFrontPageURL);
  // Has to happen before the tab opens, since the opening already starts a search.
  NewsSettings::shared().takeFrom(settings);

  writeNewsSettings(keysReply(true, true));
  auto screen = openNews();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/feed-elsewhere/news/feeds").empty(); }));
  settleTab(*screen);
  EXPECT_EQ(screen->tblView->numberOfRowsInSection(0), 3);
  ASSERT_TRUE(driver.tap("Tweets"));
  ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/search-elsewhere/search.json").empty(); }));
  // The usual paths stayed silent, so the searches moved altogether and were not sent to both
  // places.
  EXPECT_TRUE(server->requestsTo("/newsfeed/news/feeds").empty());
  EXPECT_TRUE(server->requestsTo("/twitter-search/search.json").empty());
}

}  // namespace zv
