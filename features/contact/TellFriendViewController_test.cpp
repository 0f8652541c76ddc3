#include "features/contact/TellFriendViewController.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "features/contact/ContactScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/content/AMCache.h"
#include "framework/settings/BuildSettings.h"
#include "framework/social/SocialSettings.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/services/compose/MailComposeViewController.h"
#include "platform/services/compose/MessageComposeViewController.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "testing/Golden.h"
#include "testing/TempDir.h"

namespace zv {
namespace {

using platform::Value;

constexpr int kTellFriendTab = 27;
constexpr const char* kBuildKey = "BuildKey0123456789abcd";                      // 22
constexpr const char* kBuildSecret = "BuildSecret0123456789abcdefghijklmnopqrs";  // 40
constexpr const char* kBuildFacebook = "111111111111111";

// Holds what the tests share: known settings before each one, and helpers to open the tab, read
// the sheet and send from a composer.
class TellFriendTab : public zvtest::FeatureTabs {
 protected:
  TellFriendTab() : FeatureTabs("contacttest", ContactScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    auto& social = SocialSettings::shared();
    social.twitterConsumerKey = kBuildKey;
    social.twitterConsumerSecret = kBuildSecret;
    social.facebookAppID = kBuildFacebook;
    // The name and the link both contain "&", so the mail has to show it escaped and the text
    // message has to show it as it is.
    platform::UserDefaults::standard().setObject(
        "settings", Value{{"AppName", "Harbour Café & Bar"}, {"AppStoreURL", "https://apps.example.com/harbour?a=1&b=2"}});
  }
  void TearDown() override {
    // The tablet test changes the device profile for the whole process; without the reset the
    // tests after it would run as on a tablet.
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  // The tab from the factory; reply null: the server has no reply for it.
  std::shared_ptr<TellFriendViewController> openTab(const Value& reply, int tab = kTellFriendTab) {
    // The feed is an array with the reply as its one element. With a null reply nothing is
    // written, and the load fails.
    if (!reply.is_null()) writeFeed("tellfriend", tab, Value::array({reply}));
    return std::dynamic_pointer_cast<TellFriendViewController>(open(Value{{"ViewController", "TellFriendViewController"},
                                                                          {"TabLabel", "Tell a Friend"},
                                                                          {"tab_id", std::to_string(tab)},
                                                                          {"NavigationController", "YES"}}));
  }
  // Titles of the sheet opened last, in index order, or an empty list when none is up. Comparing
  // the whole list therefore also checks the order that SheetButton relies on.
  std::vector<std::string> sheetButtons() const {
    auto sheets = platform::ActionSheet::visibleSheets();
    if (sheets.empty()) return {};
    std::vector<std::string> titles;
    for (int i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
    return titles;
  }
  // The composer's To field (the topmost text field), typed into, and Send.
  void addressAndSend(const std::string& to) {
    std::shared_ptr<platform::View> field;
    // The fields may sit in different parents, so their own frames can't be compared: each one's
    // bounds are converted to a common space first, and the smallest y wins.
    for (const auto& v : driver.findAllOfClass("TextField"))
      if (!field || v->convertRect(v->bounds(), nullptr).y() < field->convertRect(field->bounds(), nullptr).y())
        field = v;
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
    // check of the outbox.
    ASSERT_TRUE(field);
    ASSERT_TRUE(driver.tapView(field));
    ASSERT_TRUE(driver.type(to));
    ASSERT_TRUE(driver.tap("Send"));
    // Lets the work queued by Send finish, so that the outbox holds the message when the caller
    // reads it.
    platform::RunLoop::main().runUntilIdle();
  }
  static std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as written, line ends included, for the MIME reader.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Follows one opened screen through two shares, first a mail and then a text, and reads both back
// from the outbox.
TEST_F(TellFriendTab, RecommendsTheAppByMailAndBySMS) {
  addPicture("harbour.png", zvtest::solidPng(32, 32, {20, 90, 160, 255}));
  auto screen = openTab(Value{{"image", urlOf("harbour.png")}, {"name", "Harbour Café"}});
  ASSERT_TRUE(screen);
  EXPECT_EQ(server->requestsTo("/iphone/tellfriend.php").at(0).query,
            (zvserver::NameValues{{"app_code", business}, {"device", "iphone"}, {"tab_id", "27"}, {"version", "4"}}));
  ASSERT_TRUE(screen->imgBackground->image) << "the background arrived";
  EXPECT_EQ(screen->imgBackground->contentMode, platform::ContentMode::ScaleToFill);

  ASSERT_TRUE(driver.tap("Share"));
  // Cancel is listed after the four ways to share, so their indexes still run from 0 to 3.
  EXPECT_EQ(sheetButtons(),
            (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter", "Share by SMS", "Cancel"}));
  EXPECT_GOLDEN(driver.tree(), "tellfriend-sheet");
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  platform::RunLoop::main().runUntilIdle();
  ASSERT_FALSE(shell->presented.empty());
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(mail);
  EXPECT_GOLDEN(driver.tree(), "tellfriend-mail");
  addressAndSend("friend@example.com");

  // The same screen is used again, which also shows that Share still works after a mail has been
  // sent.
  ASSERT_TRUE(driver.tap("Share"));
  ASSERT_TRUE(driver.pressAlertButton("Share by SMS"));
  platform::RunLoop::main().runUntilIdle();
  auto sms = std::dynamic_pointer_cast<platform::MessageComposeViewController>(shell->presented.back());
  ASSERT_TRUE(sms);
  addressAndSend("07700900123");

  auto sent = platform::Outbox::list();
  // Exactly two messages, and the checks below count on sending order: the mail at 0, the text at
  // 1.
  ASSERT_EQ(sent.size(), 2u);
  auto message = servicestest::readMime(readFile(platform::Outbox::folder() / sent[0]));
  EXPECT_EQ(message.header("to"), "friend@example.com");
  EXPECT_EQ(message.header("subject"), "Harbour Café & Bar iPhone app");
  // The HTML is the first part of a mail made of parts, or the body itself when there are none.
  std::string body = message.parts.empty() ? message.body : message.parts[0].body;
  // The link is written out twice, escaped for HTML.
  EXPECT_NE(body.find("Hi,<br />I've been using the Harbour Café &amp; Bar iPhone app and I think you should take a "
                      "look!<br /><a href=\"https://apps.example.com/harbour?a=1&amp;b=2\">"
                      "https://apps.example.com/harbour?a=1&amp;b=2</a>"),
            std::string::npos)
      << body;
  // The text message shares its wording with the tweet and is not HTML: "&" stands unescaped in
  // both the name and the link.
  EXPECT_NE(readFile(platform::Outbox::folder() / sent[1])
                .find("I just checked into Harbour Café & Bar using their mobile app, check it out! "
                      "https://apps.example.com/harbour?a=1&b=2"),
            std::string::npos);
}

TEST_F(TellFriendTab, FacebookPostsTheRepliesAppWithTheRepliesApplicationId) {
  // The stand-in knows the business's application id only, not the build's.
  zvtest::SocialStandIn standIn;
  SocialSettings::shared().facebookAppID = kBuildFacebook;
  auto screen = openTab(Value{{"name", "Harbour Café"},
                              {"app_store_url", "https://apps.example.com/harbour-cafe"},
                              {"facebook_api_key", zvtest::SocialStandIn::kFacebookAppID}});
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Share"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  // Runs the loop until no post is under way, and gives up after ten seconds instead of hanging.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->facebookPostsInFlight() == 0; },
                                                 platform::Duration(10.0)));
  auto dialog = standIn.server().requestsTo("/facebook/dialog/oauth");
  ASSERT_EQ(dialog.size(), 1u);
  // Had the reply's id not replaced the build's, the sign-in request would carry the row of ones
  // here.
  EXPECT_EQ(dialog[0].queryValue("client_id"), zvtest::SocialStandIn::kFacebookAppID);
  auto feed = standIn.server().requestsTo("/graph/me/feed");
  ASSERT_EQ(feed.size(), 1u);
  // Name and link are the reply's: the settings would have given "Harbour Café & Bar" and the
  // address with the query.
  EXPECT_EQ(feed[0].formValue("message"), "Check out the Harbour Café iPhone app https://apps.example.com/harbour-cafe");
}

TEST_F(TellFriendTab, TwitterSharesWithTheBuildSettingsPairWhenTheReplyBringsNone) {
  zvtest::SocialStandIn standIn;
  // Only the services' addresses stay from the stand-in: the identifiers
  // come from the build's settings file, read as at start-up.
  auto& social = SocialSettings::shared();
  // Emptied first, so that a pair found later can have come only from the settings file.
  social.twitterConsumerKey.clear();
  social.twitterConsumerSecret.clear();
  social.facebookAppID.clear();
  zvtest::TempDir config;
  auto file = config.path() / "settings.json";
  // The unnamed stream is destroyed at the end of this statement, which closes the file, so the
  // text is complete before load reads it.
  std::ofstream(file) << Value{{"content_server", server->baseUrl()},
                               {"ca_file", standIn.server().caFile().string()},
                               {"twitter_key", zvtest::SocialStandIn::kConsumerKey},
                               {"twitter_secret", zvtest::SocialStandIn::kConsumerSecret},
                               {"facebook_app_id", kBuildFacebook}}
                             .dump();
  std::map<std::string, std::string> environment{{"ZV_SETTINGS_FILE", file.string()}};
  std::vector<std::string> warnings;
  // The lookup answers as getenv does, with null for a name it does not have. The pointers it
  // returns point into the map, which stays unchanged while load runs.
  BuildSettings::load(
      [&](const char* name) -> const char* {
        auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      &warnings)
      .apply();
  EXPECT_TRUE(warnings.empty());

  // Capturing starts before the tab opens, so the feed load and the tweet are both covered by the
  // search at the end.
  platform::LogCapture log;
  auto screen = openTab(Value{{"name", "Harbour Café"}, {"image", ""}});
  ASSERT_TRUE(screen);
  // The reply has no Facebook id, so this is the value from the settings file, written by the
  // fallback.
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), kBuildFacebook);
  ASSERT_TRUE(driver.tap("Share"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  // The outcome is shown in an alert, so the wait ends when one appears, or after ten seconds.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); },
                                                 platform::Duration(10.0)));
  EXPECT_GOLDEN(driver.tree(), "tellfriend-twitter-posted");
  // The stand-in accepts only requests signed with its own pair.
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
  // No rejected request would also be true if nothing had been sent; the list proves that one
  // tweet arrived and was accepted.
  EXPECT_EQ(standIn.verifiedStatuses(),
            std::vector<std::string>{"I just checked into Harbour Café & Bar using their mobile app, check it out! "
                                     "https://apps.example.com/harbour?a=1&b=2"});
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(zvtest::SocialStandIn::kConsumerSecret), std::string::npos);
}

// The "image" field holds either an address or the picture itself in base64, told apart by length.
// The test takes both sides of the limit: an address of exactly 100 characters is still fetched,
// and a longer text is decoded.
TEST_F(TellFriendTab, ABackgroundOfMoreThanAHundredCharactersIsThePictureItself) {
  auto png = zvtest::solidPng(8, 8, {200, 40, 40, 255});
  std::string inline64 = platform::base64Encode(png);
  // Checks the test's own data: a shorter text would be taken for an address and prove nothing
  // about inline pictures.
  ASSERT_GT(inline64.size(), 100u);
  // A file name that makes the address exactly 100 characters long.
  std::string name = urlOf("");
  // The name starts out as the address with no file name. If that were 40 characters, 100 - 40 - 4
  // gives 56 letters, and with the 4 of ".png" the whole comes to 100. The part before the name
  // must not exceed 96, as the subtraction is unsigned.
  name = std::string(100 - name.size() - 4, 'p') + ".png";
  addPicture(name, png);
  ASSERT_EQ(urlOf(name).size(), 100u);

  auto byAddress = openTab(Value{{"image", urlOf(name)}}, 86);
  ASSERT_TRUE(byAddress);
  // One request for the file shows that the text was used as an address.
  EXPECT_EQ(requestsFor(name), 1u);
  EXPECT_TRUE(byAddress->imgBackground->image);

  auto inlined = openTab(Value{{"image", inline64}}, 87);
  ASSERT_TRUE(inlined);
  ASSERT_TRUE(inlined->imgBackground->image);
  // The 8 by 8 size is that of the decoded picture, while the view around it still fills the
  // screen.
  EXPECT_EQ(inlined->imgBackground->image->size(), (platform::Size{8, 8}));
  EXPECT_EQ(inlined->imgBackground->frame(), inlined->view()->bounds());
}

TEST_F(TellFriendTab, OnATabletTheSheetHasNoSMSAndFacebookAndTwitterPostAsOnAPhone) {
  zvtest::SocialStandIn standIn;
  // Set before the tab opens, because the "device" value in the request follows the profile, as do
  // the sheet's entries.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto screen = openTab(Value{{"name", "Harbour Café"},
                              {"app_store_url", "https://apps.example.com/harbour-cafe"},
                              {"twitter_key", zvtest::SocialStandIn::kConsumerKey},
                              {"twitter_secret", zvtest::SocialStandIn::kConsumerSecret},
                              {"facebook_api_key", zvtest::SocialStandIn::kFacebookAppID}});
  ASSERT_TRUE(screen);
  EXPECT_EQ(server->requestsTo("/iphone/tellfriend.php").at(0).queryValue("device"), "ipad");
  ASSERT_TRUE(driver.tap("Share"));
  // Neither the text message nor Cancel is there, and the three that remain keep the phone's
  // order.
  EXPECT_EQ(sheetButtons(), (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter"}));
  EXPECT_GOLDEN(driver.tree(), "tellfriend-tablet-sheet");

  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->facebookPostsInFlight() == 0; },
                                                 platform::Duration(10.0)));
  auto feed = standIn.server().requestsTo("/graph/me/feed");
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].formValue("message"), "Check out the Harbour Café iPhone app https://apps.example.com/harbour-cafe");
  // The end of the post and the alert are waited for separately, so the message is read only once
  // an alert is up.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); },
                                                 platform::Duration(10.0)));
  EXPECT_EQ(platform::AlertView::visibleAlerts().back()->message, "Successfully posted");
  // The alert has to go before the next share: the wait for the tweet's alert would otherwise end
  // at once on this one.
  ASSERT_TRUE(driver.pressAlertButton("OK"));

  ASSERT_TRUE(driver.tap("Share"));
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  ASSERT_TRUE(platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); },
                                                 platform::Duration(10.0)));
  EXPECT_GOLDEN(driver.tree(), "tellfriend-tablet-twitter-posted");
  EXPECT_EQ(standIn.rejectedTwitterRequests(), 0);
  EXPECT_EQ(standIn.verifiedStatuses(),
            std::vector<std::string>{"I just checked into Harbour Café & Bar using their mobile app, check it out! "
                                     "https://apps.example.com/harbour?a=1&b=2"});
  ASSERT_TRUE(driver.pressAlertButton("Dismiss"));

  // With no Cancel on the sheet, a tap beside it closes it and shares nothing.
  auto presentedBefore = shell->presented.size();
  ASSERT_TRUE(driver.tap("Share"));
  // Halfway across the 768 point width and far above the button, whose top is at 800 in the view.
  ASSERT_TRUE(driver.tapAt(platform::Point{384, 300}));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  EXPECT_EQ(shell->presented.size(), presentedBefore) << "no composer or sign-in page";
  // Still one post and one tweet, those made earlier in this test, so the tap added neither.
  EXPECT_EQ(standIn.server().requestsTo("/graph/me/feed").size(), 1u);
  EXPECT_EQ(standIn.verifiedStatuses().size(), 1u);
}

// Runs the replies of a table through the screen: a full set, half a pair, empty strings and a
// failed load. Only the full set may replace the build's identifiers.
TEST_F(TellFriendTab, TheReplysIdentifiersReplaceTheBuildsOnlyWhenItBringsThem) {
  struct Case {
    Value reply;  // null: the load fails
    const char *key, *secret, *facebook;
  };
  const Case cases[] = {
      {Value{{"twitter_key", "ReplyKey"}, {"twitter_secret", "ReplySecret"}, {"facebook_api_key", "222222222222222"}},
       "ReplyKey", "ReplySecret", "222222222222222"},
      // Half a pair is no pair: the build's stays.
      {Value{{"twitter_key", "ReplyKey"}, {"facebook_api_key", ""}}, kBuildKey, kBuildSecret, kBuildFacebook},
      {Value{{"twitter_key", ""}, {"twitter_secret", ""}}, kBuildKey, kBuildSecret, kBuildFacebook},
      {nullptr, kBuildKey, kBuildSecret, kBuildFacebook},
  };
  // Each case gets its own tab number and so its own feed address. A reply cached for one case
  // can't answer the next, which matters most for the load that has to fail.
  int tab = 85;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    // A value that neither the build nor a reply uses: it must be gone afterwards, even when the
    // load fails, which proves that the screen wrote the default itself.
    platform::UserDefaults::standard().setString("FacebookAPPID", "999");
    auto screen = openTab(c.reply, tab++);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->twitterOAuthConsumerKey, c.key);
    EXPECT_EQ(screen->twitterOAuthConsumerSecret, c.secret);
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), c.facebook);
    // The Share button works whatever the reply.
    ASSERT_TRUE(driver.tap("Share"));
    // Four ways to share and Cancel, as on any phone.
    EXPECT_EQ(sheetButtons().size(), 5u);
    // Closes the sheet, so that the next case starts with none on the screen.
    ASSERT_TRUE(driver.pressAlertButton("Cancel"));
  }
}

TEST_F(TellFriendTab, TheBusinesssKeysStayOutOfTheLogAndItsCachedReplyIsTheUsersAlone) {
  platform::LogCapture log;
  // All three values contain "Xyz", so one search finds any of them. The screen does not read the
  // Facebook secret itself, but a log of the raw reply would show it.
  auto screen = openTab(Value{{"twitter_key", "ReplyKeyXyz0123456789a"},
                              {"twitter_secret", "ReplySecretXyz0123456789abcdefghijklmnop"},
                              {"facebook_secret", "FacebookSecretXyz"}});
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Share"));
  // Sharing is part of the test, so lines logged while a mail is made up are searched as well.
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  platform::RunLoop::main().runUntilIdle();
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("Xyz"), std::string::npos) << line;
    EXPECT_EQ(line.find(kBuildSecret), std::string::npos) << line;
  }
  AMCache::waitForWrites();  // cache files land from a background queue
  auto cached = AMCache::getCacheFilePath(screen->detailURL());
  ASSERT_TRUE(std::filesystem::exists(cached));
  struct stat info {};
  ASSERT_EQ(::stat(cached.c_str(), &info), 0);
  // Read and write for the owner and nothing for anyone else; the mask drops the file type bits
  // that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(cached.parent_path().c_str(), &info), 0);
  // For the folder only the group's and others' bits are checked, and all of them must be clear.
  EXPECT_EQ(info.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace zv
