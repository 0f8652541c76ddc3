#include "framework/social/AMSharing.h"

#include <gtest/gtest.h>

#include "framework/social/TwitterSignInController.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using zvtest::SocialStandIn;

// A list or parent screen that owns a sharer: it supplies the texts and
// presents what the sharer asks it to.
class OwnerScreen : public platform::ViewController, public AMSharingDelegate {
 public:
  ZV_CLASS_NAME(OwnerScreen, ViewController)
  std::string formatTwitterUpdate() override { return update; }
  std::string formatEmailSubject() override { return "Harbour Café iPhone app"; }
  std::string formatEmailBody() override { return "Hi,<br />Have a look!"; }
  // The delegate's one-argument method and the platform's two-argument one share a name; the
  // qualified call reaches the platform's, which puts the composer on this screen.
  void presentModalViewController(const std::shared_ptr<platform::ViewController>& c) override {
    platform::ViewController::presentModalViewController(c, true);
  }
  void dismissModalViewController() override { platform::ViewController::dismissModalViewController(true); }

  std::shared_ptr<AMSharing> makeSharing() {
    auto sharing = std::make_shared<AMSharing>();
    sharing->delegate = sharedAs<AMSharingDelegate>();
    sharing->twitterOAuthConsumerKey = SocialStandIn::kConsumerKey;
    sharing->twitterOAuthConsumerSecret = SocialStandIn::kConsumerSecret;
    return sharing;
  }
  // Read anew for each post, so a test can change it and tell one post from the next.
  std::string update = "I just checked into Harbour Café using their mobile app, check it out!";
};

class AMSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->setRootViewController(owner);
    window->makeKeyAndVisible();
    // Both names are observed, so that a test can show that showRollerView was not posted as well
    // as that hideRollerView was.
    for (const char* name : {kHideRollerView, kShowRollerView}) {
      platform::NotificationCenter::defaultCenter().addObserver(
          observer, name, [this](const platform::Notification& n) { rollerNotes.push_back(n.name); });
    }
  }
  // An index past the last message gives an empty string, so a missing message shows as a failed
  // comparison and not a crash.
  static std::string readOutbox(std::size_t index) {
    auto names = platform::Outbox::list();
    return index < names.size() ? platform::files::read(platform::Outbox::folder() / names[index]).value_or("") : "";
  }
  // Joins title, message and first button of the last alert in the list, as in "Email | Sending
  // failed | Dismiss"; empty when none shows.
  static std::string alertText() {
    auto alerts = platform::AlertView::visibleAlerts();
    if (alerts.empty()) return "";
    return alerts.back()->title + " | " + alerts.back()->message + " | " + alerts.back()->buttonTitleAtIndex(0);
  }
  bool waitForAlert() {
    return platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }, zvtest::kPatience);
  }

  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<OwnerScreen> owner = std::make_shared<OwnerScreen>();
  // Declared after owner because members are initialised in this order and makeSharing is called
  // on it.
  std::shared_ptr<AMSharing> sharing = owner->makeSharing();
  std::shared_ptr<int> observer = std::make_shared<int>();
  std::vector<std::string> rollerNotes;
  platform::Driver driver;
};

TEST_F(AMSharingTest, SharesByMailAndSmsThroughItsOwner) {
  sharing->shareEmail();
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(owner->modalViewController());
  ASSERT_NE(mail, nullptr);
  mail->setToRecipients({"friend@example.net"});
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(owner->modalViewController(), nullptr) << "the owner dismissed it";
  EXPECT_EQ(rollerNotes, std::vector<std::string>{"hideRollerView"}) << "the helper posts no showRollerView";
  auto message = servicestest::readMime(readOutbox(0));
  EXPECT_EQ(message.header("Subject"), "Harbour Café iPhone app");
  EXPECT_EQ(message.header("Content-Type"), "text/html; charset=UTF-8");
  EXPECT_EQ(message.body, "Hi,<br />Have a look!\r\n");

  sharing->shareSMS();
  auto sms = std::dynamic_pointer_cast<platform::MessageComposeViewController>(owner->modalViewController());
  ASSERT_NE(sms, nullptr);
  sms->setRecipients({"+44 7700 900123"});
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(owner->modalViewController(), nullptr);
  EXPECT_NE(readOutbox(1).find("\n\n" + owner->update + "\n"), std::string::npos) << readOutbox(1);
}

TEST_F(AMSharingTest, ComposerFailuresSayWhatFailed) {
  struct Case {
    std::function<void()> fail;
    const char* alert;
  };
  // These composers are not presented: the sharer's callbacks look at the result alone, so the
  // objects serve as arguments.
  auto mail = std::make_shared<platform::MailComposeViewController>();
  auto sms = std::make_shared<platform::MessageComposeViewController>();
  const Case cases[] = {
      {[&] { sharing->mailComposeController(*mail, platform::MailComposeResult::Failed, std::nullopt); },
       "Email | Sending failed | Dismiss"},
      {[&] { sharing->messageComposeViewController(*sms, platform::MessageComposeResult::Failed); },
       "MyApp | Unknown Error | OK"},
  };
  for (const Case& c : cases) {
    // Without this, a case that raised no alert would be compared with the alert of the case
    // before it.
    platform::AlertView::discardAll();
    c.fail();
    EXPECT_EQ(alertText(), c.alert);
  }
}

TEST_F(AMSharingTest, SignsInToTwitterThroughItsOwnerAndSharesTheSignIn) {
  sharing->shareTwitter();
  EXPECT_NE(std::dynamic_pointer_cast<TwitterSignInController>(owner->modalViewController()), nullptr);
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(alertText(), "Posted | Successfully sent to Twitter | Dismiss");
  EXPECT_EQ(owner->modalViewController(), nullptr);
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{owner->update});

  platform::AlertView::discardAll();
  owner->update = "Another screen, same account";
  // A new sharer has no client of its own yet, so posting without a sign-in screen shows that the
  // stored authorisation is shared.
  auto second = owner->makeSharing();
  second->shareTwitter();
  EXPECT_EQ(owner->modalViewController(), nullptr) << "no sign-in the second time";
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(standIn.verifiedStatuses().back(), owner->update);
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
}

TEST_F(AMSharingTest, CancelledSignInDoesNothingFurther) {
  standIn.setTwitterAnswer(SocialStandIn::Answer::Deny);
  sharing->shareTwitter();
  // Makes sure the screen did appear; otherwise the wait below would succeed at once and prove
  // nothing.
  ASSERT_NE(owner->modalViewController(), nullptr);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return owner->modalViewController() == nullptr; }, zvtest::kPatience));
  // Lets queued work finish, so a late alert or post would be caught by the checks below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(AMSharing::twitterAuthData());
  EXPECT_TRUE(standIn.verifiedStatuses().empty());
}

TEST_F(AMSharingTest, WithoutADelegateNothingHappens) {
  sharing->delegate.reset();
  sharing->shareEmail();
  sharing->shareSMS();
  sharing->shareTwitter();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(owner->modalViewController(), nullptr);
  EXPECT_TRUE(platform::Outbox::list().empty());
  // shareTwitter returns before it makes a client, so not even a request token is asked for.
  EXPECT_TRUE(standIn.server().requests().empty());
}

}  // namespace
}  // namespace zv
