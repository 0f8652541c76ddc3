#include "framework/screens/AMDetailSharingViewController.h"

#include <gtest/gtest.h>

#include "framework/social/TwitterSignInController.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/DeviceRotation.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/store/SecureStore.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using zvtest::SocialStandIn;

// A home-like screen with its own texts.
class HomeScreen : public AMDetailSharingViewController {
 public:
  ZV_CLASS_NAME(HomeScreen, AMDetailSharingViewController)
  HomeScreen() {
    twitterOAuthConsumerKey = SocialStandIn::kConsumerKey;
    twitterOAuthConsumerSecret = SocialStandIn::kConsumerSecret;
    // The feed URL is empty, so viewDidLoad does not call loadData, which would otherwise create
    // the indicator. The tests need one to read the busy state.
    activityIndicator = std::make_shared<platform::ActivityIndicatorView>();
  }
  std::string formatEmailSubject() override { return "Harbour Café iPhone app"; }
  std::string formatEmailBody() override {
    // The tags and the accented letter show whether the body goes out as HTML in UTF-8.
    return "Hi,<br />Take a look!<br /><a href=\"https://apps.example/harbour\">Harbour Café</a>";
  }
  // Read from a field so that a test can give a second screen different words.
  std::string formatTwitterUpdate() override { return update; }
  void shareFacebook() override { ++facebookShares; }
  std::string update = "I just checked into Harbour Café using their mobile app, check it out!";
  int facebookShares = 0;
};

// A screen that overrides no text.
class BareScreen : public AMDetailSharingViewController {
 public:
  ZV_CLASS_NAME(BareScreen, AMDetailSharingViewController)
  BareScreen() {
    // No indicator is created here, so sharing from this screen also runs the paths where
    // activityIndicator is null.
    twitterOAuthConsumerKey = SocialStandIn::kConsumerKey;
    twitterOAuthConsumerSecret = SocialStandIn::kConsumerSecret;
  }
};

// Puts a HomeScreen on top of a navigation stack and records the roller notifications by name, in
// the order they are posted.
class SharingScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Pushed without animation. The screen then sits in a container, which is why presented() asks
    // nav and not the screen.
    nav->pushViewController(screen, false);
    for (const char* name : {kHideRollerView, kShowRollerView}) {
      platform::NotificationCenter::defaultCenter().addObserver(
          observer, name, [this](const platform::Notification& n) { rollerNotes.push_back(n.name); });
    }
  }
  // What the screens in the navigation stack present.
  std::shared_ptr<platform::ViewController> presented() const { return nav->modalViewController(); }
  // Titles of the newest sheet in index order, Cancel included; an empty list when no sheet is
  // open.
  std::vector<std::string> sheetTitles() {
    auto sheets = platform::ActionSheet::visibleSheets();
    std::vector<std::string> titles;
    if (sheets.empty()) return titles;
    for (int i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
    return titles;
  }
  static std::string onlyOutboxFile() {
    auto names = platform::Outbox::list();
    // A failed EXPECT does not stop the function, so the empty list still has to be handled below
    // before names[0] is read.
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? "" : platform::files::read(platform::Outbox::folder() / names[0]).value_or("");
  }
  // Joins title, message and first button of the newest alert, so one comparison covers all three.
  // Without an alert the result is empty.
  static std::string alertText() {
    auto alerts = platform::AlertView::visibleAlerts();
    if (alerts.empty()) return "";
    return alerts.back()->title + " | " + alerts.back()->message + " | " + alerts.back()->buttonTitleAtIndex(0);
  }
  bool waitForAlert() {
    // The Twitter exchange finishes through the run loop, so the test has to turn it. False means
    // the patience ran out first, which the callers treat as fatal.
    return platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }, zvtest::kPatience);
  }

  // Declared before the screen, so it is constructed first and destroyed after it.
  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<HomeScreen> screen = std::make_shared<HomeScreen>();
  // Serves as the identity of the registration; the number in it is not read.
  std::shared_ptr<int> observer = std::make_shared<int>();
  std::vector<std::string> rollerNotes;
  platform::Driver driver;
};

TEST_F(SharingScreenTest, SheetOffersSmsOnlyWhereTheDeviceSendsTexts) {
  struct Case {
    bool canSendText;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {true, {"Share by Email", "Share on Facebook", "Share on Twitter", "Share by SMS", "Cancel"}},
      {false, {"Share by Email", "Share on Facebook", "Share on Twitter", "Cancel"}},
  };
  for (const Case& c : cases) {
    auto profile = platform::DeviceProfile::phone();
    profile.canSendText = c.canSendText;
    // Set before shareContent, which asks the device while it builds the list of titles.
    platform::Device::setProfile(profile);
    screen->shareContent();
    EXPECT_EQ(sheetTitles(), c.titles);
    EXPECT_EQ(screen->actionSheet->tag, 0);
    // Cancel is index 4 in the first case and 3 in the second. There it equals kSMS, so the second
    // case shows that the device check stops a composer from opening.
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
    EXPECT_EQ(presented(), nullptr) << "Cancel triggers nothing";
    EXPECT_EQ(screen->facebookShares, 0);
  }
  // The loop left a device that sends no texts, and the next sheet needs its SMS button.
  platform::Device::setProfile(platform::DeviceProfile::phone());
  screen->shareContent();
  ASSERT_TRUE(driver.pressAlertButton("Share by SMS"));
  EXPECT_NE(std::dynamic_pointer_cast<platform::MessageComposeViewController>(presented()), nullptr);
  // Takes the composer away so that the next sheet opens over a screen that presents nothing.
  screen->dismissModalViewController();

  screen->shareContent();
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  EXPECT_EQ(screen->facebookShares, 1) << "the Facebook button reaches the screen's hook";
}

TEST_F(SharingScreenTest, TurningTheTabletClosesTheSheetWithoutAction) {
  // A tablet takes the showFromRect branch of shareContent, so this covers the sheet placed in the
  // corner.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  screen->shareContent();
  ASSERT_FALSE(platform::ActionSheet::visibleSheets().empty());
  // The turn reaches willRotateToInterfaceOrientation, which dismisses the sheet with an index
  // that has no action. The checks below look for a composer and for sent items.
  EXPECT_GE(platform::rotateDevice(platform::InterfaceOrientation::PortraitUpsideDown), 1);
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(presented(), nullptr);
  EXPECT_TRUE(platform::Outbox::list().empty());
}

TEST_F(SharingScreenTest, SharesByMailWithTheScreensSubjectAndHtmlBody) {
  screen->shareContent();
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(presented());
  ASSERT_NE(composer, nullptr);
  // Only the hide has been posted while the composer is up; the show follows from the delegate
  // callback after Send.
  EXPECT_EQ(rollerNotes, std::vector<std::string>{"hideRollerView"});
  composer->setToRecipients({"friend@example.net"});
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(presented(), nullptr);
  EXPECT_EQ(rollerNotes, (std::vector<std::string>{"hideRollerView", "showRollerView"}));

  auto mail = servicestest::readMime(onlyOutboxFile());
  EXPECT_EQ(mail.header("To"), "friend@example.net");
  EXPECT_EQ(mail.header("Subject"), "Harbour Café iPhone app");
  EXPECT_EQ(mail.header("Content-Type"), "text/html; charset=UTF-8");
  // The closing line break comes from the written mail and is not part of formatEmailBody.
  EXPECT_EQ(mail.body, "Hi,<br />Take a look!<br /><a href=\"https://apps.example/harbour\">Harbour Café</a>\r\n");
}

TEST_F(SharingScreenTest, SharesBySmsWithTheTwitterText) {
  screen->shareContent();
  ASSERT_TRUE(driver.pressAlertButton("Share by SMS"));
  auto composer = std::dynamic_pointer_cast<platform::MessageComposeViewController>(presented());
  ASSERT_NE(composer, nullptr);
  // The indicator runs for as long as the composer is up and is stopped by its delegate callback.
  EXPECT_TRUE(screen->activityIndicator->isAnimating());
  composer->setRecipients({"+44 7700 900123"});
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(presented(), nullptr);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_TRUE(rollerNotes.empty()) << "the SMS composer posts neither notification";
  std::string sms = onlyOutboxFile();
  EXPECT_NE(sms.find("To: +44 7700 900123\n"), std::string::npos) << sms;
  // The two line breaks before the text check that an empty line parts it from the header lines.
  EXPECT_NE(sms.find("\n\nI just checked into Harbour Café using their mobile app, check it out!\n"), std::string::npos)
      << sms;
}

TEST_F(SharingScreenTest, NoMailAccountShowsTheAlertAndNothingElse) {
  auto profile = platform::DeviceProfile::phone();
  profile.canSendMail = false;
  platform::Device::setProfile(profile);
  screen->shareEmail();
  EXPECT_EQ(alertText(), "Error | Mail is not setup on your device | Dismiss");
  EXPECT_EQ(presented(), nullptr);
  // shareEmail returns before it posts the hide, so there is no show to wait for either.
  EXPECT_TRUE(rollerNotes.empty());
}

TEST_F(SharingScreenTest, ScreenWithoutTextsSendsTheBaseTexts) {
  auto bare = std::make_shared<BareScreen>();
  nav->pushViewController(bare, false);
  bare->shareEmail();
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(presented());
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->message().subject, "Email subject not set");
  EXPECT_EQ(mail->message().body, "Email body not set");
  // Cancelling runs the delegate callback, which dismisses the composer and makes room for the
  // next one.
  mail->cancel();
  bare->shareSMS();
  auto sms = std::dynamic_pointer_cast<platform::MessageComposeViewController>(presented());
  ASSERT_NE(sms, nullptr);
  EXPECT_EQ(sms->body(), "Twitter update format is not defined");
  sms->cancel();

  bare->shareTwitter();
  ASSERT_TRUE(waitForAlert());
  // This post went through the sign-in first; the alert awaited above marks the end of both steps.
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{"Twitter update format is not defined"});
}

TEST_F(SharingScreenTest, FirstTwitterShareSignsInThenPostsWithoutAnotherTap) {
  screen->shareContent();
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  // Checked before the run loop turns, while the sign-in is still open and the busy state is
  // already set.
  EXPECT_NE(std::dynamic_pointer_cast<TwitterSignInController>(presented()), nullptr);
  EXPECT_TRUE(screen->navigationItem()->hidesBackButton);
  EXPECT_TRUE(screen->activityIndicator->isAnimating());

  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), "Posted | Successfully sent to Twitter | Dismiss");
  EXPECT_EQ(presented(), nullptr);
  EXPECT_FALSE(screen->navigationItem()->hidesBackButton);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{screen->update});
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
  // The hide belongs to the sign-in screen, the first show to authenticatedWithUsername and the
  // second to postingEnded.
  EXPECT_EQ(rollerNotes, (std::vector<std::string>{"hideRollerView", "showRollerView", "showRollerView"}));
  auto kept = AMSharing::twitterAuthData();
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->find("screen_name=harbour_fan"), std::string::npos);

  // Another screen finds the sign-in kept and posts at once.
  platform::AlertView::discardAll();
  auto other = std::make_shared<HomeScreen>();
  other->update = "Second visit";
  nav->pushViewController(other, false);
  other->shareTwitter();
  // Looked at straight after the call: a missing sign-in would have put up its screen by now.
  EXPECT_EQ(presented(), nullptr);
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), "Posted | Successfully sent to Twitter | Dismiss");
  EXPECT_EQ(standIn.verifiedStatuses(), (std::vector<std::string>{screen->update, "Second visit"}));
}

TEST_F(SharingScreenTest, CancelledSignInLeavesTheScreenAsItWas) {
  // The page stays open without an answer, which gives the test time to cancel it.
  standIn.setTwitterAnswer(SocialStandIn::Answer::StayOnPage);
  screen->shareTwitter();
  ASSERT_NE(presented(), nullptr);
  auto dialog = std::dynamic_pointer_cast<TwitterSignInController>(presented())->dialogView();
  // Waits until the page has text, so the cancel hits a loaded sign-in page and not one still on
  // its way.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !dialog->webView->pageText().empty(); }, zvtest::kPatience));
  ASSERT_TRUE(driver.tap("Cancel"));
  EXPECT_EQ(presented(), nullptr);
  EXPECT_FALSE(screen->navigationItem()->hidesBackButton);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(AMSharing::twitterAuthData());
  // The cancel path posts the show twice, once in signInEnded and once in postingEnded, so only
  // the last entry is compared.
  EXPECT_EQ(rollerNotes.back(), "showRollerView");

  // The sharer keeps its client; the next try asks again and can succeed.
  standIn.setTwitterAnswer(SocialStandIn::Answer::Approve);
  screen->shareTwitter();
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), "Posted | Successfully sent to Twitter | Dismiss");
}

TEST_F(SharingScreenTest, RefusedUpdateShowsTheFailureAlert) {
  screen->shareTwitter();
  ASSERT_TRUE(waitForAlert());
  // Without this the next waitForAlert would be satisfied at once by the alert of the first post.
  platform::AlertView::discardAll();
  screen->shareTwitter();  // the same words again
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), "Failed | Sorry, there was a problem posting to Twitter. Please try again later. | Dismiss");
  // The failure path has to restore the back button and the indicator just as success does.
  EXPECT_FALSE(screen->navigationItem()->hidesBackButton);
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
}

}  // namespace
}  // namespace zv
