/*
 * Drives the composer as a person would, tapping its buttons through the driver, and checks both
 * what the delegate hears and what lands in the Outbox. The fixture puts up a window whose screen
 * presents the composer and serves as its delegate. A separate test covers whether the device can
 * send texts.
 */
#include "platform/services/compose/MessageComposeViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppFolders.h"
#include "platform/services/system/Device.h"
#include "platform/services/compose/Outbox.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// Records each result, then dismisses the composer from inside its own callback, so the composer
// is taken down while it is still reporting.
class TextingScreen : public ViewController, public MessageComposeViewControllerDelegate {
 public:
  ZV_CLASS_NAME(TextingScreen, ViewController)
  std::vector<MessageComposeResult> results;
  void messageComposeViewController(MessageComposeViewController&, MessageComposeResult r) override {
    results.push_back(r);
    dismissModalViewController(true);
  }
};

class MessageComposerTest : public ::testing::Test {
 protected:
  // The composer holds its delegate weakly, so the fixture's screen_ is what keeps the delegate
  // alive through a test.
  void SetUp() override {
    window_ = std::make_shared<Window>();
    screen_ = std::make_shared<TextingScreen>();
    window_->setRootViewController(screen_);
    window_->makeKeyAndVisible();
    composer_ = std::make_shared<MessageComposeViewController>();
    composer_->setMessageComposeDelegate(screen_);
    screen_->presentModalViewController(composer_, true);
  }
  std::shared_ptr<Window> window_;
  std::shared_ptr<TextingScreen> screen_;
  std::shared_ptr<MessageComposeViewController> composer_;
  Driver driver_;
};

TEST_F(MessageComposerTest, SendLeavesTheTextInTheOutbox) {
  // The line break inside the second number comes out as a space, which keeps that recipient on a
  // single To line.
  composer_->setRecipients({"555 0100", "555\n0199"});
  composer_->setBody("Check out the Demo app http://x");
  ASSERT_TRUE(driver_.tap("Send"));
  EXPECT_EQ(screen_->results, std::vector<MessageComposeResult>{MessageComposeResult::Sent});
  auto names = Outbox::list();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".sms");
  EXPECT_EQ(files::read(Outbox::folder() / names[0]),
            "To: 555 0100\nTo: 555 0199\nDate: 2026-01-01 12:00:00 +0000\n\nCheck out the Demo app http://x\n");
}

TEST_F(MessageComposerTest, CancelAndEmptyRecipientsSendNothing) {
  composer_->setBody("hello");
  // A refused send() tells the delegate nothing, which is why Cancelled is the sole result below.
  EXPECT_FALSE(composer_->send());
  ASSERT_TRUE(driver_.tap("Cancel"));
  EXPECT_EQ(screen_->results, std::vector<MessageComposeResult>{MessageComposeResult::Cancelled});
  EXPECT_TRUE(Outbox::list().empty());
}

TEST(MessageComposer, CanSendTextFollowsTheDevice) {
  EXPECT_TRUE(MessageComposeViewController::canSendText());
  Device::setProfile(DeviceProfile::tablet());
  EXPECT_FALSE(MessageComposeViewController::canSendText());
}

}  // namespace
}  // namespace platform
