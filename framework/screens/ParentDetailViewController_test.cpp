/*
 * Checks the tell-a-friend path and the load order of the detail base on a minimal subclass. The
 * fixture stores the app settings and puts the screen on a navigation controller in a key window;
 * the tests then press sheet buttons by title through the driver and look at what comes out: the
 * outbox file, the status sent, the shell's records or the stored defaults.
 */
#include "framework/screens/ParentDetailViewController.h"

#include <gtest/gtest.h>

#include "framework/testing/ShellStandIn.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::ShellStandIn;
using zvtest::SocialStandIn;

// A coupon-like detail screen: its item arrives from its list, no feed.
class CouponScreen : public ParentDetailViewController {
 public:
  // Notes whether the helper existed at the moment the detail base filled the screen in.
  ZV_CLASS_NAME(CouponScreen, ParentDetailViewController)
  void populateFromMaster() override { sharingWhenPopulated = sharing != nullptr; }
  // Starts true, so a false read later proves both that populateFromMaster ran and that it ran
  // before the helper was made.
  bool sharingWhenPopulated = true;
};

class ParentDetailTest : public ::testing::Test {
 protected:
  // The name and store address stored here reappear in the expected subject and status texts
  // below.
  void SetUp() override {
    platform::UserDefaults::standard().setObject(
        "settings", Value{{"AppName", "Harbour Café"}, {"AppStoreURL", "https://apps.example/harbour"}});
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    nav->pushViewController(screen, false);
  }
  // A wrong count fails the test without stopping it, so the empty case is handled to keep
  // names[0] in range; an unreadable file gives an empty string.
  static std::string onlyOutboxFile() {
    auto names = platform::Outbox::list();
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? "" : platform::files::read(platform::Outbox::folder() / names[0]).value_or("");
  }

  // Declared first, so it is built before the screen and destroyed after it.
  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<CouponScreen> screen = std::make_shared<CouponScreen>();
  platform::Driver driver;
};

}  // namespace

TEST_F(ParentDetailTest, TellAFriendSharesTheAppByMailOverTheScreen) {
  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(nav->modalViewController());
  ASSERT_NE(mail, nullptr);
  mail->setToRecipients({"friend@example.net"});
  ASSERT_TRUE(driver.tap("Send"));
  // Sending must also take the composer down, which leaves the screen free to show the sheet a
  // second time.
  EXPECT_EQ(nav->modalViewController(), nullptr);
  auto message = servicestest::readMime(onlyOutboxFile());
  EXPECT_EQ(message.header("Subject"), "Harbour Café iPhone app");
  EXPECT_EQ(message.header("Content-Type"), "text/html; charset=UTF-8");

  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  // The status goes out while the main loop runs, so the test turns the loop until an alert marks
  // the end, or kWait runs out.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }, zvtest::kWait));
  EXPECT_EQ(standIn.verifiedStatuses(),
            std::vector<std::string>{
                "I just checked into Harbour Café using their mobile app, check it out! https://apps.example/harbour"});
}

TEST_F(ParentDetailTest, InTheGridLayoutTheComposerGoesToTheContainer) {
  // The screen is already on the navigation controller when the shell is set, so the route has to
  // be chosen when the composer is presented, not when the view loads.
  auto shell = std::make_shared<ShellStandIn>(true);
  setAppDelegate(shell);
  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  ASSERT_EQ(shell->presented.size(), 1u);
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented[0]);
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(nav->modalViewController(), nullptr) << "the screen does not present it itself";
  mail->cancel();
  // Cancelling comes back through the container too, as one animated dismissal.
  EXPECT_EQ(shell->dismissals, std::vector<bool>{true});
}

TEST_F(ParentDetailTest, LoadingTheViewStoresTheBuildsFacebookIdAfterTheDetailBase) {
  auto fresh = std::make_shared<CouponScreen>();
  // The fixture's screen may have stored the right id already; a different value here makes the
  // later check prove that this load wrote it.
  platform::UserDefaults::standard().setString("FacebookAPPID", "999999999999999");
  // Asking for the view is what loads it; this screen needs no window or navigation controller.
  fresh->view();
  EXPECT_FALSE(fresh->sharingWhenPopulated) << "the detail base's step runs first";
  ASSERT_NE(fresh->sharing, nullptr);
  EXPECT_EQ(fresh->sharing->twitterOAuthConsumerKey, SocialStandIn::kConsumerKey);
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), SocialStandIn::kFacebookAppID);
  EXPECT_TRUE(fresh->shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::Portrait));
  EXPECT_FALSE(fresh->shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation::LandscapeLeft));
}

}  // namespace zv
