#include <gtest/gtest.h>

#include "features/community/FanCommentViewController.h"
#include "features/community/FanWallViewController.h"
#include "features/community/testing/CommunityTabs.h"
#include "features/community/testing/FanWallHostPage.h"
#include "framework/social/AMSharing.h"
#include "framework/social/FBRequestWrapper.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TwitterSignInController.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Value;

// The replies written in the fixture and the expected queries and bodies spell this number out as
// "70", so the two have to change together.
constexpr int kFanWallTab = 70;
// An access record kept from an earlier Twitter sign-in.
constexpr const char* kKeptTwitterRecord = "oauth_token=kept-token&oauth_token_secret=kept-secret&screen_name=harbour_fan";

// Twenty copies of a 74-character sentence, 1480 characters in all: enough lines at the phone's
// text width to push a row past the 450-point limit.
std::string longComment() {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "The brass section tore the roof off and the crowd sang every chorus back. ";
  return text;
}

// Fixture for a wall of its own on tab 70, with helpers for signing in, reading alerts and
// building the exact body a post should have.
class FanWallTab : public zvtest::CommunityTabs {
 protected:
  void SetUp() override {
    CommunityTabs::SetUp();
    addPicture("maya.png", zvtest::solidPng(16, 16, {200, 80, 40, 255}));
    // The two records differ on purpose. The first has a picture, a short text and three replies;
    // the second has no picture, a text too long for its row and a count of 0, which the cell
    // shows as an invitation to reply.
    Value comments = Value::array(
        {Value{{"id", "11"},
               {"image", urlOf("maya.png")},
               {"name", "Maya"},
               {"comment", "Great gig last night, the horns were unreal!"},
               {"time_ago", "2 hours ago"},
               {"replies", "3"}},
         Value{{"id", "12"}, {"image", ""}, {"name", "Tom"}, {"comment", longComment()}, {"time_ago", "1 day ago"},
               {"replies", "0"}}});
    // The second argument names just the part of the query that picks this reply; the real request
    // also carries app_code, device and version.
    writeReply("fan_wall", "tab_id=70", Value::array({Value{{"comments", comments}}}).dump());
    writeReply("fan_wall", "parent_id=11&tab_id=70",
               Value::array({Value{{"comments", Value::array({Value{{"id", "21"},
                                                                    {"image", ""},
                                                                    {"name", "Sam"},
                                                                    {"comment", "Same here, best night of the year."},
                                                                    {"time_ago", "1 hour ago"}}})}}})
                   .dump());
    // A comment without replies is answered with one placeholder record of id 0, not with an empty
    // list.
    writeReply("fan_wall", "parent_id=12&tab_id=70",
               Value::array({Value{{"comments", Value::array({Value{{"id", "0"}, {"comment", "No comments"}}})}}})
                   .dump());
    // The server keeps every comment and answers with nothing.
    writeReply("fan_wall_post", "", "", ".txt");
  }

  // Builds a new controller on each call, so a test can open a second wall and see what survives
  // from the first, such as a login.
  std::shared_ptr<FanWallViewController> openWall() {
    return open<FanWallViewController>(Value{{"ViewController", "FanWallViewController"},
                                             {"TabLabel", "Fan Wall"},
                                             {"tab_id", std::to_string(kFanWallTab)},
                                             {"NavigationController", "YES"}});
  }

  // Null when the row's cell is not a FanWallTableCell. The path is section 0, then the row.
  std::shared_ptr<FanWallTableCell> cellAt(FanWallViewController& wall, int row) {
    return std::dynamic_pointer_cast<FanWallTableCell>(wall.m_tableView->cellForRowAtIndexPath({0, row}));
  }

  // The sheet's Twitter button; the stand-in approves, the box opens 1.1 s on.
  void signInWithTwitter(FanWallViewController& wall) {
    // An ASSERT that fails in here leaves only this helper and the calling test runs on, so
    // callers check the signed-in state or the open box themselves.
    ASSERT_TRUE(driver.pressAlertButton("Twitter"));
    ASSERT_TRUE(runUntil([&] { return wall.signIn->m_loggedIn; }));
    platform::RunLoop::main().runUntilIdle();
    // The delay before the box opens runs on the run loop's clock. Moving that clock by the wall's
    // own constant opens the box without a real wait and stays right if the constant changes.
    platform::RunLoop::main().advance(platform::Duration(FanWallViewController::kAfterTwitterDelaySeconds));
    platform::RunLoop::main().runUntilIdle();
    // The wall reloads as it shows again once the sign-in screen has gone.
    waitForLoad(wall);
  }

  // Title, message and first button of the alert shown last. With no alert the result is empty: a
  // comparison with three strings then fails plainly, while at(0) throws.
  std::vector<std::string> alertTexts() const {
    auto alerts = platform::AlertView::visibleAlerts();
    if (alerts.empty()) return {};
    return {alerts.back()->title, alerts.back()->message, alerts.back()->buttonTitleAtIndex(0)};
  }

  // Joins the fields in the given order and encodes the values but not the names. An empty value
  // keeps its name: tab_id "70" followed by fb_id "" gives "tab_id=70&fb_id=".
  static std::string expectedBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields)
      body += (body.empty() ? "" : "&") + name + "=" + platform::percentEncodeQueryComponent(value);
    return body;
  }

  // The digest a Twitter user's post should carry: MD5 over the key followed directly by the
  // screen name. It is put together here from its parts, not asked of CommunitySignIn, so a change
  // in the app's own calculation shows up as a failure.
  static std::string twitterDigest() {
    return platform::md5Hex(std::string(SocialSettings::kDefaultFanWallDigestKey) +
                                zvtest::SocialStandIn::kTwitterScreenName,
                            false);
  }
};

// Covers the path from list to replies: the wall's request, the row heights, then the second
// request that names the tapped comment as parent_id.
TEST_F(FanWallTab, ListsTheWallsCommentsAndOpensAComment) {
  auto wall = openWall();
  ASSERT_TRUE(wall);
  EXPECT_EQ(server->requestsTo("/iphone/fan_wall.php").at(0).query,
            (zvserver::NameValues{{"app_code", kBusiness}, {"device", "iphone"}, {"tab_id", "70"}, {"version", "4"}}));
  EXPECT_GOLDEN(driver.tree(), "fanwall-list");

  // A reply count below one invites a reply; the long comment stops at 450 points.
  EXPECT_EQ(cellAt(*wall, 0)->lblResponses->text, "3");
  EXPECT_EQ(cellAt(*wall, 1)->lblResponses->text, "Reply");
  // The height is stored in the record as text with six decimals, so the limit reads "450.000000"
  // and not "450".
  EXPECT_EQ(platform::stringValue(wall->comments[1], "lenght"), "450.000000");
  EXPECT_DOUBLE_EQ(cellAt(*wall, 1)->frame().height(), 450);
  // The text label follows the capped row, not the full text: it gets 80 points less than the row,
  // 450 - 80 = 370.
  EXPECT_DOUBLE_EQ(cellAt(*wall, 1)->lblComment->frame().height(), 370);
  // A short comment: its measured text and the row's room around it.
  double shortText = platform::measureText("Great gig last night, the horns were unreal!", platform::Font::systemFont(11),
                                           228)
                         .height;
  // 228 is the width the text wraps at on the phone and 90 is kRowPadding. A text measured at 28
  // points would give a row of 118.
  EXPECT_DOUBLE_EQ(platform::doubleValue(wall->comments[0], "lenght"), shortText + 90);

  ASSERT_TRUE(driver.tap("Maya"));
  auto replies = std::dynamic_pointer_cast<FanCommentViewController>(navigation->topViewController());
  ASSERT_TRUE(replies);
  waitForLoad(*replies);
  // Wall and replies are served by the same script; parent_id is what tells them apart. This
  // request carries neither device nor version, unlike the wall's.
  EXPECT_EQ(server->requestsTo("/iphone/fan_wall.php").back().query,
            (zvserver::NameValues{{"app_code", kBusiness}, {"parent_id", "11"}, {"tab_id", "70"}}));
  EXPECT_EQ(replies->lblComment->text, "Great gig last night, the horns were unreal!");
  // The list starts under the comment's text.
  EXPECT_DOUBLE_EQ(replies->m_tableView->frame().y(), replies->lblComment->frame().height() + 100);
  EXPECT_GOLDEN(driver.tree(), "fanwall-replies");
  // Replies open nothing further.
  ASSERT_TRUE(driver.tap("Sam"));
  EXPECT_EQ(navigation->topViewController(), replies);
}

// A wall whose server stops answering says its comments could not be
// loaded; a tap on that asks again.
TEST_F(FanWallTab, AWallThatCannotLoadSaysSoAndATapRetries) {
  // Set before the wall opens, so that its very first load fails and there are no earlier comments
  // to fall back on.
  server->setFault("/iphone/fan_wall.php", zvserver::Fault::droppedConnection());
  auto wall = openWall();
  ASSERT_TRUE(wall);
  EXPECT_GOLDEN(tree(), "fanwall-failed");
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  waitForLoad(*wall);
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
  EXPECT_GT(wall->comments.size(), 0u);

  // The second failure differs from the first: comments are already loaded and the whole server is
  // gone. The notice has to appear for a refresh as well as for a first load.
  server->stop();
  wall->refreshData();
  waitForLoad(*wall);
  EXPECT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"));
}

// A comment's replies that fail to load say so under the comment, whose
// picture, name and text stay in sight.
TEST_F(FanWallTab, RepliesThatCannotLoadSaySoUnderTheComment) {
  auto wall = openWall();
  ASSERT_TRUE(wall);
  // Set only once the wall has loaded. The replies come from the same script, so an earlier fault
  // would break the wall and leave no row to tap.
  server->setFault("/iphone/fan_wall.php", zvserver::Fault::truncatedBody());
  ASSERT_TRUE(driver.tap("Maya"));
  auto replies = std::dynamic_pointer_cast<FanCommentViewController>(navigation->topViewController());
  ASSERT_TRUE(replies);
  waitForLoad(*replies);
  auto notice = driver.findText("The content could not be loaded.\nTap here to retry");
  ASSERT_TRUE(notice);
  // The views compared may sit in different parents, where their frames share no origin;
  // converting the bounds to window coordinates makes them comparable.
  auto inWindow = [](const platform::View& view) { return view.convertRect(view.bounds(), nullptr); };
  // The notice must clear both the text and the picture, since either one can reach further down
  // depending on the comment's length.
  EXPECT_GE(inWindow(*notice).y(), inWindow(*replies->lblComment).maxY());
  EXPECT_GE(inWindow(*notice).y(), inWindow(*replies->imgPiccy).maxY());
  EXPECT_GOLDEN(tree(), "fanwall-replies-failed");
  server->clearFaults();
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  waitForLoad(*replies);
  EXPECT_TRUE(driver.findText("Sam"));
}

// The server's id 0 record is shown as a row but must not act as a comment, neither on the wall
// nor among the replies. Tabs 71 and 72 keep these replies apart from the fixture's tab 70.
TEST_F(FanWallTab, TheNoCommentsRowsOpenNothing) {
  writeReply("fan_wall", "tab_id=71",
             Value::array({Value{{"comments", Value::array({Value{{"id", "0"}, {"comment", "No comments"}}})}}}).dump());
  auto wall = open<FanWallViewController>(
      Value{{"ViewController", "FanWallViewController"}, {"TabLabel", "Quiet Wall"}, {"tab_id", "71"}, {"NavigationController", "YES"}});
  ASSERT_TRUE(wall);
  EXPECT_FALSE(driver.findText("Reply")) << "the placeholder is no comment to answer";
  ASSERT_TRUE(driver.tap("No comments"));
  EXPECT_EQ(navigation->topViewController(), wall);
  // The tap must not leave the row highlighted either.
  EXPECT_FALSE(wall->m_tableView->indexPathForSelectedRow());

  // The replies of a comment nobody answered: the server's placeholder as a plain row.
  writeReply("fan_wall", "tab_id=72",
             Value::array({Value{{"comments", Value::array({Value{{"id", "13"},
                                                                  {"name", "Lee"},
                                                                  {"comment", "Anyone going on Sunday?"},
                                                                  {"time_ago", "4 days ago"},
                                                                  {"replies", "0"}}})}}})
                 .dump());
  // This wall has a real comment, id 13, whose replies hold nothing but the placeholder, so here
  // the tap does open the replies screen.
  writeReply("fan_wall", "parent_id=13&tab_id=72",
             Value::array({Value{{"comments", Value::array({Value{{"id", "0"}, {"comment", "No comments"}}})}}}).dump());
  wall = open<FanWallViewController>(
      Value{{"ViewController", "FanWallViewController"}, {"TabLabel", "Sunday Wall"}, {"tab_id", "72"}, {"NavigationController", "YES"}});
  ASSERT_TRUE(driver.tap("Lee"));
  auto replies = std::dynamic_pointer_cast<FanCommentViewController>(navigation->topViewController());
  ASSERT_TRUE(replies);
  waitForLoad(*replies);
  ASSERT_EQ(replies->m_tableView->numberOfRowsInSection(0), 1);
  auto placeholder = replies->m_tableView->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(placeholder);
  // The placeholder is drawn by a cell kind of its own, so a reused comment cell with its picture
  // and name cannot turn up in its place.
  EXPECT_EQ(placeholder->reuseIdentifier(), "NoCommentsCell");
  ASSERT_TRUE(driver.tap("No comments"));
  EXPECT_EQ(navigation->topViewController(), replies);
  EXPECT_GOLDEN(driver.tree(), "fanwall-replies-none");
}

// The full path without a kept record: credentials screen, comment box, post, reload, then a reply
// from the next screen using the same login.
TEST_F(FanWallTab, SignsInWithTwitterPostsACommentAndAReply) {
  zvtest::SocialStandIn standIn;
  // Capturing starts before the sign-in, so the later search for the digest key covers the login
  // as well as the post.
  platform::LogCapture log;
  auto wall = openWall();
  ASSERT_TRUE(wall);
  ASSERT_TRUE(driver.tap("Add"));
  EXPECT_GOLDEN(driver.tree(), "fanwall-signin-sheet");
  signInWithTwitter(*wall);
  ASSERT_FALSE(shell->presented.empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<TwitterSignInController>(shell->presented.back()));
  // A Twitter login has one name for both uses: the screen name is the account's id and also the
  // name shown with the comment.
  EXPECT_EQ(wall->signIn->m_strTID, zvtest::SocialStandIn::kTwitterScreenName);
  EXPECT_EQ(wall->signIn->m_strName, zvtest::SocialStandIn::kTwitterScreenName);
  EXPECT_TRUE(AMSharing::twitterAuthData()) << "the access record is kept in the secure store";
  ASSERT_FALSE(wall->m_commentView->hidden);
  EXPECT_TRUE(wall->m_textComment->isFirstResponder());

  // Taken after the sign-in helper has waited for its own reload; otherwise that load could be
  // mistaken for the one that follows the post.
  std::size_t loads = server->requestsTo("/iphone/fan_wall.php").size();
  ASSERT_TRUE(driver.type("Loved it"));
  EXPECT_GOLDEN(driver.tree(), "fanwall-comment-box");
  ASSERT_TRUE(driver.tap("Post"));
  // Read straight after the tap with no waiting: by the time the tap returns, the post has reached
  // the server and its answer has raised the alert.
  auto posts = server->requestsTo("/iphone/fan_wall_post.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  // The body is compared as one string, so the order of the fields counts as much as their values.
  // For a Twitter user fb_id is still sent, but empty.
  EXPECT_EQ(posts[0].body, expectedBody({{"hash", twitterDigest()},
                                         {"tab_id", "70"},
                                         {"fb_id", ""},
                                         {"tw_id", "harbour_fan"},
                                         {"name", "harbour_fan"},
                                         {"comment", "Loved it"},
                                         {"app_code", kBusiness},
                                         {"device", "iphone"}}));
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Success", "Your comment has been added!", "Thanks"}));
  ASSERT_TRUE(driver.pressAlertButton("Thanks"));
  EXPECT_TRUE(wall->m_commentView->hidden);
  EXPECT_EQ(wall->m_textComment->text, "");
  // Only a count above the earlier one shows that the wall asked again for its comments after the
  // post.
  EXPECT_TRUE(runUntil([&] { return server->requestsTo("/iphone/fan_wall.php").size() > loads; }));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(SocialSettings::kDefaultFanWallDigestKey), std::string::npos);

  // The replies screen is signed in from the start: the box opens at once.
  waitForLoad(*wall);
  ASSERT_TRUE(driver.tap("Maya"));
  auto replies = std::dynamic_pointer_cast<FanCommentViewController>(navigation->topViewController());
  ASSERT_TRUE(replies);
  waitForLoad(*replies);
  ASSERT_TRUE(driver.tap("Add"));
  // No sheet appears because the replies screen took over the wall's login.
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  ASSERT_FALSE(replies->m_commentView->hidden);
  EXPECT_GE(replies->m_commentView->frame().y(), replies->imgBubble->frame().maxY())
      << "the comment being answered stays in sight";
  ASSERT_TRUE(driver.type("Me too"));
  std::size_t replyLoads = server->requestsTo("/iphone/fan_wall.php").size();
  ASSERT_TRUE(driver.tap("Post"));
  posts = server->requestsTo("/iphone/fan_wall_post.php");
  ASSERT_EQ(posts.size(), 2u);
  // A reply has the same fields as a comment up to app_code, then ends with parent_id where the
  // wall's own post has device.
  EXPECT_EQ(posts[1].body, expectedBody({{"hash", twitterDigest()},
                                         {"tab_id", "70"},
                                         {"fb_id", ""},
                                         {"tw_id", "harbour_fan"},
                                         {"name", "harbour_fan"},
                                         {"comment", "Me too"},
                                         {"app_code", kBusiness},
                                         {"parent_id", "11"}}));
  ASSERT_TRUE(driver.pressAlertButton("Thanks"));
  EXPECT_TRUE(runUntil([&] { return server->requestsTo("/iphone/fan_wall.php").size() > replyLoads; }));
}

// Unlike Twitter, Facebook opens the box without the 1.1 second delay, so running the loop until
// idle is enough and the clock is not moved.
TEST_F(FanWallTab, FacebookSignInOpensTheBoxAndIsRememberedByTheNextWall) {
  zvtest::SocialStandIn standIn;
  auto wall = openWall();
  ASSERT_TRUE(wall);
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Facebook"));
  ASSERT_TRUE(runUntil([&] { return wall->signIn->m_loggedIn; }));
  platform::RunLoop::main().runUntilIdle();
  // The user id is also kept in the user defaults, outside this wall's own sign-in object.
  EXPECT_EQ(wall->signIn->m_strFBID, platform::UserDefaults::standard().stringForKey("facebookUserID"));
  EXPECT_FALSE(wall->signIn->m_strFBID.empty());
  EXPECT_FALSE(wall->m_commentView->hidden) << "the box opens once the login is through";
  ASSERT_TRUE(driver.type("Hello"));
  ASSERT_TRUE(driver.tap("Post"));
  auto post = server->requestsTo("/iphone/fan_wall_post.php").at(0);
  // For a Facebook user the digest is made from the user id, with the Twitter name left empty.
  EXPECT_EQ(post.formValue("hash"), CommunitySignIn::fanWallDigest(wall->signIn->m_strFBID, ""));
  EXPECT_EQ(post.formValue("fb_id"), wall->signIn->m_strFBID);
  EXPECT_EQ(post.formValue("name"), wall->signIn->m_strName);
  ASSERT_TRUE(driver.pressAlertButton("Thanks"));

  // A later wall finds the login open: no dialog, the box at once.
  std::size_t dialogs = standIn.server().requestsTo("/facebook/dialog/oauth").size();
  // The new wall still shows the sheet, because each wall starts without a chosen account. Picking
  // Facebook then signs in at once, so nothing is waited for before the checks.
  auto next = openWall();
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Facebook"));
  EXPECT_TRUE(next->signIn->m_loggedIn);
  EXPECT_FALSE(next->m_commentView->hidden);
  EXPECT_EQ(standIn.server().requestsTo("/facebook/dialog/oauth").size(), dialogs);
}

// What reaches the server of a comment, on a wall of its own and under a page.
struct FanWallBodyCase {
  // Becomes the end of the test's name, so it may hold letters and digits but no spaces or
  // punctuation.
  const char* name;
  std::string comment;
  bool embedded;
};

// Runs one posting test for each text and place of the wall, on top of the fixture's server
// replies.
class FanWallBodies : public FanWallTab, public ::testing::WithParamInterface<FanWallBodyCase> {};

TEST_P(FanWallBodies, EveryValueArrivesAsTyped) {
  // The Twitter access record kept from an earlier sign-in: no credentials screen.
  AMSharing::storeTwitterAuthData(kKeptTwitterRecord);
  const auto& c = GetParam();
  // The reply is filed under the encoded form of the id, while the page below is given the plain
  // "vid 42". Only the embedded case asks for it.
  writeReply("fan_wall", "yt_id=vid%2042", Value::array({Value{{"comments", Value::array()}}}).dump());
  std::shared_ptr<FanWallViewController> wall;
  std::shared_ptr<zvtest::FanWallHostPage> page;
  if (c.embedded) {
    page = zvtest::FanWallHostPage::create("vid 42", kFanWallTab);
    auto nav = std::make_shared<platform::NavigationController>(page);
    navigation = nav;
    showPage(nav);
    // The page makes its wall itself; the test just borrows it and waits for its first load.
    wall = page->wall;
    waitForLoad(*wall);
    ASSERT_TRUE(driver.tap("Add"));
  } else {
    wall = openWall();
    ASSERT_TRUE(driver.tap("Add"));
  }
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  EXPECT_TRUE(shell->presented.empty()) << "a kept record signs in without a screen";
  ASSERT_FALSE(wall->m_commentView->hidden);
  ASSERT_TRUE(driver.type(c.comment));
  ASSERT_TRUE(driver.tap("Post"));
  auto post = server->requestsTo("/iphone/fan_wall_post.php").at(0);
  EXPECT_EQ(post.formValue("comment"), c.comment);
  EXPECT_EQ(post.formValue("tab_id"), "70");
  // A wall of its own must leave yt_id out altogether: an empty value would not equal nullopt.
  EXPECT_EQ(post.formValue("yt_id"), c.embedded ? std::optional<std::string>("vid 42") : std::nullopt);
  // The raw body is checked as well as the decoded value. Unencoded, "Fish & chips after" would
  // end at the ampersand, and the plus in "2+2=4 encores" would be read as a space. The
  // surrounding "&" signs show that the value is complete.
  EXPECT_NE(post.body.find("&comment=" + platform::percentEncodeQueryComponent(c.comment) + "&"), std::string::npos)
      << post.body;
  EXPECT_EQ(alertTexts().at(0), "Success");
}

INSTANTIATE_TEST_SUITE_P(
    Comments, FanWallBodies,
    ::testing::Values(FanWallBodyCase{"Ampersand", "Fish & chips after", false},
                      FanWallBodyCase{"EqualsAndPlus", "2+2=4 encores", false},
                      FanWallBodyCase{"NonAscii", "Ça valait le détour, Øystein! 🎺", false},
                      FanWallBodyCase{"EmbeddedUnderAVideo", "Watch the solo at 3:10 & again", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A post that was not kept keeps the box and its text.
struct FanWallFailureCase {
  const char* name;
  // Breaks the exchange itself. Without a fault the server answers normally, with serverText as
  // its body.
  std::optional<zvserver::Fault> fault;
  // Left empty, the fixture's empty answer stays in place, which the app takes as success; such a
  // case therefore needs a fault.
  std::string serverText;
  std::string message;
  // The kind of reply file the text is written to; the error page uses ".html" so that it is
  // served as a page.
  const char* extension = ".txt";
};

// Must match the app's wording letter for letter. The test also uses it to tell which cases should
// leave a line in the log.
const std::string kFanWallGenericProblem = "There was a problem - the comment could not be sent. Please try again.";

class FanWallFailures : public FanWallTab, public ::testing::WithParamInterface<FanWallFailureCase> {};

// Whatever went wrong, the alert is dismissed with the box still open, the text unchanged and the
// wall not reloaded, so the user can try again.
TEST_P(FanWallFailures, ShowTheErrorAndKeepTheText) {
  AMSharing::storeTwitterAuthData(kKeptTwitterRecord);
  const auto& c = GetParam();
  if (c.fault) server->setFault("/iphone/fan_wall_post.php", *c.fault);
  if (!c.serverText.empty()) writeReply("fan_wall_post", "", c.serverText, c.extension);
  auto wall = openWall();
  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  ASSERT_TRUE(driver.type("Encore!"));
  std::size_t loads = server->requestsTo("/iphone/fan_wall.php").size();
  platform::LogCapture log;
  ASSERT_TRUE(driver.tap("Post"));
  EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Error", c.message, "Okay"}));
  // The cause is logged only when the user sees the general message. A refusal in the server's own
  // words is shown as it came and logs nothing.
  EXPECT_EQ(log.contains("fan wall: the comment's post failed"), c.message == kFanWallGenericProblem)
      << "a failure's cause is logged";
  ASSERT_TRUE(driver.pressAlertButton("Okay"));
  EXPECT_FALSE(wall->m_commentView->hidden);
  EXPECT_EQ(wall->m_textComment->text, "Encore!");
  // Lets any queued work run first; a reload still waiting in the loop would otherwise escape the
  // count below.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(server->requestsTo("/iphone/fan_wall.php").size(), loads);
}

// Any non-empty answer is a refusal; the cases differ in whether its text can be shown. Short
// plain text is quoted, with a line break at its end removed. The binary reply needs its explicit
// length of 12, since a plain literal would stop at the first zero byte, after 8.
INSTANTIATE_TEST_SUITE_P(
    Posts, FanWallFailures,
    ::testing::Values(
        FanWallFailureCase{"ServerError", zvserver::Fault::httpStatus(500), "", kFanWallGenericProblem},
        FanWallFailureCase{"DroppedConnection", zvserver::Fault::droppedConnection(), "", kFanWallGenericProblem},
        FanWallFailureCase{"RefusedWithText", std::nullopt, "Comments are closed tonight",
                           "There was a problem - Comments are closed tonight"},
        FanWallFailureCase{"RefusedWithALineBreakAfter", std::nullopt, "Comments are closed tonight\r\n",
                           "There was a problem - Comments are closed tonight"},
        // Replies that are no message of the server's: the app's words instead.
        FanWallFailureCase{"BytesThatAreNoText", std::nullopt, std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12),
                           kFanWallGenericProblem},
        FanWallFailureCase{"AnErrorPage", std::nullopt,
                           "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>",
                           kFanWallGenericProblem, ".html"},
        FanWallFailureCase{"AJsonRecord", std::nullopt, R"({"error":"1"})", kFanWallGenericProblem},
        FanWallFailureCase{"ControlCharacters", std::nullopt, "Fatal error:\x1b[31m line\nat 12",
                           kFanWallGenericProblem},
        FanWallFailureCase{"TooLongForAnAlert", std::nullopt, std::string(600, 'x'), kFanWallGenericProblem}),
    [](const auto& info) { return std::string(info.param.name); });

// A post whose answer came after the limit may have been kept: before the
// same comment is sent again, the wall is asked whether it shows it.
TEST_F(FanWallTab, ACommentWhoseAnswerCameTooLateIsLookedUpBeforeItIsSentAgain) {
  // The kept record signs each of the three walls in without a credentials screen.
  AMSharing::storeTwitterAuthData(kKeptTwitterRecord);
  // One second is the limit for an answer, far below the 60 seconds the server is told to hold it,
  // so the first post of each case runs out of time.
  platform::UrlConnection::setTimeoutLimit(platform::Duration(1));
  platform::setUrlTimeoutsOnTheClock(true);
  struct Case {
    const char* name;
    bool keptByTheServer;
    bool wallReadable;
    // Posts expected over both taps, the timed-out one included: 1 means that the second tap sent
    // nothing.
    std::size_t posts;
    const char* alert;
  };
  const Case cases[] = {
      {"kept: not sent again", true, true, 1, "Success"},
      {"not kept: sent again", false, true, 2, "Success"},
      {"the wall unreadable: not sent", true, false, 1, "Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a text of its own, so a comment shown for one case cannot be taken for the
    // comment of the next.
    const std::string text = std::string("Encore! ") + c.name;
    // The server's record runs on through all the cases, so each counts from where the last one
    // ended.
    const std::size_t before = server->requestsTo("/iphone/fan_wall_post.php").size();
    server->setFault("/iphone/fan_wall_post.php", zvserver::Fault::delayed(std::chrono::seconds(60)));
    auto wall = openWall();
    ASSERT_TRUE(driver.tap("Add"));
    ASSERT_TRUE(driver.pressAlertButton("Twitter"));
    ASSERT_TRUE(driver.type(text));
    {
      // Lets the time run out only once the server has received the post, which makes it a comment
      // that may have been kept. The enclosing block ends this before the second tap, whose
      // requests must be answered normally.
      zvtest::TimeOutWhenHeld held(
          [&] { return server->requestsTo("/iphone/fan_wall_post.php").size() > before; }, platform::Duration(1));
      ASSERT_TRUE(driver.tap("Post"));
    }
    EXPECT_EQ(alertTexts(), (std::vector<std::string>{"Error", kFanWallGenericProblem, "Okay"}));
    ASSERT_TRUE(driver.pressAlertButton("Okay"));

    server->clearFaults();
    // Replaces the fixture's comments. When the server kept the post, the wall lists it under the
    // signed-in name, because the lookup goes by poster as well as text.
    Value shown = Value::array();
    if (c.keptByTheServer)
      shown.push_back(Value{{"id", "13"}, {"image", ""}, {"name", "harbour_fan"}, {"comment", text},
                            {"time_ago", "just now"}, {"replies", "0"}});
    writeReply("fan_wall", "tab_id=70", Value::array({Value{{"comments", shown}}}).dump());
    // With the wall unreadable nobody can tell whether the comment was kept, so the app reports an
    // error and does not risk posting it twice.
    if (!c.wallReadable) server->setFault("/iphone/fan_wall.php", zvserver::Fault::httpStatus(500));
    ASSERT_TRUE(driver.tap("Post"));
    // Traced per case: kept gives 1 + 0 = 1, not kept gives 1 + 1 = 2, unreadable gives 1 + 0 = 1.
    EXPECT_EQ(server->requestsTo("/iphone/fan_wall_post.php").size() - before, c.posts);
    EXPECT_EQ(alertTexts().at(0), c.alert);
    // The last alert is never answered here; left open, it would still be showing when the next
    // case starts tapping.
    platform::AlertView::discardAll();
    server->clearFaults();
  }
}

// Follows a wall inside a host page: the id it asks by, the height calls it makes while a comment
// is written, and where the replies open.
TEST_F(FanWallTab, AnEmbeddedWallAnswersToItsHostPage) {
  AMSharing::storeTwitterAuthData(kKeptTwitterRecord);
  writeReply("fan_wall", "yt_id=track-9", Value::array({Value{{"comments", Value::array({Value{
                                                                                 {"id", "31"},
                                                                                 {"image", ""},
                                                                                 {"name", "Ana"},
                                                                                 {"comment", "This track!"},
                                                                                 {"time_ago", "5 min ago"},
                                                                                 {"replies", "1"}}})}}})
                                                  .dump());
  auto page = zvtest::FanWallHostPage::create("track-9", kFanWallTab);
  navigation = std::make_shared<platform::NavigationController>(page);
  showPage(navigation);
  waitForLoad(*page->wall);
  auto query = server->requestsTo("/iphone/fan_wall.php").at(0).query;
  // An embedded wall asks by yt_id and sends no tab_id, though the page was given a tab and the
  // replies screen receives it later.
  EXPECT_EQ(query, (zvserver::NameValues{{"app_code", kBusiness}, {"device", "iphone"}, {"version", "4"},
                                         {"yt_id", "track-9"}}));
  EXPECT_EQ(page->calls, (std::vector<std::string>{"descrese"})) << "the host lays the wall out itself";

  ASSERT_TRUE(driver.tap("Add"));
  ASSERT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);
  EXPECT_EQ(platform::ActionSheet::visibleSheets()[0]->title, "Choose Login Account");
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  EXPECT_EQ(page->calls, (std::vector<std::string>{"descrese", "increase"}));
  EXPECT_GOLDEN(driver.tree(), "fanwall-embedded-writing");
  ASSERT_TRUE(driver.tap("Cancel"));
  // Cancelling hands the area back: each "increase" is followed by a "descrese", after the one
  // made when the wall first appeared.
  EXPECT_EQ(page->calls, (std::vector<std::string>{"descrese", "increase", "descrese"}));
  EXPECT_TRUE(page->wall->m_commentView->hidden);

  // The comment's replies open over the host page, on its navigation controller.
  ASSERT_TRUE(driver.tap("Ana"));
  auto replies = std::dynamic_pointer_cast<FanCommentViewController>(navigation->topViewController());
  ASSERT_TRUE(replies);
  // The record holds its id as the text "31"; the replies screen keeps it as a number.
  EXPECT_EQ(replies->m_parentID, 31);
  EXPECT_EQ(replies->tab_id, kFanWallTab);
  EXPECT_TRUE(replies->signIn->m_loggedIn);
}

TEST_F(FanWallTab, OnATabletTheSheetHangsFromTheAddButton) {
  // Set before the wall opens, because the row heights are measured during loading and depend on
  // the device's text width.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto wall = openWall();
  ASSERT_TRUE(wall);
  ASSERT_TRUE(driver.tap("Add"));
  auto sheets = platform::ActionSheet::visibleSheets();
  ASSERT_EQ(sheets.size(), 1u);
  // Facebook, Twitter and Cancel.
  EXPECT_EQ(sheets[0]->numberOfButtons(), 3);
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(0), "Facebook");
  EXPECT_EQ(sheets[0]->buttonTitleAtIndex(1), "Twitter");
  // On the tablet the text wraps at 700 points instead of 228, so the same comment needs fewer
  // lines and may stay under the limit. The expected height is therefore worked out with the same
  // cap, and to_string gives the six decimals of the stored text.
  EXPECT_EQ(platform::stringValue(wall->comments[1], "lenght"),
            std::to_string(std::min(450.0, platform::measureText(longComment(), platform::Font::systemFont(11), 700)
                                                   .height +
                                               90)));
  EXPECT_GOLDEN(driver.tree(), "fanwall-tablet-sheet");
  ASSERT_TRUE(driver.pressAlertButton("Cancel"));
  EXPECT_FALSE(wall->signIn->m_loggedIn);
}

}  // namespace
}  // namespace zv
