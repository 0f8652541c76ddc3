// The tweet composer tab from its descriptor: the counter, the checks
// before sending, the recipient and hashtag lists, and a Twitter sign-in
// and status update against the stand-in's imitation, which checks every
// signature.
#include <gtest/gtest.h>

#include "features/tweet/TweetScreens.h"
#include "features/tweet/TwitterSelectionListViewController.h"
#include "features/tweet/TwitterShareViewController.h"
#include "framework/social/AMSharing.h"
#include "framework/social/TwitterSignInController.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/ui/NavigationController.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

constexpr int kTweetTab = 496;

// Each test opens the composer from its tab descriptor, works it through the driver, and then
// reads the composer's own fields, the shown alert or the screen on top.
class TweetTab : public zvtest::FeatureTabs {
 protected:
  TweetTab() : FeatureTabs("tweettest", TweetScreens::registerScreens) {}

  std::shared_ptr<TwitterShareViewController> openComposer() {
    return open<TwitterShareViewController>(tabDescriptor("TwitterShareViewController", "Tweet", kTweetTab));
  }
  // Types text into the tweet as a person would.
  void typeTweet(const std::string& text) {
    // The field is found by this text. Tests that already have a tweet clear it first, so that the
    // field ends up holding just the new text.
    ASSERT_TRUE(driver.tap("Enter Tweet here"));
    ASSERT_TRUE(driver.type(text));
  }
  // Gives title, message and first button in one list, so a test compares all three at once.
  // Without an alert the list is empty, and the comparison fails instead of reading a null
  // pointer.
  std::vector<std::string> lastAlert() const {
    auto alert = shownAlert();
    if (!alert) return {};
    return {alert->title, alert->message, alert->buttonTitleAtIndex(0)};
  }
  // Back from the list on top: the composer merges what was chosen.
  void backToComposer() {
    ASSERT_TRUE(driver.goBack());
    settleAll();
  }
};

TEST_F(TweetTab, TheCounterAddsTheMentionAndTurnsRedPast140) {
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  EXPECT_GOLDEN(tree(), "tweet-composer");
  // The mention "@ZembraVaru " is 11 characters and a space, hence 12 before anything is typed.
  EXPECT_EQ(composer->lblCounter->text, "Counter: 12") << "an empty tweet counts the mention";
  struct Case {
    std::string text;
    const char* counter;
    // 128 letters and the mention make exactly 140, which is still allowed; one more turns the
    // counter red. The last case is 12 for the mention, 5 for the word and its space, and 2 for
    // the emoji: 19.
    bool red;
  } cases[] = {{std::string(128, 'a'), "Counter: 140", false},
               {std::string(129, 'a'), "Counter: 141", true},
               // Each é is one unit, each emoji two, as the service counts.
               {"caf\xC3\xA9 \xF0\x9F\x8E\xB7", "Counter: 19", false}};
  for (const auto& c : cases) {
    // Cleared directly on the view, not through the driver; the typing that follows brings the
    // counter up to date.
    composer->textView->text.clear();
    typeTweet(c.text);
    EXPECT_EQ(composer->lblCounter->text, c.counter);
    EXPECT_EQ(composer->lblCounter->textColor == platform::Color::black(), !c.red) << c.counter;
  }
}

TEST_F(TweetTab, TheMentionComesFromTheBusinessSettings) {
  // Stored before the composer opens, so that it starts with these values. Recipients are left out
  // on purpose to show that each missing setting falls back on its own.
  platform::UserDefaults::standard().setObject(
      "settings", Value{{"TweetMentionPrefix", "@QuaysideHall "},
                        {"TweetHashtags", Value::array({"#QuaysideJazz", "#HarbourNights"})},
                        {"TweetDisclosure", "Our notice."}});
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  // "@QuaysideHall " is 13 characters and a space.
  EXPECT_EQ(composer->lblCounter->text, "Counter: 14");
  ASSERT_TRUE(driver.tap("Info"));
  EXPECT_EQ(lastAlert(), (std::vector<std::string>{"Disclosure", "Our notice.", "Ok"}));
  EXPECT_EQ(composer->settings.hashtags, (std::vector<std::string>{"#QuaysideJazz", "#HarbourNights"}));
  EXPECT_EQ(composer->settings.recipients, TweetSettings::builtIn().recipients) << "no list given: the built-in one";
}

TEST_F(TweetTab, SendingChecksLengthThenEmptinessThenPostsSigned) {
  zvtest::SocialStandIn standIn;
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  // Signed out: the credentials screen first, then the checks.
  ASSERT_TRUE(driver.tap("Send"));
  // The sign-in takes several turns of the run loop, so the test waits for its result instead of
  // checking right after the tap.
  ASSERT_TRUE(runUntil([&] { return composer->isLogin; }));
  ASSERT_FALSE(shell->presented.empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<TwitterSignInController>(shell->presented.back()));
  settleAll();
  // No second tap on Send was made: the finished sign-in resumes the send that asked for it, and
  // the empty tweet is then refused.
  EXPECT_EQ(lastAlert(), (std::vector<std::string>{"Error", "Tweet can not be empty", "OK"}));
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  // 129 letters and the 12 of the mention make 141, one past the limit.
  typeTweet(std::string(129, 'x'));
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(lastAlert(), (std::vector<std::string>{"Error", "Please reduce number of characters to 140", "OK"}));
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  composer->textView->text.clear();
  typeTweet("See you at the quay tonight");
  ASSERT_TRUE(driver.tap("Send"));
  ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
  EXPECT_EQ(lastAlert(), (std::vector<std::string>{"Posted", "Successfully sent to Twitter", "Dismiss"}));
  // The mention goes out in front of the typed text, although the text view does not show it.
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{"@ZembraVaru See you at the quay tonight"});
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
  EXPECT_EQ(composer->textView->text, "See you at the quay tonight") << "the text stays";
}

TEST_F(TweetTab, AKeptSignInSendsAtOnceAndARefusalSaysSo) {
  zvtest::SocialStandIn standIn;
  // The kept sign-in is a query string. Its token was not issued by the imitation, so the composer
  // counts as signed in while the service will refuse the post.
  AMSharing::storeTwitterAuthData("oauth_token=stale&oauth_token_secret=stale&screen_name=harbour_fan");
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  typeTweet("Hello");
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_TRUE(shell->presented.empty()) << "a kept record: no credentials screen";
  ASSERT_TRUE(runUntil([&] { return shownAlert() != nullptr; }));
  // The imitation does not know the kept token: the service refuses it.
  EXPECT_EQ(lastAlert(),
            (std::vector<std::string>{"Failed", "Sorry, there was a problem posting to Twitter. Please try again later.",
                                      "Dismiss"}));
  EXPECT_TRUE(standIn.verifiedStatuses().empty());
  // A refused post leaves the text in place, so the user can send it again.
  EXPECT_EQ(composer->textView->text, "Hello");
}

TEST_F(TweetTab, ChosenRecipientsGoBeforeTheTextAndHashtagsAfterInTapOrder) {
  // With a sign-in already kept, the lists open without the credentials screen, and nothing here
  // is sent, so no imitation is needed.
  AMSharing::storeTwitterAuthData("oauth_token=kept&oauth_token_secret=kept&screen_name=harbour_fan");
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  typeTweet("Great night");
  // A reference into the composer's settings, valid as long as the composer lives.
  const auto& tags = composer->settings.hashtags;
  ASSERT_TRUE(driver.tap("Hashtags"));
  auto list = topAs<TwitterSelectionListViewController>();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->twitterAccountType, "hashTags");
  EXPECT_GOLDEN(tree(), "tweet-hashtags");
  // Tapped in the reverse of their order in the list, so the merged text can show that tap order
  // counts.
  ASSERT_TRUE(driver.tap(tags[1]));
  ASSERT_TRUE(driver.tap(tags[0]));
  ASSERT_TRUE(driver.tap(tags[2]));
  ASSERT_TRUE(driver.tap(tags[2])) << "a second tap unchooses";
  // Row 2 was tapped twice and must have lost its checkmark, while row 0 keeps the one from its
  // single tap.
  auto row = list->masterTable->cellForRowAtIndexPath({0, 2});
  EXPECT_EQ(row->accessoryType, platform::TableViewCellAccessoryType::None);
  EXPECT_EQ(list->masterTable->cellForRowAtIndexPath({0, 0})->accessoryType,
            platform::TableViewCellAccessoryType::Checkmark);
  // Row index 1 is the second row, so it carries the even colour.
  EXPECT_EQ(list->masterTable->cellForRowAtIndexPath({0, 1})->backgroundView()->backgroundColor, root->evenRowColour);
  backToComposer();
  EXPECT_EQ(composer->textView->text, "Great night " + tags[1] + " " + tags[0]);

  const auto& people = composer->settings.recipients;
  ASSERT_TRUE(driver.tap("Recipients"));
  ASSERT_TRUE(topAs<TwitterSelectionListViewController>());
  // The hashtags chosen before must not show up as chosen recipients: this list starts out empty.
  EXPECT_TRUE(topAs<TwitterSelectionListViewController>()->selectionArray.empty()) << "no choice kept";
  ASSERT_TRUE(driver.tap(people[3]));
  backToComposer();
  // The second merge builds on the text left by the first: the recipient goes in front and the
  // hashtags stay where they were.
  EXPECT_EQ(composer->textView->text, people[3] + " Great night " + tags[1] + " " + tags[0]);
  EXPECT_FALSE(composer->twitterSelectionListViewController) << "merged once, then let go";
}

TEST_F(TweetTab, ReturningWithNothingChosenAddsOneSpaceOrNothing) {
  // The space that would separate a choice from the text is added even when nothing was chosen:
  // after the text for hashtags, before it for recipients. An empty tweet stays empty.
  struct Case {
    const char* button;
    std::string before, after;
  } cases[] = {{"Hashtags", "Hi", "Hi "}, {"Recipients", "Hi", " Hi"}, {"Hashtags", "", ""}};
  AMSharing::storeTwitterAuthData("oauth_token=kept&oauth_token_secret=kept&screen_name=harbour_fan");
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  for (const auto& c : cases) {
    // One composer serves all the cases, so the text is set afresh to wipe out the previous
    // result.
    composer->textView->text = c.before;
    ASSERT_TRUE(driver.tap(c.button));
    backToComposer();
    EXPECT_EQ(composer->textView->text, c.after) << c.button << " '" << c.before << "'";
  }
}

TEST_F(TweetTab, RecipientsAfterACredentialsSignInOpenTheList) {
  zvtest::SocialStandIn standIn;
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.tap("Recipients"));
  ASSERT_TRUE(runUntil([&] { return composer->isLogin; }));
  settleAll();
  // The list opens without a second tap on Recipients, because the sign-in carries on with the
  // action that started it.
  auto list = topAs<TwitterSelectionListViewController>();
  ASSERT_TRUE(list);
  // The comparison is exact, so this spelling has to match the value the composer sets.
  EXPECT_EQ(list->twitterAccountType, "receipients");
  EXPECT_EQ(list->masterData, composer->settings.recipients);
}

TEST_F(TweetTab, ADeniedSignInLeavesTheComposerSignedOut) {
  zvtest::SocialStandIn standIn;
  // Set before the tap, so that the sign-in it starts already meets the refusal.
  standIn.setTwitterAnswer(zvtest::SocialStandIn::Answer::Deny);
  auto composer = openComposer();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.tap("Hashtags"));
  // A denied sign-in never sets isLogin, so there is no condition to wait for; the test lets all
  // work under way end and then checks that nothing changed.
  settleWorkUnderWay();
  EXPECT_FALSE(composer->isLogin);
  EXPECT_FALSE(topAs<TwitterSelectionListViewController>());
  EXPECT_TRUE(standIn.verifiedStatuses().empty());
}

}  // namespace
}  // namespace zv
