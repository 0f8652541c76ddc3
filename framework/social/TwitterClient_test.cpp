/*
 * Drives TwitterClient through whole sign-ins and status updates against SocialStandIn, with a
 * real window so that presenting and closing the screen can be checked. RecordingDelegate turns
 * the callbacks into lines of text in order of arrival, and the tests wait on the main run loop
 * until enough lines are there, then compare them. Between them the tests cover approval, reuse of
 * a kept record, the ways a sign-in can end without success, and updates that are refused or never
 * sent.
 */
#include "framework/social/TwitterClient.h"

#include <gtest/gtest.h>

#include "framework/social/TwitterSignInController.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using zvtest::SocialStandIn;

// Keeps one record whatever the username, so clients sharing the delegate share the authorisation.
// After a clear, record holds an empty string, not nullopt.
class RecordingDelegate : public TwitterClientDelegate {
 public:
  void storeCachedTwitterOAuthData(const std::string& data, const std::string&) override {
    record = data;
    events.push_back(data.empty() ? "record cleared" : "record stored");
  }
  std::optional<std::string> cachedTwitterOAuthDataForUsername(const std::string&) override { return record; }
  void authenticatedWithUsername(TwitterClient&, const std::string& username) override {
    events.push_back("signed in as " + username);
  }
  void authenticationFailed(TwitterClient&) override { events.push_back("sign-in failed"); }
  void authenticationCanceled(TwitterClient&) override { events.push_back("sign-in cancelled"); }
  void requestSucceeded(TwitterClient&, const std::string& id) override { events.push_back("sent " + id); }
  void requestFailed(TwitterClient&, const std::string& id, const platform::Error& e) override {
    events.push_back("failed " + id + ": " + std::to_string(e.code) + " " + e.message);
  }

  std::optional<std::string> record;
  std::vector<std::string> events;
};

class TwitterClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->setRootViewController(root);
    window->makeKeyAndVisible();
  }

  std::shared_ptr<TwitterClient> makeClient() {
    auto client = TwitterClient::create(delegate);
    client->consumerKey = SocialStandIn::kConsumerKey;
    client->consumerSecret = SocialStandIn::kConsumerSecret;
    return client;
  }
  // count is the total since events was last emptied, not the number of new ones, so later waits
  // in a test use higher numbers. Gives false when kPatience runs out.
  bool waitForEvents(std::size_t count) {
    return platform::RunLoop::main().runUntil([&] { return delegate->events.size() >= count; }, zvtest::kPatience);
  }
  // Presents the client's sign-in screen, as a sharer does.
  std::shared_ptr<platform::ViewController> presentSignIn(TwitterClient& client) {
    auto screen = client.loginController();
    if (screen) root->presentModalViewController(screen, true);
    return screen;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  SocialStandIn standIn;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
};

TEST_F(TwitterClientTest, SignsInThroughTheAuthorisationPageAndPostsSignedStatuses) {
  auto client = makeClient();
  // Asked for ahead of the screen: loginController then uses the token if it is ready, or relies
  // on the fetch under way without sending another.
  client->requestRequestToken();
  EXPECT_FALSE(client->isAuthorized());
  auto screen = presentSignIn(*client);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(root->modalViewController(), screen);

  // One sign-in yields two events, and the record must be stored before the client reports
  // success.
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"record stored", "signed in as harbour_fan"}));
  EXPECT_EQ(root->modalViewController(), nullptr) << "the sign-in screen went away";
  EXPECT_TRUE(client->isAuthorized());
  EXPECT_EQ(client->username(), "harbour_fan");
  ASSERT_TRUE(delegate->record);
  EXPECT_NE(delegate->record->find("oauth_token=777-access-token-"), std::string::npos);
  // The record carries the person's token but must not carry the app's own secret.
  EXPECT_EQ(delegate->record->find(SocialStandIn::kConsumerSecret), std::string::npos);

  // Text the encodings disagree on: spaces, reserved characters, non-ASCII.
  std::string status = "Café & \"friends\" at 100% + more: ☕ ~*!";
  std::string id = client->sendUpdate(status);
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(delegate->events[2], "sent " + id);
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{status});
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);

  auto update = standIn.server().requestsTo("/twitter/1.1/statuses/update.json");
  ASSERT_EQ(update.size(), 1u);
  EXPECT_TRUE(update[0].secure);
  EXPECT_EQ(update[0].header("Content-Type"), "application/x-www-form-urlencoded");
}

// The second client starts with no token or name; loginController finds the record through
// isAuthorized and so returns no screen.
TEST_F(TwitterClientTest, KeptRecordServesANewClientWithoutSignIn) {
  auto first = makeClient();
  presentSignIn(*first);
  ASSERT_TRUE(waitForEvents(2));

  auto second = makeClient();
  EXPECT_EQ(second->loginController(), nullptr) << "the delegate's record authorises";
  EXPECT_EQ(second->username(), "harbour_fan");
  second->sendUpdate("From another screen");
  ASSERT_TRUE(waitForEvents(3));
  EXPECT_EQ(delegate->events.back().rfind("sent ", 0), 0u) << delegate->events.back();

  second->clearAccessToken();
  EXPECT_EQ(delegate->events.back(), "record cleared");
  // isAuthorized asks the delegate again here, and the empty record it gets back must not count as
  // authorisation.
  EXPECT_FALSE(second->isAuthorized());
}

// Each case ends a sign-in in its own way and expects exactly one event, a closed screen and no
// authorisation.
TEST_F(TwitterClientTest, SignInThatDoesNotSucceedReportsHowItEnded) {
  struct Case {
    const char* name;
    SocialStandIn::Answer answer;
    bool pressCancel;
    bool withoutKey;
    const char* event;
  };
  const Case cases[] = {
      {"person refuses", SocialStandIn::Answer::Deny, false, false, "sign-in cancelled"},
      {"person closes the page", SocialStandIn::Answer::StayOnPage, true, false, "sign-in cancelled"},
      {"page fails", SocialStandIn::Answer::ServerError, false, false, "sign-in failed"},
      {"no consumer key set", SocialStandIn::Answer::Approve, false, true, "sign-in failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->events.clear();
    standIn.setTwitterAnswer(c.answer);
    auto client = makeClient();
    // Even without a key the screen must be returned and presented, because the client posts the
    // failure to the run loop.
    if (c.withoutKey) client->consumerKey.clear();
    auto screen = presentSignIn(*client);
    ASSERT_NE(screen, nullptr);
    if (c.pressCancel) {
      auto dialog = std::dynamic_pointer_cast<TwitterSignInController>(screen)->dialogView();
      // Waits for the page text, so that Cancel is pressed with the authorisation page showing and
      // not during loading.
      ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !dialog->webView->pageText().empty(); }, zvtest::kPatience));
      EXPECT_NE(dialog->webView->pageText().find("Authorize the app to use your account?"), std::string::npos);
      ASSERT_TRUE(platform::Driver().tap("Cancel"));
    }
    ASSERT_TRUE(waitForEvents(1));
    EXPECT_EQ(delegate->events, std::vector<std::string>{c.event});
    EXPECT_EQ(root->modalViewController(), nullptr);
    // An optional holding "" would fail this too, so it shows that nothing was stored, not even an
    // empty record.
    EXPECT_FALSE(delegate->record);
    EXPECT_FALSE(client->isAuthorized());
  }
  // Shows that the failures above did not come from requests the service turned down.
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
}

TEST_F(TwitterClientTest, PersonApprovesOnTheAuthorisationPage) {
  standIn.setTwitterAnswer(SocialStandIn::Answer::StayOnPage);
  auto client = makeClient();
  auto screen = std::dynamic_pointer_cast<TwitterSignInController>(presentSignIn(*client));
  ASSERT_NE(screen, nullptr);
  auto page = screen->dialogView()->webView;
  // Links appear only once the page has loaded; until one is tapped, the sign-in must stay open
  // without events.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !page->links().empty(); }, zvtest::kPatience));
  EXPECT_TRUE(delegate->events.empty()) << "the page waits for the person";
  ASSERT_TRUE(page->tapLink("Authorize app"));
  ASSERT_TRUE(waitForEvents(2));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"record stored", "signed in as harbour_fan"}));
  EXPECT_EQ(root->modalViewController(), nullptr);
}

TEST_F(TwitterClientTest, RefusedUpdatesAndForgedSignaturesFail) {
  auto client = makeClient();
  presentSignIn(*client);
  ASSERT_TRUE(waitForEvents(2));
  client->sendUpdate("Same words");
  ASSERT_TRUE(waitForEvents(3));
  client->sendUpdate("Same words");
  ASSERT_TRUE(waitForEvents(4));
  // Identifiers count up per client, so the second update is "update-2"; the code and message come
  // from the service's reply.
  EXPECT_EQ(delegate->events[3], "failed update-2: 403 Status is a duplicate.");

  // A client whose secret is not the one the service knows signs wrongly.
  auto forger = makeClient();
  forger->consumerSecret = "not-the-secret";
  // The kept record authorises this client, so the update really is sent and fails on its
  // signature, not for want of a sign-in.
  std::string id = forger->sendUpdate("Forged");
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(delegate->events[4], "failed " + id + ": 401 Could not authenticate you.");
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 1);
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{"Same words"});
}

// With no record kept, sendUpdate makes its own 401 error, and the empty request list proves that
// the code did not come from the service.
TEST_F(TwitterClientTest, UpdateWithoutAuthorisationFailsWithoutARequest) {
  auto client = makeClient();
  std::string id = client->sendUpdate("Nobody signed in");
  EXPECT_TRUE(delegate->events.empty()) << "answered later, never from inside the call";
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(delegate->events[0], "failed " + id + ": 401 Not signed in to Twitter");
  EXPECT_TRUE(standIn.server().requests().empty());
}

}  // namespace
}  // namespace zv
