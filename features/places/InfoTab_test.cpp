/*
 * Drives the Information screens through a test server and compares the view trees with stored
 * golden ones. The InfoTab fixture writes the feeds and a background picture, and the tests open a
 * tab from a descriptor, tap through it and check the requests sent, the state of the screens and
 * what they show. Decoding, delayed openings and web loads do not finish at once, so the tests
 * settle the screen, advance the time or wait for a condition before they look.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "features/places/InfoDetailViewController.h"
#include "features/places/InfoItemsViewController.h"
#include "features/places/InfoSectionViewController.h"
#include "features/places/PlacesScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/Digest.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The ids come both as strings and as a number, and both must be read: the second row's number 2
// becomes sectionID 2. The first two rows share a section heading.
const Value kSections = Value::parse(R"([
  {"id": "1", "title": "About the café", "section": "Harbour Café", "background": ""},
  {"id": 2, "title": "Food and allergies", "section": "Harbour Café"},
  {"id": "3", "title": "Getting here", "section": "Visiting"}
])");

// Both images are empty, so hasImages stays false and the title lengths decide the heights: 55 for
// the first row, 65 for the second.
const Value kFood = Value::parse(R"([
  {"id": "201", "title": "Allergen guide", "image": ""},
  {"id": "202", "title": "Where our fish and coffee come from, boat by boat and farm by farm", "image": ""}
])");

class InfoTab : public zvtest::FeatureTabs {
 protected:
  InfoTab() : FeatureTabs("placestest", PlacesScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The part after @ names the arguments that tell one answer from another, so sections 1 and 2
    // of tab 60 get different items.
    writeFeed("info_sections@tab_id=60", kSections);
    writeFeed("info_items@id=2&tab_id=60", kFood);
    writeFeed("info_item_detail@id=201",
              Value::parse(R"([{"description": "<h2>Allergens</h2><p>Ask us for the <a href=\"/pages/folder.html\">folder</a>.</p>"}])"));
    addPicture("background.png", zvtest::solidPng(32, 48, {40, 120, 200, 255}));
    // One row with a picture and one without, to show that the first affects the height of the
    // second.
    Value withPicture = Value::array();
    std::string picture = platform::base64Encode(zvtest::solidPng(60, 40, {200, 90, 40, 255}));
    withPicture.push_back(Value{{"id", "101"}, {"title", "Our story"}, {"image", picture}, {"section", "About us"}});
    withPicture.push_back(Value{{"id", "102"}, {"title", "The people behind the counter"}, {"image", ""},
                                {"section", "About us"}});
    writeFeed("info_items@id=1&tab_id=60", withPicture);
  }
  // With the default zeros nothing is pending, and the list waits for a tap.
  static Value sectionsTab(int catId = 0, int itemId = 0) {
    return Value{{"NavigationController", "YES"}, {"ViewController", "InfoSectionViewController"}, {"TabLabel", "Information"}, {"tab_id", "60"},
                 {"cat_id", std::to_string(catId)}, {"item_id", std::to_string(itemId)}};
  }
};

// Follows the plain path by taps, from sections to items to page, checking at each of the two
// steps that exactly one request went out and with which arguments.
TEST_F(InfoTab, SectionsOpenTheirItemsAndAnItemItsPage) {
  auto tab = open(sectionsTab());
  EXPECT_GOLDEN(tree(), "info-sections");

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Food and allergies"));
  auto items = topAs<InfoItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  EXPECT_EQ(items->title(), "Food and allergies");
  EXPECT_EQ(items->sectionID, 2);
  auto requests = server->requestsTo("/iphone/info_items.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"id", "2"},
                                                    {"tab_id", "60"}}));
  // No pictures: one line 55 high, a long title two lines 65 high; no feed
  // background on either list, so the built-in picture lies behind.
  EXPECT_GOLDEN(tree(), "info-items-text");

  ASSERT_TRUE(driver.tap("Allergen guide"));
  auto detail = topAs<InfoDetailViewController>();
  ASSERT_TRUE(detail);
  settleScreen(detail);
  // The web view loads on its own, so its text is read only once it reports that it is done.
  ASSERT_TRUE(runUntil([&] { return !detail->webview->isLoading(); }));
  EXPECT_EQ(detail->itemID, 201);
  auto pages = server->requestsTo("/iphone/info_item_detail.php");
  ASSERT_EQ(pages.size(), 1u);
  // The page's request carries no tab_id, unlike the items request before it.
  EXPECT_EQ(pages[0].query, (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"id", "201"}}));
  EXPECT_EQ(detail->webview->pageText(), "Allergens\nAsk us for the folder.");
  EXPECT_GOLDEN(tree(), "info-page");
}

// Covers both reloads in the items list: the one posted when a picture is first seen and the one
// after decoding.
TEST_F(InfoTab, OneRowWithAPictureMakesEveryRowTall) {
  auto tab = open(sectionsTab());
  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("About the café"));
  auto items = topAs<InfoItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  // The row picture is decoded away from the main thread.
  platform::Driver shown(window);
  // hasImages is set when the row is first filled, but the thumbnail comes later, so both are
  // awaited. The layout inside the loop lets the table fill its cells again after a reload.
  ASSERT_TRUE(runUntil([&] {
    window->layoutIfNeeded();
    auto cells = shown.findAllOfClass("StandardTableCell");
    return items->hasImages && std::any_of(cells.begin(), cells.end(), [](const auto& cell) {
             return std::dynamic_pointer_cast<StandardTableCell>(cell)->thumbnail_image->image != nullptr;
           });
  }));
  auto& table = *items->masterTableView;
  EXPECT_EQ(items->heightForRowAtIndexPath(table, {0, 0}), 74);
  EXPECT_EQ(items->heightForRowAtIndexPath(table, {0, 1}), 74) << "a row without a picture too";
  EXPECT_GOLDEN(tree(), "info-items-pictures");
}

// The feed is written without an id, so the items appear only if section 0 leaves it out of the
// request.
TEST_F(InfoTab, AnItemsTabOfSectionZeroAsksForEveryItemOfTheTab) {
  writeFeed("info_items@tab_id=61", kFood);
  auto tab = open(Value{{"NavigationController", "YES"}, {"ViewController", "InfoItemsViewController"}, {"TabLabel", "Help"}, {"tab_id", "61"},
                        {"section_id", "0"}});
  auto requests = server->requestsTo("/iphone/info_items.php");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].query, (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"tab_id", "61"}}));
  platform::Driver driver(window);
  EXPECT_TRUE(driver.findText("Allergen guide"));
  EXPECT_GOLDEN(tree(), "info-items-whole-tab");
}

// Follows two pending ids in a chain: 2 opens its section, and 202, handed on to that items list,
// opens its page.
TEST_F(InfoTab, CatIdAndItemIdOpenTheirScreensByThemselvesOnce) {
  auto tab = open(sectionsTab(2, 202));
  auto sections = std::dynamic_pointer_cast<InfoSectionViewController>(tab);
  ASSERT_TRUE(sections);
  // Already 0 although nothing has opened yet: the id is spent when the opening is scheduled.
  EXPECT_EQ(sections->cat_id, 0) << "used when its row was filled";
  // The opening is due after 0.5 seconds. At 0.4 the sections are still on top, and the further
  // 0.1 brings the items list.
  advance(0.4);
  EXPECT_EQ(top(), tab) << "not before half a second";
  advance(0.1);
  auto items = topAs<InfoItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  EXPECT_EQ(items->item_id, 0);
  // The items list has scheduled its own opening, with the same half second to wait.
  advance(0.5);
  auto detail = topAs<InfoDetailViewController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->itemID, 202);
  EXPECT_EQ(sections->item_id, 202) << "the sections list keeps it for every items list it opens";

  platform::Driver driver(window);
  ASSERT_TRUE(driver.goBack().ok);
  // Well past the half second, so an opening scheduled a second time would have shown by now.
  advance(1);
  EXPECT_EQ(top(), items) << "the items list opens nothing again";
  EXPECT_GOLDEN(tree(), "info-items-opened-by-ids");
}

// No section has id 99, so populateCell never matches it and does not clear it. The two seconds
// are four times the usual delay.
TEST_F(InfoTab, AnIdNoRowCarriesOpensNothingAndStaysPending) {
  auto tab = open(sectionsTab(99));
  advance(2);
  EXPECT_EQ(top(), tab);
  EXPECT_EQ(std::dynamic_pointer_cast<InfoSectionViewController>(tab)->cat_id, 99);
  EXPECT_GOLDEN(tree(), "info-sections-id-pending");
}

// Gives the first section a background address and checks that the items list shows the picture
// already loaded by the sections list.
TEST_F(InfoTab, ASectionsBackgroundIsHandedToItsItems) {
  // A copy, since kSections is constant and shared by the tests.
  Value sections = kSections;
  sections[0]["background"] = urlOf("background.png");
  writeFeed("info_sections@tab_id=60", sections);
  auto tab = open(sectionsTab());
  auto list = std::dynamic_pointer_cast<InfoSectionViewController>(tab);
  // The background is fetched separately from the rows, so its arrival is awaited.
  ASSERT_TRUE(runUntil([&] { return list->masterTableView->backgroundView() != nullptr; }));
  auto picture = list->backgroundImageView->myImageView->image;
  ASSERT_TRUE(picture);

  platform::Driver driver(window);
  ASSERT_TRUE(driver.tap("Food and allergies"));
  auto items = topAs<InfoItemsViewController>();
  ASSERT_TRUE(items);
  settleScreen(items);
  // The very same image object, not an equal one; together with the single request counted below,
  // this shows that nothing was loaded twice.
  EXPECT_EQ(items->backgroundImage, picture);
  auto shown = std::dynamic_pointer_cast<platform::ImageView>(items->masterTableView->backgroundView());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->image, picture);
  EXPECT_EQ(requestsFor("background.png"), 1u);
  EXPECT_GOLDEN(tree(), "info-items-section-background");
}

// Checks the detaching in viewWillDisappear and the fresh rendering in viewWillAppear, using the
// item's page as the tab's own screen.
TEST_F(InfoTab, ThePageShowsAgainInTheKeptWebViewWhenTheScreenReappears) {
  auto tab = open(Value{{"NavigationController", "YES"}, {"ViewController", "InfoDetailViewController"}, {"TabLabel", "Allergens"}, {"tab_id", "60"},
                        {"item_id", "201"}});
  auto detail = std::dynamic_pointer_cast<InfoDetailViewController>(tab);
  ASSERT_TRUE(detail);
  // Before the feed has answered, the web view is idle too, so the text must also be there.
  ASSERT_TRUE(runUntil([&] { return !detail->webview->isLoading() && !detail->webview->pageText().empty(); }));
  auto web = detail->webview;

  // Another screen goes over it, and goes again.
  navigation->pushViewController(std::make_shared<platform::ViewController>(), false);
  EXPECT_EQ(detail->webview, web) << "kept while away";
  // Dropped by viewWillDisappear, so loads in the covered web view are not counted.
  EXPECT_FALSE(web->delegate());
  platform::Driver driver(window);
  ASSERT_TRUE(driver.goBack().ok);
  // Compared as a delegate pointer, because the delegate is a second base class and its address
  // can differ from that of the whole object.
  EXPECT_EQ(web->delegate().get(), static_cast<platform::WebViewDelegate*>(detail.get()));
  ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
  EXPECT_EQ(web->pageText(), "Allergens\nAsk us for the folder.");
  EXPECT_GOLDEN(tree(), "info-page-again");
}

// Goes two links deep and back again. counter runs from -1 to 0 on the item's page, to 1 and 2 on
// the links, down to 1 on the first step back, and through -1 to 0 when the item is rendered
// afresh.
TEST_F(InfoTab, ALinkFollowedOffersBackAndBackAtTheStartShowsTheItemAgain) {
  // The link to the shelf is relative and resolves against the folder page's address. The item's
  // HTML is loaded as a string with no address given, so its link to the folder is written in
  // full.
  addPicture("folder.html", platform::Data("<p>The allergen folder. <a href=\"shelf.html\">Shelf</a></p>"));
  addPicture("shelf.html", platform::Data("<p>The shelf.</p>"));
  writeFeed("info_item_detail@id=201",
            Value::array({Value{{"description", "<p>Allergens: see the <a href=\"" + urlOf("folder.html") +
                                                    "\">folder</a>.</p>"}}}));
  auto tab = open(Value{{"NavigationController", "YES"}, {"ViewController", "InfoDetailViewController"}, {"TabLabel", "Allergens"}, {"tab_id", "60"},
                        {"item_id", "201"}});
  auto detail = std::dynamic_pointer_cast<InfoDetailViewController>(tab);
  ASSERT_TRUE(detail);
  auto& web = *detail->webview;
  // Waits for the text as well as for the end of loading, since just after a tap or press the old
  // page may still be there.
  auto shows = [&](const std::string& text) {
    return runUntil([&] { return !web.isLoading() && web.pageText() == text; });
  };
  ASSERT_TRUE(shows("Allergens: see the folder."));
  EXPECT_EQ(detail->counter, 0);
  EXPECT_FALSE(detail->navigationItem()->rightBarButtonItem) << "nowhere to go back to";
  ASSERT_TRUE(web.tapLink("folder"));
  ASSERT_TRUE(shows("The allergen folder. Shelf"));
  ASSERT_TRUE(web.tapLink("Shelf"));
  ASSERT_TRUE(shows("The shelf."));
  // Two pages beyond the item's own, so the first press must step back in the web view and only
  // the second loads the item again.
  EXPECT_EQ(detail->counter, 2);
  auto back = detail->navigationItem()->rightBarButtonItem;
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "Back");

  back->press();
  ASSERT_TRUE(shows("The allergen folder. Shelf"));
  // The folder page finishes loading again here, but steppingBack_ keeps that from raising the
  // count to 2.
  EXPECT_EQ(detail->counter, 1) << "a step back is no new page";
  back->press();
  ASSERT_TRUE(shows("Allergens: see the folder."));
  EXPECT_EQ(detail->counter, 0);
  // populateFromDetail took the button away when the item's page was loaded again.
  EXPECT_FALSE(detail->navigationItem()->rightBarButtonItem);
  EXPECT_GOLDEN(tree(), "info-page-after-links");
}

}  // namespace
}  // namespace zv
