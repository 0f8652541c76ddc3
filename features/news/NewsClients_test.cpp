#include <gtest/gtest.h>

#include "features/news/GoogleFeedParser.h"
#include "features/news/NewsRecords.h"
#include "features/news/SharedData.h"
#include "platform/foundation/Log.h"
#include "features/news/TwitterAuthInfo.h"
#include "features/news/TwitterSearchApi.h"
#include "features/news/Wrapper.h"
#include "features/news/testing/NewsTab.h"
#include "framework/content/HttpExchange.h"
#include "testing/HeldReply.h"
#include "platform/services/store/SecureStore.h"
#include "platform/services/web/MarkupFloods.h"

namespace zv {
namespace {

// A news feed item whose summary has the shape the news feed gives: a
// table whose last div holds the fonts (publisher second, text third).
std::string shapedItem(const std::string& title, const std::string& img, const std::string& publisher,
                       const std::string& text, const std::string& date) {
  // The first div is a decoy with a single font; the reader has to pick the last one. An empty img
  // leaves the picture out altogether, which makes an article without a thumbnail.
  std::string summary = "<table><tr><td>" + (img.empty() ? "" : "<img src=\"" + img + "\">") +
                        "</td><td><div><font>x</font></div><div><font>" + title + "</font><br><font size=\"-1\">" +
                        publisher + "</font><br><font size=\"-1\">" + text + "</font></div></td></tr></table>";
  std::string escaped;
  // The summary is HTML carried as text inside XML, so its markup is escaped once: "<td>" travels
  // as "&lt;td&gt;" and becomes markup again only after the feed itself has been parsed.
  for (char c : summary) escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  return "<item><title>" + title + "</title><link>http://example.org/" + title + "</link><pubDate>" + date +
         "</pubDate><description>" + escaped + "</description></item>";
}

// An empty list gives a well-formed feed without items, which counts as a success and not as a
// failure.
std::string rss(const std::vector<std::string>& items) {
  std::string out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>";
  for (const auto& item : items) out += item;
  return out + "</channel></rss>";
}

class NewsClients : public zvtest::NewsTabs {
 protected:
  // Copies the titles out, so a comparison does not depend on the shared list staying unchanged.
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const auto& a : SharedData::getInstance()->articles) out.push_back(a->title);
    return out;
  }
  // Waits for one notification more than the log held before, so the same log can serve several
  // searches in a row. Success and failure both count; the caller looks at names.back() to tell
  // them apart. The log must exist before the search starts, or its end would go unheard.
  void searchNews(const std::string& keyword, zvtest::NewsNotificationLog& log) {
    std::size_t before = log.names.size();
    SharedData::getInstance()->googleFeedParser->getGoogleNewsFeedWithKeyword(keyword);
    ASSERT_TRUE(waitForNotifications(log, before + 1));
  }
  // The same wait for the Twitter client. A failed ASSERT leaves only this helper, so the calling
  // test goes on to its own checks.
  void searchTweets(const std::string& keyword, zvtest::NewsNotificationLog& log) {
    std::size_t before = log.names.size();
    SharedData::getInstance()->tApiRequester->searchWithKeyword(keyword);
    ASSERT_TRUE(waitForNotifications(log, before + 1));
  }
};

TEST_F(NewsClients, FeedAddressesEncodeEachWordAndJoinThemWithPlus) {
  const std::string base = server->baseUrl() + "/newsfeed";
  // The empty keyword and the one of three spaces are kept apart on purpose: the first asks for
  // the front page, the second for a search with nothing in q. "fish&chips" shows that an
  // ampersand inside a word cannot start a new query parameter, and the last case that each UTF-8
  // byte is encoded by itself.
  struct Case {
    const char* keyword;
    std::string address;
  } cases[] = {
      {"", base + "/?output=rss"},
      {"   ", base + "/news/feeds?q=&output=rss&num=20"},
      {"  harbour   jazz ", base + "/news/feeds?q=harbour+jazz&output=rss&num=20"},
      {"fish&chips", base + "/news/feeds?q=fish%26chips&output=rss&num=20"},
      {"caf\xC3\xA9 cr\xC3\xA8me", base + "/news/feeds?q=caf%C3%A9+cr%C3%A8me&output=rss&num=20"},
  };
  for (const auto& c : cases) EXPECT_EQ(GoogleFeedParser::feedAddress(c.keyword), c.address) << c.keyword;

  // And what the imitation hears of the non-ASCII one.
  writeFixture("feed/news/feeds.xml", rss({}));
  // Comparing address texts does not show how a server decodes them, so the last keyword is also
  // sent for real and read back from the recorded request.
  zvtest::NewsNotificationLog log;
  searchNews("caf\xC3\xA9 cr\xC3\xA8me", log);
  auto heard = server->requestsTo("/newsfeed/news/feeds");
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].queryValue("q"), "caf\xC3\xA9 cr\xC3\xA8me") << "the joining plus reads as a space";
}

TEST_F(NewsClients, FeedItemsBecomeArticlesInFeedOrder) {
  writeFixture("feed/news/feeds@q=jazz.xml",
               rss({shapedItem("Quay concert", "//pics.example/quay.jpg", "Harbour Gazette", "Saxophones at dusk.",
                               "Tue, 15 Dec 2026 08:30:00 +0000"),
                    shapedItem("Tide table", "https://pics.example/tide.png", "Port Echo", "High water at six.",
                               "Mon, 14 Dec 2026 18:00:00 +0000"),
                    // Not the news feed's shape: plain text, no publisher, no picture.
                    "<item><title>Plain &amp; simple</title><link>http://example.org/plain</link>"
                    "<description>&lt;p&gt;Just &lt;b&gt;words&lt;/b&gt; &amp;amp; more&lt;/p&gt;&lt;img "
                    "src=\"//pics.example/x.png\"&gt;</description></item>"}));
  zvtest::NewsNotificationLog log;
  searchNews("jazz", log);
  EXPECT_EQ(log.names, std::vector<std::string>{kNotificationGoogleNewsGot});
  auto& articles = SharedData::getInstance()->articles;
  ASSERT_EQ(articles.size(), 3u);
  EXPECT_EQ(articles[0]->title, "Quay concert");
  EXPECT_EQ(articles[0]->publisher, "Harbour Gazette");
  EXPECT_EQ(articles[0]->summary, "Saxophones at dusk.");
  EXPECT_EQ(articles[0]->thumbnailUrl, "http://pics.example/quay.jpg") << "a scheme-less address gets one";
  EXPECT_EQ(articles[0]->url, "http://example.org/Quay concert");
  EXPECT_EQ(articles[0]->thumbnailPublisher, "");
  EXPECT_EQ(articles[0]->localid, 0);
  EXPECT_EQ(articles[1]->thumbnailUrl, "https://pics.example/tide.png") << "an absolute address stays";
  EXPECT_EQ(articles[2]->title, "Plain & simple");
  // The text was escaped twice for the ampersand: "&amp;amp;" is "&amp;" after the XML and "&"
  // after the HTML. The tags around "words" are gone by then as well.
  EXPECT_EQ(articles[2]->summary, "Just words & more");
  EXPECT_EQ(articles[2]->publisher, "");
  EXPECT_EQ(articles[2]->thumbnailUrl, "");
  EXPECT_EQ(articles[2]->publishedDate, "") << "an item without a date";

  // The article's date is stored in the device's zone, so the expected text is computed with the
  // same two formats. A fixed string would hold only on machines in one zone.
  platform::DateFormatter local;
  local.setDateFormat("yyyy-MM-dd HH:mm:ss");
  platform::DateFormatter rfc;
  rfc.setDateFormat("EEE, dd MMM yyyy HH:mm:ss Z");
  EXPECT_EQ(articles[0]->publishedDate, local.stringFromDate(*rfc.dateFromString("Tue, 15 Dec 2026 08:30:00 +0000")));
}

// The order of the searches matters: "jazz" fills the list, three different failures must leave it
// as it is, and "empty" comes last because its success clears what the others rely on.
TEST_F(NewsClients, AnEmptyFeedEmptiesTheListAndAFailureKeepsIt) {
  writeFixture("feed/news/feeds@q=jazz.xml",
               rss({shapedItem("Quay concert", "", "Gazette", "Text.", "Tue, 15 Dec 2026 08:30:00 +0000")}));
  writeFixture("feed/news/feeds@q=empty.xml", rss({}));
  // Cut off inside the first title, so no item is complete and the whole feed counts as
  // unreadable. A fault after a finished item is another case: it shows the items before it and an
  // alert.
  writeFixture("feed/news/feeds@q=broken.xml", "<rss><channel><item><title>cut");
  zvtest::NewsNotificationLog log;
  searchNews("jazz", log);
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"});

  searchNews("broken", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed);
  EXPECT_TRUE(alertTitles().empty()) << "the screen says a failure, once";
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"}) << "an unreadable feed keeps the earlier articles";

  // Past the 4 MB cap: said so, and the earlier articles stay.
  std::vector<std::string> many(11000, shapedItem("Long night", "", "Gazette", std::string(300, 'x'), ""));
  // Each item takes more than 400 bytes once its summary is escaped, so 11000 of them come to over
  // 4.4 million bytes, past the cap of 4194304.
  writeFixture("feed/news/feeds@q=huge.xml", rss(many));
  searchNews("huge", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"});

  // The keyword is the one that worked before and its fixture is still in place, so only the
  // status can make this search fail.
  server->setFault("/newsfeed/news/feeds", zvserver::Fault::httpStatus(503));
  searchNews("jazz", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed);
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"}) << "an error status too";
  // The fault covers the path for all keywords; left in place, it would fail the search for
  // "empty" too.
  server->clearFaults();

  searchNews("empty", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsGot);
  EXPECT_TRUE(titles().empty());
}

TEST_F(NewsClients, FeedsAndSummariesFloodedWithAttributesOrNamespacesAreRefused) {
  namespace floods = platform::floods;
  writeFixture("feed/news/feeds@q=jazz.xml", rss({shapedItem("Quay concert", "", "Gazette", "Text.", "")}));
  // One feed overloads an element with attributes, the other its root with namespace declarations.
  // Both must fail as a whole, unlike the flooded summary further down, which costs only its own
  // article's text.
  writeFixture("feed/news/feeds@q=attributes.xml", floods::feed(floods::attributes(50000)));
  writeFixture("feed/news/feeds@q=namespaces.xml",
               "<rss" + floods::namespaces(150000) + "><channel><item><title>t</title></item></channel></rss>");
  zvtest::NewsNotificationLog log;
  searchNews("jazz", log);
  for (const char* flood : {"attributes", "namespaces"}) {
    searchNews(flood, log);
    EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed) << flood;
    EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"}) << flood << ": the earlier articles stay";
  }
  EXPECT_TRUE(alertTitles().empty()) << "the screen says a failure, once";

  // A summary is HTML of its own: flooded, the article keeps its title and shows no summary.
  std::string flooded = "&lt;p" + floods::attributes(50000) + "&gt;Saxophones&lt;/p&gt;";
  // The second item is an ordinary one: it shows that a summary given up on does not stop the
  // articles after it from being read.
  writeFixture("feed/news/feeds@q=summary.xml",
               rss({"<item><title>Quay concert</title><description>" + flooded + "</description></item>",
                    shapedItem("Tide table", "", "Port Echo", "High water at six.", "")}));
  searchNews("summary", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsGot);
  auto& articles = SharedData::getInstance()->articles;
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[0]->title, "Quay concert");
  EXPECT_EQ(articles[0]->summary, "");
  EXPECT_EQ(articles[1]->summary, "High water at six.");
}

TEST_F(NewsClients, AFeedDeclaringAnEntityIsRefusedAndLongTextsAreCut) {
  writeFixture("feed/news/feeds@q=jazz.xml", rss({shapedItem("Quay concert", "", "Gazette", "Text.", "")}));
  // 2000 references to a 2000-byte entity would expand to 4000000 bytes, while the feed as sent is
  // only some 12 kB. The size cap on the reply therefore cannot be what refuses it; the entity
  // declaration has to be.
  std::string refs;
  for (int i = 0; i < 2000; ++i) refs += "&big;";
  writeFixture("feed/news/feeds@q=blowup.xml",
               "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY big \"" + std::string(2000, 'B') +
                   "\">]><rss version=\"2.0\"><channel><item><title>" + refs + "</title></item></channel></rss>");
  zvtest::NewsNotificationLog log;
  searchNews("jazz", log);
  searchNews("blowup", log);
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"}) << "the earlier articles stay";

  // Without entities a title is as long as the feed holds: the article keeps its first kilobyte.
  std::string longTitle = "\xC3\xA9" + std::string(3 * 1024 * 1024, 't');
  // The title is 3 MB and two bytes, so the feed stays under the 4 MB cap and is accepted. Its
  // first letter takes two bytes and the rest one each, so the limit counts bytes and the cut does
  // not split a letter. The link is cut to a limit of its own.
  writeFixture("feed/news/feeds@q=long.xml", rss({"<item><title>" + longTitle + "</title><link>http://example.org/" +
                                                  std::string(10000, 'l') + "</link></item>"}));
  searchNews("long", log);
  ASSERT_EQ(titles().size(), 1u);
  EXPECT_EQ(titles()[0], longTitle.substr(0, NewsFeedReader::kMaxTitleBytes));
  EXPECT_EQ(SharedData::getInstance()->articles[0]->url.size(), NewsFeedReader::kMaxLinkBytes);
}

TEST_F(NewsClients, RealFeedsShowTheirOwnItemsAsABrowserWouldReadThem) {
  // The feeds here are irregular but readable, so each case must end in success; the flag tells
  // whether the alert has to appear beside the articles.
  struct Case {
    const char* name;
    std::string feed;
    std::vector<std::string> titles;
    bool incomplete;  // the articles shown, and "Parsing Incomplete" said
  };
  // The second title and the summary sit in the itunes namespace. Matching by local name alone
  // would let "Tides" replace the item's own title.
  const std::string itunes =
      "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"><channel>"
      "<item><title>Episode 1: Tides</title><itunes:title>Tides</itunes:title>"
      "<itunes:summary>Not this</itunes:summary><description>The tides.</description></item></channel></rss>";
  // In the ampersand case the fault lies in the second item, so "First" is kept while "Second" and
  // the well-formed "Third" after it are both lost. The Atom case must stay last, because the
  // summaries checked after the loop are those its search leaves behind.
  const Case cases[] = {
      {"a later itunes:title", itunes, {"Episode 1: Tides"}, false},
      {"an empty item inside each item",
       rss({"<item><title>One</title><item /></item>", "<item><title>Two</title><item/></item>"}),
       {"One", "Two"},
       false},
      {"Latin-1 without a declaration", "<rss version=\"2.0\"><channel><item><title>Caf\xE9 du port</title></item></channel></rss>",
       {"Caf\xC3\xA9 du port"},
       false},
      {"one bare & in a link",
       rss({"<item><title>First</title></item>", "<item><title>Second</title><link>http://x.example/?a=1&b=2</link></item>",
            "<item><title>Third</title></item>"}),
       {"First"},
       true},
      {"Atom with a binary content",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Picture</title>"
       "<content type=\"application/octet-stream\">iVBORw0KGgo=</content></entry>"
       "<entry><title>Words</title><content type=\"text\">Plain words.</content></entry></feed>",
       {"Picture", "Words"},
       false},
  };
  zvtest::NewsNotificationLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An alert from the case before would otherwise be counted as this one's.
    platform::AlertView::discardAll();
    writeFixture("feed/news/feeds@q=real.xml", c.feed);
    searchNews("real", log);
    EXPECT_EQ(log.names.back(), kNotificationGoogleNewsGot);
    EXPECT_EQ(titles(), c.titles);
    EXPECT_EQ(alertTitles(), c.incomplete ? std::vector<std::string>{"Parsing Incomplete"} : std::vector<std::string>{});
  }
  // Still the Atom feed's articles: the loop's last search was the last to replace the list.
  auto& articles = SharedData::getInstance()->articles;
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[0]->summary, "") << "base64 is not shown as text";
  EXPECT_EQ(articles[1]->summary, "Plain words.");
}

// A byte now and then never trips the idle time-out; the deadline, on the
// run loop's clock, ends each search with words.
TEST_F(NewsClients, TricklingRepliesEndAtTheirDeadlineInWords) {
  writeFixture("feed/news/feeds@q=jazz.xml", rss({shapedItem("Quay concert", "", "Gazette", "Text.", "")}));
  writeFixture("search/search@q=jazz.json", R"({"results": [{"from_user": "keep", "text": "kept"}]})");
  zvtest::NewsNotificationLog log;
  // Both lists are filled before the faults are set, and these two searches account for the first
  // two notifications in the log.
  searchNews("jazz", log);
  searchTweets("jazz", log);
  server->setFault("/newsfeed/news/feeds", zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  server->setFault("/twitter-search/search.json", zvserver::Fault::trickle(std::chrono::milliseconds(200)));

  SharedData::getInstance()->googleFeedParser->getGoogleNewsFeedWithKeyword("jazz");
  // Two, because the server has already recorded the earlier search. The clock may move only once
  // the slow request has arrived; otherwise the test would not show a reply that had begun to
  // trickle.
  ASSERT_TRUE(runUntil([&] { return server->requestsTo("/newsfeed/news/feeds").size() == 2; }));
  // Moves the run loop's clock forward by the whole deadline, so the test does not sit through it
  // in real time.
  platform::RunLoop::main().advance(HttpExchange::kDefaultDeadline);
  ASSERT_TRUE(waitForNotifications(log, 3));
  EXPECT_EQ(log.names.back(), kNotificationGoogleNewsFailed);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(titles(), std::vector<std::string>{"Quay concert"});
  platform::AlertView::discardAll();

  // The same steps for Twitter, with the deadline of Wrapper. The log then stands at four: two
  // successes and two failures.
  SharedData::getInstance()->tApiRequester->searchWithKeyword("jazz");
  ASSERT_TRUE(runUntil([&] { return server->requestsTo("/twitter-search/search.json").size() == 2; }));
  platform::RunLoop::main().advance(Wrapper::kDeadline);
  ASSERT_TRUE(waitForNotifications(log, 4));
  EXPECT_EQ(log.names.back(), kNotificationTweetsFailed);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(SharedData::getInstance()->tweets[0]->text, "kept");
}

TEST_F(NewsClients, OnlyTheNewestFeedSearchReplacesTheArticles) {
  writeFixture("feed/index.xml", rss({shapedItem("Front page", "", "G", "T.", "")}));
  writeFixture("feed/news/feeds@q=jazz.xml", rss({shapedItem("Jazz", "", "G", "T.", "")}));
  // The front page's reply is held until the search's has been heard.
  zvtest::ReplyGate frontPage;
  // The handler answers nothing itself: nullopt lets the server go on to the fixture. The prefix
  // also matches the search path, so the exact comparison is what keeps the "jazz" reply from
  // being held as well.
  server->setHandler("/newsfeed/", [&frontPage](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
    if (r.path == "/newsfeed/") frontPage.waitUntilOpen();
    return std::nullopt;
  });
  zvtest::NewsNotificationLog log;
  auto parser = SharedData::getInstance()->googleFeedParser;
  // Started back to back with no wait between, so the second search begins while the first is
  // still open. searchNews would wait for the first to end and there would be no overlap.
  parser->getGoogleNewsFeedWithKeyword("");
  parser->getGoogleNewsFeedWithKeyword("jazz");
  ASSERT_TRUE(waitForNotifications(log, 1));
  frontPage.open();
  // Opening the gate lets the old reply go, and settling gives it time to do harm. A single
  // notification and the title "Jazz" afterwards show that it was dropped and not merely late.
  settleWorkUnderWay();
  EXPECT_EQ(log.names, std::vector<std::string>{kNotificationGoogleNewsGot});
  EXPECT_EQ(titles(), std::vector<std::string>{"Jazz"});
}

TEST_F(NewsClients, TwitterSearchJoinsWordsAndEncodesPlusAndHash) {
  // joinedWords turns " #harbour  jazz+blues " into "#harbour+jazz+blues", and the request then
  // encodes every plus, typed or joining, as %2B. The feed address differs: there the joining plus
  // stays bare and reads as a space. The "?&" is the form the builder gives and is compared
  // literally.
  auto request = Wrapper::buildRequest("http://search.example/search.json", "GET",
                                       Wrapper::Parameters{{"q", TwitterSearchApi::joinedWords(" #harbour  jazz+blues ")}},
                                       std::string());
  EXPECT_EQ(request.url, "http://search.example/search.json?&q=%23harbour%2Bjazz%2Bblues");
  EXPECT_TRUE(request.body.empty());
  // A POST keeps its address and carries the parameters in the body, where a space becomes %20 and
  // not a plus.
  auto post = Wrapper::buildRequest("http://x.example/p", "POST", Wrapper::Parameters{{"a b", "1&2"}}, std::nullopt);
  EXPECT_EQ(post.url, "http://x.example/p");
  EXPECT_EQ(post.body, "a%20b=1%262");

  // The fixture names no q, so it answers both searches; only what the server heard matters here.
  writeFixture("search/search.json", R"({"results": []})");
  zvtest::NewsNotificationLog log;
  searchTweets("#harbour jazz", log);
  searchTweets("   ", log);
  auto heard = server->requestsTo("/twitter-search/search.json");
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].queryValue("q"), "#harbour+jazz") << "the plus travels as a plus";
  EXPECT_EQ(heard[1].queryValue("q"), "") << "spaces only send an empty q";
  EXPECT_EQ(heard[0].header("Accept"), "text/html");
  EXPECT_EQ(heard[0].header("Cache-Control"), "no-cache");
}

TEST_F(NewsClients, TweetsAreMappedFromTheResults) {
  // The second result lacks most fields and has null for its text. It must still become a tweet
  // with empty strings, not be skipped and not stop the mapping.
  writeFixture("search/search.json", R"({"results": [
      {"from_user": "quayside", "from_user_name": "Quayside Jazz", "text": "Doors at 8 #harbourjazz",
       "created_at": "Tue, 15 Dec 2026 08:30:00 +0000", "profile_image_url": "http://pics.example/q.png"},
      {"from_user": "tidy", "text": null}]})");
  zvtest::NewsNotificationLog log;
  searchTweets("#harbourjazz", log);
  EXPECT_EQ(log.names, std::vector<std::string>{kNotificationTweetsGot});
  auto& tweets = SharedData::getInstance()->tweets;
  ASSERT_EQ(tweets.size(), 2u);
  // The handle gets its "@" from the mapping; the reply holds the bare name. The date stays as
  // Twitter wrote it, unlike an article's, which is stored in another format.
  EXPECT_EQ(tweets[0]->userID, "@quayside");
  EXPECT_EQ(tweets[0]->userName, "Quayside Jazz");
  EXPECT_EQ(tweets[0]->text, "Doors at 8 #harbourjazz");
  EXPECT_EQ(tweets[0]->postDate, "Tue, 15 Dec 2026 08:30:00 +0000");
  EXPECT_EQ(tweets[0]->photoUrl, "http://pics.example/q.png");
  EXPECT_EQ(tweets[0]->newstype, 0);
  EXPECT_EQ(tweets[1]->userName, "");
  EXPECT_EQ(tweets[1]->text, "");
}

TEST_F(NewsClients, UnusableTwitterRepliesPostFailureAndKeepTheTweets) {
  // "ok" is the reply that succeeds; the loop loads it before each bad one.
  writeFixture("search/search@q=ok.json", R"({"results": [{"from_user": "keep", "text": "kept"}]})");
  writeFixture("search/search@q=nulltext.txt", "null");
  // The length is given explicitly: two bytes that are not valid UTF-8 and nine characters, eleven
  // in all.
  writeFixture("search/search@q=bytes.txt", std::string("\xff\xfe not text", 11));
  writeFixture("search/search@q=noresults.json", R"({"error": "rate limited"})");
  writeFixture("search/search@q=notjson.txt", "<html>busy</html>");
  // Two keywords get a status no fixture file can express. The others return nullopt and are
  // served from the files written above.
  server->setHandler("/twitter-search", [](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
    if (r.queryValue("q") == "status") return zvserver::Reply{503, "application/json", R"({"error": "over capacity"})"};
    if (r.queryValue("q") == "statusresults")
      return zvserver::Reply{500, "application/json", R"({"results": [{"from_user": "late", "text": "late"}]})"};
    return std::nullopt;
  });
  struct Case {
    const char* keyword;
    std::vector<std::string> alerts;
    const char* notification;
    const char* firstTweet;
  } cases[] = {
      {"nulltext", {}, kNotificationTweetsFailed, "kept"},
      {"bytes", {}, kNotificationTweetsFailed, "kept"},
      {"noresults", {}, kNotificationTweetsFailed, "kept"},
      {"notjson", {}, kNotificationTweetsFailed, "kept"},
      {"status", {}, kNotificationTweetsFailed, "kept"},
      // A failure status with results is still a failure: they are not shown.
      {"statusresults", {}, kNotificationTweetsFailed, "kept"},
  };
  // Every case gets a new log and a new successful search, so "kept" comes from this round and no
  // case leans on the one before. Alerts are dismissed on both sides of the bad search, so those
  // counted are its own.
  for (const auto& c : cases) {
    zvtest::NewsNotificationLog log;
    searchTweets("ok", log);
    for (const auto& alert : platform::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    searchTweets(c.keyword, log);
    EXPECT_EQ(log.names.back(), c.notification) << c.keyword;
    EXPECT_EQ(alertTitles(), c.alerts) << c.keyword;
    // Must stop the test on an empty list, since the next line reads the first tweet.
    ASSERT_FALSE(SharedData::getInstance()->tweets.empty()) << c.keyword;
    EXPECT_EQ(SharedData::getInstance()->tweets[0]->text, c.firstTweet) << c.keyword;
    for (const auto& alert : platform::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
  }

  // A transport failure: the tab hears of it and says it; the cause is logged.
  server->setFault("/twitter-search/search.json", zvserver::Fault::droppedConnection());
  zvtest::NewsNotificationLog log;
  platform::LogCapture logged;
  searchTweets("ok", log);
  EXPECT_EQ(log.names, std::vector<std::string>{kNotificationTweetsFailed});
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_TRUE(logged.contains("News search failed"));
}

TEST_F(NewsClients, ASecondTwitterSearchCancelsTheFirst) {
  writeFixture("search/search@q=slow.json", R"({"results": [{"from_user": "slow", "text": "slow"}]})");
  writeFixture("search/search@q=fast.json", R"({"results": [{"from_user": "fast", "text": "fast"}]})");
  // The first search's reply is held until the second's has been heard.
  zvtest::ReplyGate slow;
  // The counterpart of the feed test: both searches use one path here, so the handler tells them
  // apart by q.
  server->setHandler("/twitter-search", [&slow](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
    if (r.queryValue("q") == "slow") slow.waitUntilOpen();
    return std::nullopt;
  });
  zvtest::NewsNotificationLog log;
  auto api = SharedData::getInstance()->tApiRequester;
  api->searchWithKeyword("slow");
  api->searchWithKeyword("fast");
  ASSERT_TRUE(waitForNotifications(log, 1));
  slow.open();
  settleWorkUnderWay();
  // One notification in all: the cancelled search reports neither success nor failure, even after
  // its reply has been let go.
  EXPECT_EQ(log.names.size(), 1u);
  ASSERT_EQ(SharedData::getInstance()->tweets.size(), 1u);
  EXPECT_EQ(SharedData::getInstance()->tweets[0]->text, "fast");
}

TEST_F(NewsClients, TwitterAuthorisationLeavesPlainDefaultsForTheSecureStore) {
  // With nothing stored, loading returns false and leaves the text empty; this has to run before
  // the test stores anything.
  TwitterAuthInfo nothing;
  EXPECT_FALSE(nothing.loadAuthData());
  EXPECT_EQ(nothing.authData, "");

  // Puts the text where it is not meant to stay. Resetting the shared state makes the next
  // getInstance build it anew, and that is when the text is loaded and moved.
  platform::UserDefaults::standard().setString("twitter_authdata", "oauth_token=old&oauth_token_secret=s");
  SharedData::resetForTesting();
  auto state = SharedData::getInstance();
  EXPECT_EQ(state->tAuthInfo->authData, "oauth_token=old&oauth_token_secret=s");
  EXPECT_FALSE(state->tAuthInfo->isLoggedIn);
  // Both halves of the move are checked: the plain copy is gone and the secure store holds the
  // same text. Having the text does not by itself count as being logged in.
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("twitter_authdata"));
  EXPECT_EQ(platform::SecureStore::standard().get(TwitterAuthInfo::kSecureService, "twitter_authdata"),
            "oauth_token=old&oauth_token_secret=s");

  state->tAuthInfo->authData = "oauth_token=new";
  EXPECT_TRUE(state->tAuthInfo->saveAuthData());
  // A second object shares no memory with the first, so the new text can only have come from the
  // store, where saving replaced the old one.
  TwitterAuthInfo again;
  EXPECT_TRUE(again.loadAuthData());
  EXPECT_EQ(again.authData, "oauth_token=new");
}

}  // namespace
}  // namespace zv
