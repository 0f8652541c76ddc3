// The older single-feed screens when their feed does not come: each says
// in its place that the content could not be loaded, with no alert and
// no half-built page left to guess at, and a tap once the server answers
// again brings the screen in.
#include <gtest/gtest.h>

#include "features/contact/ContactScreens.h"
#include "features/contact/MailingListViewController.h"
#include "features/home/HomeScreens.h"
#include "features/loyalty/LoyaltyScreens.h"
#include "features/places/PlacesScreens.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/ui/NavigationController.h"

namespace zv {
namespace {

using platform::Value;

class FeedFailures : public zvtest::FeatureTabs {
 protected:
  FeedFailures()
      : FeatureTabs("feedfailures", [] {
          ContactScreens::registerScreens();
          HomeScreens::registerScreens();
          LoyaltyScreens::registerScreens();
          PlacesScreens::registerScreens();
        }) {}
};

TEST_F(FeedFailures, EachScreenSaysItsFeedFailedAndATapBringsItIn) {
  struct Case {
    const char* viewController;
    const char* feed;
    zvserver::Fault fault;
  };
  const Case cases[] = {
      {"QRViewController", "qr_reader", zvserver::Fault::droppedConnection()},
      {"AroundUsViewController", "around_us", zvserver::Fault::droppedConnection()},
      {"MailingListViewController", "mailing_list", zvserver::Fault::droppedConnection()},
      {"StatRecorderViewController", "stat_fields", zvserver::Fault::truncatedBody()},
      {"RepaymentViewController", "loan", zvserver::Fault::droppedConnection()},
      {"EmailPhotoViewController", "email_photo", zvserver::Fault::garbageBody()},
      {"TellFriendViewController", "tellfriend", zvserver::Fault::droppedConnection()},
  };
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  int tab = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewController);
    ++tab;
    writeFeed(c.feed, tab, Value::array({Value{{"description", "Words from the feed"}}}));
    const std::string path = std::string("/iphone/") + c.feed + ".php";
    server->setFault(path, c.fault);
    auto shown = open(Value{{"ViewController", c.viewController},
                            {"TabLabel", c.viewController},
                            {"tab_id", std::to_string(tab)},
                            {"NavigationController", "YES"}});
    ASSERT_TRUE(shown);
    auto nav = std::dynamic_pointer_cast<platform::NavigationController>(shown);
    auto screen = std::dynamic_pointer_cast<AMDetailViewController>(nav ? nav->topViewController() : shown);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(driver.findText(notice));
    EXPECT_TRUE(alertTitles().empty());
    server->clearFaults();
    ASSERT_TRUE(driver.tap(notice));
    EXPECT_TRUE(runUntil([&] { return screen->hasFinishedLoading; }));
    settleAll();
    EXPECT_FALSE(driver.findText(notice));
    EXPECT_EQ(platform::stringValue(screen->detailData, "description"), "Words from the feed");
    EXPECT_EQ(server->requestsTo(path).size(), 2u);
    platform::AlertView::discardAll();
  }
}

// A quick failure can come before the screen's view has its final size (the
// tab lays it out after the load began): the form it moved down for the
// notice goes back to the top once retried, shrunk with the view, not left
// under a gap where the notice was.
TEST_F(FeedFailures, AFailureBeforeTheViewTakesItsSizeLeavesNoGapOnceRetried) {
  writeFeed("mailing_list", 60, Value::array({Value{{"description", "Words from the feed"}}}));
  server->setFault("/iphone/mailing_list.php", zvserver::Fault::droppedConnection());
  auto shown = open(Value{{"ViewController", "MailingListViewController"},
                          {"TabLabel", "Mailing List"},
                          {"tab_id", "60"},
                          {"NavigationController", "YES"}});
  auto nav = std::dynamic_pointer_cast<platform::NavigationController>(shown);
  auto screen = std::dynamic_pointer_cast<MailingListViewController>(nav ? nav->topViewController() : shown);
  ASSERT_TRUE(screen && screen->formPage);
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  ASSERT_TRUE(driver.findText(notice));
  // The tab now takes its place: what holds its view (and the screen's in it) ends up shorter.
  auto tabView = shown->view()->superview();
  ASSERT_TRUE(tabView);
  const auto before = screen->view()->frame().height();
  auto tabFrame = tabView->frame();
  tabView->setFrame(platform::Rect(tabFrame.x(), tabFrame.y(), tabFrame.width(), tabFrame.height() - 49));
  tabView->layoutIfNeeded();
  ASSERT_EQ(screen->view()->frame().height(), before - 49);

  server->clearFaults();
  ASSERT_TRUE(driver.tap(notice));
  EXPECT_TRUE(runUntil([&] { return screen->hasFinishedLoading; }));
  settleAll();
  EXPECT_FALSE(driver.findText(notice));
  EXPECT_EQ(screen->view()->frame().height(), before - 49);
  EXPECT_EQ(screen->formPage->frame(), screen->view()->bounds());
}

}  // namespace
}  // namespace zv
