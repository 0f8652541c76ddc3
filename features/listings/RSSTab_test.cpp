/*
 * Runs the RSS list and its article screen against a local server that hands out a written feed,
 * painted pictures and one web page. Each test writes its reply first, opens the tab from a
 * descriptor and waits for the loading to finish before it looks at the rows. Pictures are
 * compared as shared pointers with the list's own image table, so a match means the very same
 * image object and not just equal pixels. Taps go through the driver, and the screen on top is
 * then checked.
 */
#include <gtest/gtest.h>

#include "features/listings/RSSDetailViewController.h"
#include "features/listings/RSSFeedViewController.h"
#include "features/listings/RSSTableCell.h"
#include "features/listings/ListingsScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/screens/WebViewController.h"
#include "framework/testing/PaintedImage.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// Gives each test ten article pictures, a feed icon named in the settings, and a page for the
// articles to link to.
class RSSTab : public zvtest::FeatureTabs {
 protected:
  RSSTab() : FeatureTabs("liststest", ListingsScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    addPicture("icon.png", zvtest::solidPng(16, 16, {250, 140, 0, 255}));
    // The green part tells the pictures apart: 20 for a1.png up to 200 for a10.png, which still
    // fits in a uint8_t.
    for (int i = 1; i <= 10; ++i)
      addPicture("a" + std::to_string(i) + ".png", zvtest::solidPng(20, 20, {20, static_cast<uint8_t>(20 * i), 90, 255}));
    platform::UserDefaults::standard().setObject("settings", Value{{"RSSIcon", urlOf("icon.png")}});
    platform::Value page = "<html><head><title>Harbour news</title></head><body><p>The whole article.</p></body></html>";
    // The folder must exist before the stream opens its file, since std::ofstream creates no
    // directories. Each article links to this page.
    std::filesystem::create_directories(fixtures.path() / "static" / "news");
    std::ofstream(fixtures.path() / "static" / "news" / "boats.html") << page.get<std::string>();
  }
  // An empty picture name gives an empty imageurl, which sends the row to the feed icon. The other
  // names become full server addresses, whether or not such a picture was added.
  Value article(int n, const std::string& picture) {
    return Value{{"title", "Article " + std::to_string(n)},
                 {"summary", "Summary of article " + std::to_string(n) + "."},
                 {"subtitle", "Mon, 0" + std::to_string(n % 10) + " Dec 2026 09:00:00 +0000"},
                 {"imageurl", picture.empty() ? "" : urlOf(picture)},
                 {"link", server->baseUrl() + "/news/boats.html"},
                 {"section", "Harbour news"}};
  }
  static Value descriptor() {
    return Value{{"NavigationController", "YES"}, {"ViewController", "RSSFeedViewController"}, {"TabLabel", "News"}, {"tab_id", "9"}};
  }
  // Null when the row has no cell at the moment, such as one scrolled off the screen, or when the
  // cell has no image yet.
  std::shared_ptr<platform::Image> shownPicture(const std::shared_ptr<RSSFeedViewController>& tab, int row) {
    auto cell = std::dynamic_pointer_cast<RSSTableCell>(tab->masterTableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->cellImageView->image : nullptr;
  }
};

TEST_F(RSSTab, RowsShowTheirPicturesAndTheFeedIconForNoneAndOpenTheArticle) {
  Value reply = Value::array({article(1, "a1.png"), article(2, ""), article(3, "a3.png")});
  // A null summary in the third article has to come out as empty text, in the row as well as on
  // the article screen.
  reply[2]["summary"] = nullptr;
  writeFeed("rss@tab_id=9", reply);
  auto tab = open<RSSFeedViewController>(descriptor());
  settleScreen(tab);
  auto& screen = *tab;
  EXPECT_EQ(screen.masterTableView->rectForRowAtIndexPath({0, 2}).height(), 100);
  EXPECT_EQ(shownPicture(tab, 0), screen.cachedImages[urlOf("a1.png")]);
  EXPECT_EQ(shownPicture(tab, 1), screen.cachedImages[urlOf("icon.png")]);
  // Needed beside the comparison above: indexing the image table with an unknown address yields a
  // null entry, and two nulls would compare equal.
  EXPECT_TRUE(shownPicture(tab, 1));
  // A row with no address of its own uses the icon without counting as a failed download.
  EXPECT_FALSE(screen.errorDownloadingImage);
  EXPECT_GOLDEN(tree(), "rss-list");

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Article 3"));
  auto article = topAs<RSSDetailViewController>();
  ASSERT_TRUE(article);
  EXPECT_EQ(article->lblBlogDetailText->text, "") << "a null summary";
  EXPECT_FALSE(article->backgroundImageView->image) << "a list without a background";
  EXPECT_GOLDEN(tree(), "rss-article");

  ASSERT_TRUE(driver.tap("READ THE WHOLE ARTICLE"));
  auto page = topAs<WebViewController>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->strURL, server->baseUrl() + "/news/boats.html");
  ASSERT_TRUE(runUntil([&] { return page->webview && !page->webview->isLoading() && !page->webview->pageText().empty(); }));
  EXPECT_EQ(page->webview->pageText(), "The whole article.");
  // Only the tap on the button fetches the page, and it does so once.
  EXPECT_EQ(server->requestsTo("/news/boats.html").size(), 1u);
}

TEST_F(RSSTab, OneFailedPictureTurnsEveryRowToTheFeedIcon) {
  Value reply = Value::array();
  // Article 3 names a picture that was never added, so its download fails. The other nine have
  // good pictures and must lose them all the same.
  for (int i = 1; i <= 10; ++i) reply.push_back(article(i, i == 3 ? "missing.png" : "a" + std::to_string(i) + ".png"));
  writeFeed("rss@tab_id=9", reply);
  auto tab = open<RSSFeedViewController>(descriptor());
  settleScreen(tab);
  // The failed download makes the table reload, and that reload can ask for the icon, so a second
  // round of loading may have to finish.
  settleScreen(tab);
  auto& screen = *tab;
  EXPECT_TRUE(screen.errorDownloadingImage);
  auto icon = screen.cachedImages[urlOf("icon.png")];
  ASSERT_TRUE(icon);
  for (int row = 0; row < screen.masterTableView->numberOfRowsInSection(0); ++row) {
    // Ten rows of 100 points need 1000 points, so some may have no cell to look at.
    if (!screen.masterTableView->cellForRowAtIndexPath({0, row})) continue;  // not on screen
    EXPECT_EQ(shownPicture(tab, row), icon) << row;
  }
  // Also after a reload.
  screen.masterTableView->reloadData();
  // The failure flag outlasts a reload: article 1 has a good picture and still shows the icon.
  EXPECT_EQ(shownPicture(tab, 0), icon);
}

TEST_F(RSSTab, OpensArticlesOverTheFeedBackground) {
  addPicture("bg.png", zvtest::solidPng(32, 48, {40, 120, 200, 255}));
  Value reply = Value::array({article(1, "a1.png"), article(2, "a2.png")});
  // The background travels as a key of the first article and applies to the whole list.
  reply[0]["background"] = urlOf("bg.png");
  writeFeed("rss@tab_id=9", reply);
  auto tab = open<RSSFeedViewController>(descriptor());
  auto& screen = *tab;
  // The picture loads after the rows are there, so the tint can only be checked once the table has
  // its background view.
  ASSERT_TRUE(runUntil([&] { return screen.masterTableView->backgroundView() != nullptr; }));
  auto cell = screen.masterTableView->cellForRowAtIndexPath({0, 1});
  ASSERT_TRUE(cell && cell->backgroundView());
  EXPECT_EQ(cell->backgroundView()->alpha, 0.5);
  // Row 1 is the second row, hence the even colour: the colours count rows from one.
  EXPECT_EQ(cell->backgroundView()->backgroundColor, root->evenRowColour);

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Article 2"));
  auto article = topAs<RSSDetailViewController>();
  ASSERT_TRUE(article);
  // The article reuses the image object the list already shows and loads none of its own.
  EXPECT_EQ(article->backgroundImageView->image, screen.backgroundImageView->myImageView->image);
  EXPECT_EQ(article->lblBlogTitle->text, "Article 2");
}

}  // namespace
}  // namespace zv
