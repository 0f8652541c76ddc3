/*
 * Runs shares, photo posts and logins from a real screen against a local social server, then
 * checks what the server received, what the user sees and what is stored. Each test sets up the
 * kept token and the server's answer, starts one or more posts, and turns the run loop until the
 * screen holds none. The settings, the secure store and the request manager are shared state
 * outside the fixture, so tests that loop over cases reset what the previous case left behind.
 */
#include "framework/screens/ViewControllerExtension.h"

#include <gtest/gtest.h>

#include <fstream>

#include "framework/content/ContentRequest.h"
#include "framework/social/FBRequestWrapper.h"
#include "framework/social/FacebookLoginDialog.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/Activity.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/store/SecureStore.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::SocialStandIn;
// The app promotion text with the AppName and AppStoreURL from SetUp filled in, so a change to
// either there has to be made here too.
constexpr const char* kCheckedIn =
    "I just checked into Harbour Café using their mobile app, check it out! https://apps.example/harbour";

class SharingScreen : public platform::ViewController, public ViewControllerExtension {
 public:
  ZV_CLASS_NAME(SharingScreen, ViewController)
  void postUserCommentAfterLogin() override { ++commentsSent; }
  // Goes up when a login reports success through finishedLoginUser. A login call that answers true
  // straight away leaves it unchanged.
  int commentsSent = 0;
};

class FacebookPostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(
        "settings",
        Value{{"AppName", "Harbour Café"}, {"AppStoreURL", "https://apps.example/harbour"}, {"AppID", "101"}});
    defaults.setString("FacebookAPPID", SocialStandIn::kFacebookAppID);
    // The picture address of an item post is built on this base; with AppID "101" it ends in
    // /icon/101.png.
    ContentRequest::setBaseAddress(standIn.server().baseUrl());
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }

  // The tests expect a cleared item to hold an empty string, which is not the same as nullopt for
  // one that is absent.
  static std::optional<std::string> kept(const char* item) {
    return platform::SecureStore::standard().get(kFacebookSecureService, item);
  }
  // Has to run before the share or login that is meant to pick the token up. Both items are
  // written each time, so an empty expiry is stored as an empty string.
  static void keepToken(const std::string& token, const std::string& expiry) {
    auto store = platform::SecureStore::standard();
    store.set(kFacebookSecureService, kFacebookAccessTokenItem, token);
    store.set(kFacebookSecureService, kFacebookExpiryItem, expiry);
  }
  // Counts from the run loop's clock, so a negative argument gives a moment already past and the
  // result follows the clock when a test advances it.
  static std::string inSeconds(double seconds) {
    return FBRequestWrapper::expiryText(platform::RunLoop::main().now() + platform::Duration(seconds));
  }
  // Settled means only that the screen holds no post any more. Success and failure both end that
  // way, so the tests check the outcome separately.
  bool waitUntilSettled() {
    return platform::RunLoop::main().runUntil([&] { return screen->facebookPostsInFlight() == 0; }, zvtest::kPatience);
  }
  std::shared_ptr<platform::View> indicator() { return screen->view()->viewWithTag(1010101); }
  // The newest alert's message, or an empty string when none is up, so comparing it with an
  // expected text also fails if no alert appeared.
  static std::string alertMessage() {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.back()->message;
  }
  std::vector<zvserver::RecordedRequest> dialogRequests() {
    return standIn.server().requestsTo("/facebook/dialog/oauth");
  }
  std::vector<zvserver::RecordedRequest> feedPosts() { return standIn.server().requestsTo("/graph/me/feed"); }

  // Declared first, so it is built before the window and screen and destroyed after them.
  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<SharingScreen> screen = std::make_shared<SharingScreen>();
};

// No token is kept here, so one call has to go through the login dialog, the request for the user
// and the feed post in turn.
TEST_F(FacebookPostingTest, FirstShareLogsInLearnsTheUserAndPostsWithoutAnotherTap) {
  platform::LogCapture log;
  screen->postToFacebook(nullptr);
  auto spinner = std::dynamic_pointer_cast<platform::ActivityIndicatorView>(indicator());
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isAnimating());
  platform::Rect bounds = screen->view()->bounds();
  // Half of the 12-point size is 6, so a centred indicator starts 6 points left of and above the
  // middle.
  EXPECT_EQ(spinner->frame(), platform::Rect(bounds.width() / 2 - 6, bounds.height() / 2 - 6, 12, 12));
  ASSERT_NE(FBRequestWrapper::defaultManager()->facebook->loginDialog(), nullptr) << "the login dialog is up";

  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(alertMessage(), "Successfully posted");
  EXPECT_EQ(platform::AlertView::visibleAlerts().back()->title, "Facebook") << "the alert says where it went";
  EXPECT_EQ(indicator(), nullptr);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());

  auto dialog = dialogRequests();
  ASSERT_EQ(dialog.size(), 1u);
  EXPECT_EQ(dialog[0].queryValue("client_id"), SocialStandIn::kFacebookAppID);
  EXPECT_EQ(dialog[0].queryValue("scope"), "publish_stream");
  auto me = standIn.server().requestsTo("/graph/me");
  ASSERT_EQ(me.size(), 1u);
  EXPECT_EQ(me[0].queryValue("access_token"), SocialStandIn::kFacebookToken);
  auto feed = feedPosts();
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_TRUE(feed[0].secure);
  EXPECT_EQ(feed[0].formValue("type"), "status");
  EXPECT_EQ(feed[0].formValue("message"), kCheckedIn);
  EXPECT_EQ(feed[0].formValue("access_token"), SocialStandIn::kFacebookToken);
  // Promoting the app sets no target address, so the post carries no link field; the store address
  // appears only in the message.
  EXPECT_FALSE(feed[0].formValue("link"));

  auto& defaults = platform::UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("facebookUserID"), "100001234567890");
  EXPECT_EQ(defaults.stringForKey("facebookUserName"), "Robin Standin");
  // The token and its real expiry live in the secure store and nowhere else.
  EXPECT_EQ(kept(kFacebookAccessTokenItem), SocialStandIn::kFacebookToken);
  // 5184000 seconds is 60 days of 86400 seconds, the lifetime granted when a test does not call
  // setFacebookExpiresIn.
  EXPECT_EQ(kept(kFacebookExpiryItem), inSeconds(5184000));
  // Written out first, so that the file read next holds the current defaults and the search for
  // the token means something.
  defaults.synchronize();
  std::ifstream file(defaults.file());
  std::string saved((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(saved.find(SocialStandIn::kFacebookToken), std::string::npos);
  for (const auto& line : log.lines()) {
    for (const char* secret :
         {SocialStandIn::kFacebookToken, "Robin Standin", "100001234567890", SocialStandIn::kFacebookAppID}) {
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  // The names of the fields sent are logged, while the loop above shows that the token and the
  // user's details are not.
  EXPECT_TRUE(log.contains("Params: message, type"));
}

// An hour is left on the kept token, so the share goes straight to the feed. The item has both
// fields, which selects the item text and adds the link and picture.
TEST_F(FacebookPostingTest, KeptTokenIsRestoredAndItemPostCarriesPictureAndLink) {
  keepToken(SocialStandIn::kFacebookToken, inSeconds(3600));
  screen->postToFacebook(Value{{"name", "Harbour Café"}, {"app_store_url", "https://apps.example/harbour"}});
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(alertMessage(), "Successfully posted");
  EXPECT_TRUE(dialogRequests().empty()) << "no login dialog with a kept, unexpired token";

  auto feed = feedPosts();
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].formValue("type"), "status");
  EXPECT_EQ(feed[0].formValue("message"), "Check out the Harbour Café iPhone app https://apps.example/harbour");
  EXPECT_EQ(feed[0].formValue("source"), standIn.server().baseUrl() + "/icon/101.png");
  EXPECT_EQ(feed[0].formValue("link"), "https://apps.example/harbour");
}

TEST_F(FacebookPostingTest, ItemWithoutNameOrStoreAddressPromotesTheApp) {
  keepToken(SocialStandIn::kFacebookToken, "0");
  // Each value misses the item branch in its own way: a field absent, null, empty or not a string,
  // or no dictionary at all.
  const Value items[] = {
      Value::object(),
      Value{{"name", "Harbour Café"}},
      Value{{"app_store_url", "https://apps.example/harbour"}},
      Value{{"name", nullptr}, {"app_store_url", "https://apps.example/harbour"}},
      Value{{"name", ""}, {"app_store_url", "https://apps.example/harbour"}},
      Value{{"name", "Harbour Café"}, {"app_store_url", 42}},
      Value::array(),
  };
  for (const Value& item : items) {
    // Requests and alerts pile up across the loop. Without clearing them, the second item would
    // find two feed posts instead of one.
    standIn.server().clearLog();
    platform::AlertView::discardAll();
    screen->postToFacebook(item);
    ASSERT_TRUE(waitUntilSettled());
    auto feed = feedPosts();
    ASSERT_EQ(feed.size(), 1u) << item.dump();
    EXPECT_EQ(feed[0].formValue("message"), kCheckedIn) << item.dump();
    EXPECT_FALSE(feed[0].formValue("link")) << item.dump();
    EXPECT_FALSE(feed[0].formValue("source")) << item.dump();
  }
}

TEST_F(FacebookPostingTest, ExpiredShortOrUndatedTokenCountsAsAbsent) {
  struct Case {
    const char* name;
    std::string token;
    std::string expiry;
  };
  // Each case spoils one half of the pair and keeps the other good, so the refusal can come only
  // from the spoiled half. The two-character token, for example, still has an hour to run.
  const Case cases[] = {
      {"expired a second ago", SocialStandIn::kFacebookToken, inSeconds(-1)},
      {"two characters", "ab", inSeconds(3600)},
      {"no expiry kept", SocialStandIn::kFacebookToken, ""},
      {"expiry unreadable", SocialStandIn::kFacebookToken, "tomorrow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the session in memory, so the case is judged by the kept token alone and not by the
    // login that ended the case before.
    FBRequestWrapper::resetForTesting();
    standIn.server().clearLog();
    keepToken(c.token, c.expiry);
    EXPECT_FALSE(screen->loginUserToFacebook());
    EXPECT_FALSE(FBRequestWrapper::defaultManager()->isLoggedIn());
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(dialogRequests().size(), 1u) << "the login dialog was asked for";
  }
}

TEST_F(FacebookPostingTest, SessionExpiresWhenItsLifetimeRunsOut) {
  standIn.setFacebookExpiresIn(60);
  EXPECT_FALSE(screen->loginUserToFacebook());
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(screen->commentsSent, 1);
  // The first login stored the user id, so this call answers at once, and its post is let go
  // without waiting for a report.
  EXPECT_TRUE(screen->loginUserToFacebook()) << "logged in with a known user id";
  EXPECT_EQ(screen->facebookPostsInFlight(), 0u);

  // One second past the 60-second lifetime. Moving the clock expires the session without a real
  // wait.
  zvtest::manualClock()->advance(platform::Duration(61));
  EXPECT_FALSE(FBRequestWrapper::defaultManager()->isLoggedIn());
  EXPECT_FALSE(screen->loginUserToFacebook()) << "an expired session logs in again";
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(dialogRequests().size(), 2u);
  EXPECT_EQ(screen->commentsSent, 2);
}

TEST_F(FacebookPostingTest, LoginAnswersYesOnlyWithAKnownUserId) {
  keepToken(SocialStandIn::kFacebookToken, inSeconds(3600));
  // Takes up the kept token without learning who the user is, which gives a session with no
  // facebookUserID.
  FBRequestWrapper::defaultManager()->FBSessionBegin(nullptr);
  EXPECT_TRUE(FBRequestWrapper::defaultManager()->isLoggedIn());
  EXPECT_FALSE(screen->loginUserToFacebook()) << "logged in, but no facebookUserID";
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(screen->commentsSent, 1);
  // Only the user id was missing, so it was fetched with the token already held and no dialog page
  // was requested.
  EXPECT_TRUE(dialogRequests().empty());
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("facebookUserID"), "100001234567890");
  EXPECT_TRUE(screen->loginUserToFacebook());
  EXPECT_EQ(screen->commentsSent, 1) << "a YES answer leaves the caller to go on";

  FBRequestWrapper::defaultManager()->FBLogout();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(FBRequestWrapper::defaultManager()->isLoggedIn());
  EXPECT_EQ(kept(kFacebookAccessTokenItem), "");
  EXPECT_EQ(kept(kFacebookExpiryItem), "");
}

TEST_F(FacebookPostingTest, PersonLogsInOnTheDialogPage) {
  standIn.setFacebookAnswer(SocialStandIn::Answer::StayOnPage);
  EXPECT_FALSE(screen->loginUserToFacebook());
  auto dialog = FBRequestWrapper::defaultManager()->facebook->loginDialog();
  ASSERT_NE(dialog, nullptr);
  // The page arrives through the run loop, and until it has loaded there is no link to tap.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !dialog->webView->links().empty(); }, zvtest::kPatience));
  ASSERT_TRUE(dialog->webView->tapLink("Log In"));
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(screen->commentsSent, 1);
  EXPECT_EQ(kept(kFacebookAccessTokenItem), SocialStandIn::kFacebookToken);
  EXPECT_FALSE(dialog->isVisible());
}

// A refusal, a failed page and a closed dialog all have to end the same way: indicator gone, no
// alert, nothing posted and the kept items emptied. The missing alert shows that these shares end
// in failedToLoginUser and not in endPosting.
TEST_F(FacebookPostingTest, LoginThatDoesNotSucceedEndsThePostingQuietly) {
  struct Case {
    const char* name;
    SocialStandIn::Answer answer;
    bool pressCancel;
  };
  const Case cases[] = {
      {"person refuses", SocialStandIn::Answer::Deny, false},
      {"dialog fails", SocialStandIn::Answer::ServerError, false},
      {"person closes the dialog", SocialStandIn::Answer::StayOnPage, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FBRequestWrapper::resetForTesting();
    // The old token has already expired, so the dialog has to open. It also gives the later checks
    // something to find cleared; otherwise an untouched store might be mistaken for an emptied
    // one.
    keepToken("stale-token-from-before", inSeconds(-10));
    standIn.setFacebookAnswer(c.answer);
    screen->postToFacebook(nullptr);
    // Only the page that waits for an answer needs the tap; the other two answers end the dialog
    // by themselves. The text is awaited first, since it is empty until the page has loaded.
    if (c.pressCancel) {
      auto dialog = FBRequestWrapper::defaultManager()->facebook->loginDialog();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !dialog->webView->pageText().empty(); }, zvtest::kPatience));
      EXPECT_NE(dialog->webView->pageText().find("Log in to use your account with the app"), std::string::npos);
      ASSERT_TRUE(platform::Driver().tap("Cancel"));
    }
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(indicator(), nullptr) << "the posting indicator is gone";
    EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    EXPECT_EQ(FBRequestWrapper::defaultManager()->facebook->loginDialog(), nullptr);
    EXPECT_FALSE(dialogRequests().empty());
    EXPECT_EQ(kept(kFacebookAccessTokenItem), "");
    EXPECT_EQ(kept(kFacebookExpiryItem), "");
  }
  EXPECT_TRUE(feedPosts().empty());
  standIn.setFacebookAnswer(SocialStandIn::Answer::Deny);
  EXPECT_FALSE(screen->loginUserToFacebook());
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(screen->commentsSent, 0) << "a failed login sends no comment";
}

TEST_F(FacebookPostingTest, GraphFailuresSayTheyFailedAndKeepTheSession) {
  keepToken(SocialStandIn::kFacebookToken, inSeconds(3600));
  // Only the feed address fails, so the login stands and the error concerns the post alone. That
  // is why the session and the token have to survive.
  standIn.server().setFault("/graph/me/feed", zvserver::Fault::httpStatus(500));
  screen->postToFacebook(nullptr);
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(alertMessage(), "Error while posting, please try later");
  EXPECT_EQ(indicator(), nullptr);
  EXPECT_TRUE(FBRequestWrapper::defaultManager()->isLoggedIn());
  EXPECT_EQ(kept(kFacebookAccessTokenItem), SocialStandIn::kFacebookToken);

  // A token the service no longer honours: "me" answers with an error.
  FBRequestWrapper::resetForTesting();
  // Both halves expect the same message, so an alert left from the first would let the second pass
  // without having failed.
  platform::AlertView::discardAll();
  // Unexpired by its date, so it passes the local check and is turned down only once the server is
  // asked.
  keepToken("revoked-token-42", inSeconds(3600));
  screen->postToFacebook(nullptr);
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(alertMessage(), "Error while posting, please try later");
  // The request log is not cleared between the halves, so a count of one means that the second
  // share stopped before reaching the feed.
  EXPECT_EQ(feedPosts().size(), 1u) << "only the faulted post reached the feed";
}

TEST_F(FacebookPostingTest, PhotoGoesUpAsAFileWithTheCaption) {
  keepToken(SocialStandIn::kFacebookToken, inSeconds(3600));
  platform::Data png = platform::Image::fromFile(zvserver::defaultFixturesDir() / "static/icon/101.png")->pngData();
  screen->postImageToFacebook(platform::Image::fromData(png));
  ASSERT_TRUE(waitUntilSettled());
  EXPECT_EQ(alertMessage(), "Successfully posted");
  auto photos = standIn.server().requestsTo("/graph/me/photos");
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_EQ(photos[0].formValue("message"),
            "I just looked at this photo at Harbour Café using their mobile app, check it out! "
            "https://apps.example/harbour");
  // The picture travels as a file part named "source", whereas an item post sends a picture
  // address as a form value of that name.
  ASSERT_EQ(photos[0].files.size(), 1u);
  EXPECT_EQ(photos[0].files[0].name, "source");
  EXPECT_EQ(photos[0].files[0].contentType, "image/png");
  // Checks that the uploaded bytes decode as an image, not that they equal the original file.
  EXPECT_NE(platform::Image::fromData(photos[0].files[0].content), nullptr);
}

TEST_F(FacebookPostingTest, ClosedScreenIsNeverCalledBack) {
  keepToken(SocialStandIn::kFacebookToken, inSeconds(3600));
  screen->postToFacebook(nullptr);
  // The window holds the screen as its root, so it has to let go before the reset below can drop
  // the last reference.
  window->setRootViewController(nullptr);
  std::weak_ptr<SharingScreen> gone = screen;
  screen.reset();
  // The post has not been waited for, yet the screen is gone: a post under way must not keep its
  // delegate alive.
  EXPECT_TRUE(gone.expired());
  // The post has ended and what it posted has run.
  ASSERT_TRUE(platform::RunLoop::main().runUntil(
      [] { return platform::activity::pending() == 0 && platform::RunLoop::main().runUntilIdle() == 0; },
      zvtest::kPatience));
  // A finished or failed share would have shown an alert, so none here means that the report never
  // reached the closed screen.
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
}

}  // namespace
}  // namespace zv
