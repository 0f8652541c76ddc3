/*
 * Drives the wall's manager screen against a local server with prepared replies and checks what it
 * asks for, what it holds and what it shows. The fixture fixes the device's position and writes
 * the pages for both segments; a test may then overwrite a reply or set a fault before the step
 * that triggers the request. After each such step waitForPage must run before the posts are read,
 * since loads finish on the run loop. The tests cover paging, failures, late replies, switching
 * and sizing of the three views, and signing in before the composer.
 */
#include <gtest/gtest.h>

#include "features/community/CommentVC.h"
#include "features/community/FanWallManagerViewController.h"
#include "features/community/FanwallAnnotation.h"
#include "features/community/testing/WallTabs.h"
#include "framework/location/MyCLController.h"
#include "framework/social/AMSharing.h"
#include "framework/social/TwitterSignInController.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/location/LocationSource.h"
#include "platform/ui/ActionSheet.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

constexpr int kWallManagerTab = zvtest::kWallTab;
using zvtest::wallPosts;

class WallManagerTab : public zvtest::CommunityTabs {
 protected:
  void SetUp() override {
    CommunityTabs::SetUp();
    // Near By sends this position, so it has to be set before a screen opens. The latitude reaches
    // the server with six decimals, as 50.365200, which is the form the third reply below is keyed
    // by.
    platform::LocationSource::shared().setLocation(platform::Coordinate{50.3652, -4.1421});
    // Recents has a full page with ids 1 to 20 and a short one with ids 21 to 27. Near By has ids
    // 100 to 102, so an id alone tells which segment and page a post came from.
    writeReply("comment_list", "offset=0&tab_id=404", wallPosts(1, 20).dump());
    writeReply("comment_list", "offset=20&tab_id=404", wallPosts(21, 7).dump());
    writeReply("comment_list", "latitude=50.365200&offset=0&tab_id=404", wallPosts(100, 3, "Neighbour").dump());
  }
  void TearDown() override {
    // The location finder is shared between screens and would outlast the test, so it is reset
    // before the rest is taken down.
    MyCLController::resetForTesting();
    CommunityTabs::TearDown();
  }

  std::shared_ptr<FanWallManagerViewController> openManager() {
    auto manager = show<FanWallManagerViewController>(tabDescriptor("FanWallManagerViewController", "Wall", kWallManagerTab));
    // A screen that did not open gives null, which the tests check before they use it.
    if (manager) waitForPage(*manager);
    return manager;
  }

  void waitForPage(FanWallManagerViewController& manager) {
    // Queued work runs first, so that a load started from the run loop is under way before
    // activeDownload is looked at; without this the wait could end before the load began.
    platform::RunLoop::main().runUntilIdle();
    // A failed load ends this wait as well, so the tests with server faults can use it too.
    EXPECT_TRUE(runUntil([&] { return manager.wallpostController && !manager.activeDownload; }));
    settleAll();
  }

  std::vector<zvserver::NameValues> listQueries() const {
    std::vector<zvserver::NameValues> queries;
    // The tests take the last entry as the request made by their latest step.
    for (const auto& r : server->requestsTo("/iphone/comment_list.php")) queries.push_back(r.query);
    return queries;
  }

  static std::vector<std::string> ids(const std::vector<Value>& posts) {
    std::vector<std::string> out;
    for (const auto& p : posts) out.push_back(platform::stringValue(p, "id"));
    return out;
  }
};

TEST_F(WallManagerTab, OpensOnRecentsAndSwitchesToNearByAtThePosition) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  auto queries = listQueries();
  ASSERT_FALSE(queries.empty());
  EXPECT_EQ(queries.back(), (zvserver::NameValues{{"app_code", kBusiness},
                                                  {"tab_id", "404"},
                                                  {"device", "iphone"},
                                                  {"count", "20"},
                                                  {"offset", "0"}}));
  // The manager's list and the one handed to the wall view are separate members, so both are
  // checked.
  EXPECT_EQ(manager->fanwall_List.size(), 20u);
  EXPECT_EQ(manager->wallpostController->wall_post_list.size(), 20u);
  EXPECT_GOLDEN(driver.tree(), "wall-manager-recents");

  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  EXPECT_EQ(listQueries().back(), (zvserver::NameValues{{"app_code", kBusiness},
                                                        {"tab_id", "404"},
                                                        {"device", "iphone"},
                                                        {"latitude", "50.365200"},
                                                        {"longitude", "-4.142100"},
                                                        {"count", "20"},
                                                        {"offset", "0"}}));
  // The three neighbours stand alone: changing segment replaces the twenty recent posts and does
  // not append to them.
  EXPECT_EQ(ids(manager->fanwall_List), (std::vector<std::string>{"100", "101", "102"}));
}

TEST_F(WallManagerTab, PagesAppendUntilOneComesBackShort) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  auto wall = manager->wallpostController;
  // The list's load-more row asks through the delegate.
  wall->delegate.lock()->loadMoreRecordsWithOffset(static_cast<int>(manager->fanwall_List.size()));
  waitForPage(*manager);
  ASSERT_EQ(manager->fanwall_List.size(), 27u);
  // Index 20 is the first place after the first page. Id 21 there shows that the second page was
  // appended in order, with nothing repeated or skipped.
  EXPECT_EQ(platform::stringValue(manager->fanwall_List[20], "id"), "21");
  // After a full page of 20 and a short one of 7, the 27 posts held must not call for another
  // page.
  EXPECT_FALSE(WallPostRequests::wantsAnotherPage(manager->fanwall_List.size()));

  // An empty later page and a failed one leave the posts held.
  writeReply("comment_list", "offset=27&tab_id=404", "[]");
  // The manager is called directly, because with 27 posts the list no longer asks for more.
  manager->loadMoreRecordsWithOffset(27);
  waitForPage(*manager);
  EXPECT_EQ(manager->fanwall_List.size(), 27u);
  server->setFault("/iphone/comment_list.php", zvserver::Fault::httpStatus(500));
  manager->loadMoreRecordsWithOffset(27);
  waitForPage(*manager);
  EXPECT_EQ(manager->fanwall_List.size(), 27u);
  EXPECT_EQ(wall->wall_post_list.size(), 27u) << "the list is handed over again after a failure";
  // An empty first page empties the wall.
  server->clearFaults();
  // The same empty answer means something else at offset 0: there it is the whole wall, while at
  // offset 27 it was only the end of the list.
  writeReply("comment_list", "offset=0&tab_id=404", "[]");
  manager->loadMoreRecordsWithOffset(0);
  waitForPage(*manager);
  EXPECT_TRUE(manager->fanwall_List.empty());
}

// No posts near is an answer: Near By shows an empty wall, and the failure
// notice stays for a failure.
TEST_F(WallManagerTab, NearByWithNoPostsShowsAnEmptyWallNotAFailure) {
  // This has the key of the fixture's Near By reply and takes its place, so no neighbours are
  // served in this test.
  writeReply("comment_list", "latitude=50.365200&offset=0&tab_id=404", "[]");
  auto manager = openManager();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  EXPECT_TRUE(manager->fanwall_List.empty());
  EXPECT_TRUE(manager->wallpostController->wall_post_list.empty());
  // An empty answer and a failed load both leave the list empty; only the text on the screen tells
  // them apart.
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
  EXPECT_TRUE(driver.findText("There are no posts near you yet."));
  EXPECT_GOLDEN(tree(), "wall-near-by-empty");
  // Recents, which hold posts, say nothing of them.
  ASSERT_TRUE(driver.tap("Recents"));
  waitForPage(*manager);
  EXPECT_FALSE(driver.findText("There are no posts near you yet."));
}

// A first page that can't be read leaves the wall nothing to show: it says
// the content could not be loaded under the strip, which still switches
// views, and a tap asks again.
TEST_F(WallManagerTab, AnUnreadableFirstPageSaysSoAndATapRetries) {
  // The fault is set before the screen opens, so that the very first page is hit and no earlier
  // posts are there to show.
  server->setFault("/iphone/comment_list.php", zvserver::Fault::truncatedBody());
  auto manager = openManager();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(manager->fanwall_List.empty());
  EXPECT_GOLDEN(tree(), "wall-failed");
  // Going to the map and back shows that the strip still takes taps while the notice is up.
  ASSERT_TRUE(driver.tap("Location"));
  settleAll();
  EXPECT_EQ(manager->currentTag, FanWallManagerViewController::kMapTag);
  ASSERT_TRUE(driver.tap("Comments"));
  settleAll();
  EXPECT_EQ(manager->currentTag, FanWallManagerViewController::kWallTag);
  // The fault must be gone before the tap, or the retry would fail in the same way.
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  waitForPage(*manager);
  EXPECT_EQ(manager->fanwall_List.size(), 20u);
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
}

TEST_F(WallManagerTab, ALateReplyOfTheOtherSegmentIsNeverMerged) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  // Recents answers slowly; the user switches back to Near By meanwhile.
  writeReply("comment_list", "offset=0&tab_id=404", wallPosts(500, 20, "Late").dump());
  // Recents now answers after 800 ms with ids 500 to 519, which occur nowhere else, so a single
  // merged post would show up in the final comparison.
  server->setFault("/iphone/comment_list.php", zvserver::Fault::delayed(std::chrono::milliseconds(800)));
  // The count is taken before the tap, so that any rise in it means the Recents request has
  // reached the server.
  std::size_t asked = server->requestsTo("/iphone/comment_list.php").size();
  ASSERT_TRUE(driver.tap("Recents"));
  // The request has to arrive while the delay is still set. Clearing the fault afterwards lets the
  // Near By request be answered without delay and overtake it.
  ASSERT_TRUE(runUntil([&] { return server->requestsTo("/iphone/comment_list.php").size() > asked; }));
  server->clearFaults();
  ASSERT_TRUE(driver.tap("Near By"));
  waitForPage(*manager);
  // The Recents reply has come back, had it been kept.
  settleWorkUnderWay();
  EXPECT_EQ(ids(manager->fanwall_List), (std::vector<std::string>{"100", "101", "102"}));
}

TEST_F(WallManagerTab, SwitchesViewsAndHandsEachTheList) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  ASSERT_TRUE(driver.tap("Location"));
  // The clock is moved on by the length of the slide, so the frames below are the final ones and
  // not those of a moment in between.
  platform::RunLoop::main().advance(platform::Duration(FanWallManagerViewController::kSwitchSeconds));
  EXPECT_EQ(manager->currentTag, 2);
  EXPECT_DOUBLE_EQ(manager->mapController->view()->frame().x(), 0);
  // The phone's screen is 320 wide, so the wall now lies exactly one width to the left of the map.
  EXPECT_DOUBLE_EQ(manager->wallpostController->view()->frame().x(), -320);
  std::size_t pins = 0;
  for (const auto& a : manager->mapController->mapView->annotations())
    if (std::dynamic_pointer_cast<FanwallAnnotation>(a)) ++pins;
  EXPECT_EQ(pins, 20u);
  ASSERT_TRUE(driver.tap("Gallery"));
  platform::RunLoop::main().advance(platform::Duration(FanWallManagerViewController::kSwitchSeconds));
  // Only the posts with a photo reach the grid.
  EXPECT_EQ(ids(manager->fwphotosController->list), (std::vector<std::string>{"3", "6", "9", "12", "15", "18"}));
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "wall-manager-gallery");
  // The shown view's button does nothing.
  ASSERT_TRUE(driver.tap("Gallery"));
  EXPECT_EQ(manager->currentTag, 3);
  EXPECT_DOUBLE_EQ(manager->fwphotosController->view()->frame().x(), 0);
}

TEST_F(WallManagerTab, TheViewsFillTheAreaUnderTheButtonsWhateverItsSize) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto manager = openManager();
  ASSERT_TRUE(manager);
  // The screen in each area a shell gives it: upright above a tab bar, turned.
  auto giveArea = [&](double width, double height) {
    navigation->view()->setFrame(platform::Rect(0, 20, width, height));
    // Frames follow the new size only after a layout pass, so one is forced before the size is
    // read.
    window->layoutIfNeeded();
    // The size returned is the manager's own, after the navigation has taken its share, so the
    // expected frames are computed from it and not from the shape passed in.
    return manager->view()->bounds().size;
  };
  std::vector<platform::Size> seen;
  for (platform::Size shape : {platform::Size{768, 1004}, platform::Size{768, 955}, platform::Size{1024, 699}}) {
    const platform::Size area = giveArea(shape.width, shape.height);
    seen.push_back(area);
    for (int tag = 1; tag <= 3; ++tag) {
      auto child = manager->childForTag(tag);
      // With the wall shown, the three views stand side by side below the 37 points of the
      // buttons: at a width of 768 they start at 0, 768 and 1536.
      EXPECT_EQ(child->view()->frame(), platform::Rect(area.width * (tag - 1), 37, area.width, area.height - 37))
          << area.width << " x " << area.height;
      EXPECT_EQ(child->view()->tag, tag + 3);
    }
    // The list's foot is the screen's: its last rows and Load More can be reached.
    auto table = manager->wallpostController->masterTableView;
    EXPECT_EQ(table->frame().height(), area.height - 37);
    EXPECT_EQ(table->frame().width(), area.width);
  }
  // If the areas came out equal, the loop would have checked a single layout several times; these
  // lines make sure the size really changed.
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  // Turned with the map shown, the map stays in place and the list beside it.
  ASSERT_TRUE(driver.tap("Location"));
  platform::RunLoop::main().advance(platform::Duration(FanWallManagerViewController::kSwitchSeconds));
  const platform::Size area = giveArea(768, 1004);
  const double height = area.height - 37;
  EXPECT_EQ(manager->mapController->view()->frame(), platform::Rect(0, 37, 768, height));
  // With the map shown, the row of views is moved by one width, so the wall starts at -768. A
  // layout that placed the views from their tags alone would put it back at 0.
  EXPECT_EQ(manager->wallpostController->view()->frame(), platform::Rect(-768, 37, 768, height));
}

TEST_F(WallManagerTab, APostedCommentReloadsTheFirstPage) {
  auto manager = openManager();
  ASSERT_TRUE(manager);
  // The second page is loaded first, so that the drop from 27 to 20 shows the list being replaced
  // by the new first page.
  manager->loadMoreRecordsWithOffset(20);
  waitForPage(*manager);
  ASSERT_EQ(manager->fanwall_List.size(), 27u);
  writeReply("comment_list", "offset=0&tab_id=404", wallPosts(0, 20, "Newest").dump());
  // The notification is posted without any composer, since it alone has to bring about the reload.
  platform::NotificationCenter::defaultCenter().post(kPostedCommentNotification);
  waitForPage(*manager);
  ASSERT_EQ(manager->fanwall_List.size(), 20u);
  EXPECT_EQ(platform::stringValue(manager->fanwall_List[0], "name"), "Newest 0");
}

TEST_F(WallManagerTab, TheAddButtonSignsInBeforeTheComposer) {
  zvtest::SocialStandIn standIn;
  // Through the Twitter sign-in screen: signed in, but the composer waits for another tap.
  auto manager = openManager();
  ASSERT_TRUE(driver.tap("Add"));
  EXPECT_GOLDEN(driver.tree(), "wall-manager-signin-sheet");
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  // The sign-in finishes on the run loop, so the test waits for its flag before looking at the
  // screens.
  ASSERT_TRUE(runUntil([&] { return manager->signIn->m_loggedIn; }));
  EXPECT_TRUE(std::dynamic_pointer_cast<TwitterSignInController>(shell->presented.back()));
  platform::RunLoop::main().runUntilIdle();
  // The manager is still on top, so signing in through Twitter's own screen did not open the
  // composer.
  EXPECT_EQ(navigation->topViewController(), manager);
  waitForPage(*manager);
  // Now that the manager is signed in, Add leads straight to the composer with no sheet in
  // between.
  ASSERT_TRUE(driver.tap("Add"));
  auto composer = std::dynamic_pointer_cast<CommentVC>(navigation->topViewController());
  ASSERT_TRUE(composer);
  EXPECT_EQ(composer->title(), "Comment");
  // The composer receives the kind of account as text, 2 for Twitter here and 1 for Facebook
  // further down, along with the user's id, the position and the tab.
  EXPECT_EQ(composer->userType, "2");
  EXPECT_EQ(composer->userId, zvtest::SocialStandIn::kTwitterScreenName);
  EXPECT_EQ(composer->latitude, "50.365200");
  EXPECT_EQ(composer->tab_id, kWallManagerTab);

  // A kept Twitter record: the composer at once.
  navigation->popViewController(false);
  // A new manager asks again which account to use, but the record kept from the first sign-in
  // spares the Twitter screen, so no wait is needed before the composer is checked.
  manager = openManager();
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  ASSERT_TRUE(std::dynamic_pointer_cast<CommentVC>(navigation->topViewController()));

  // Facebook: the login dialog, then the composer with the Facebook identity.
  manager = openManager();
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Facebook"));
  ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<CommentVC>(navigation->topViewController()) != nullptr; }));
  composer = std::dynamic_pointer_cast<CommentVC>(navigation->topViewController());
  EXPECT_EQ(composer->userType, "1");
  EXPECT_EQ(composer->userId, platform::UserDefaults::standard().stringForKey("facebookUserID"));
  // Two empty strings would pass the comparison above, so the id is also required to hold
  // something.
  EXPECT_FALSE(composer->userId.empty());
}

}  // namespace
}  // namespace zv
