// The event page's Comments, Attend and Gallery tabs as a user meets them:
// the events tab from its descriptor, an event tapped, the strip's tabs,
// the sign-in sheet, the composer and the upload screen, against the
// stand-in server.
#include <gtest/gtest.h>

#include "features/events/CommentPostViewController.h"
#include "features/events/EventManagerDetailViewController.h"
#include "features/events/EventsManagerViewController.h"
#include "features/events/EventsScreens.h"
#include "features/events/PhotoUploadViewController.h"
#include "features/media/GalleryViewController.h"
#include "features/media/MediaScreens.h"
#include "framework/content/StringsBundle.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/social/AMSharing.h"
#include "framework/social/SocialSettings.h"
#include "framework/social/TwitterSignInController.h"
#include "framework/store/ObjectStore.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/testing/PaintedImage.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/Url.h"
#include "platform/services/media/ImagePickerController.h"
#include "platform/services/system/Device.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "server/ContentServer.h"
#include "framework/screens/LoadFailureNotice.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The feeds below spell this id out in their names, as in comment_list@id=77&tab_id=420, and the
// attendance post is checked for it, so a change here means changing those literals too.
constexpr int kEventPageTab = 420;
// The screen name in this record, quay_fan, is what the posted forms are expected to carry as both
// user_id and name.
constexpr const char* kEventRecord = "oauth_token=kept-token&oauth_token_secret=kept-secret&screen_name=quay_fan";

// Sets up one event, id 77, and the steps to its page. SetUp writes the events list and the
// event's detail; a test writes the feeds of the tabs it opens before it selects them, because
// selecting a tab is what loads its list.
class EventPageTab : public zvtest::FeatureTabs {
 protected:
  EventPageTab()
      : FeatureTabs("eventpages", [] {
          EventsScreens::registerScreens();
          MediaScreens::registerScreens();
        }) {}

  void SetUp() override {
    FeatureTabs::SetUp();
    addPicture("ann.png", zvtest::solidPng(20, 20, {200, 60, 60, 255}));
    writeFeed("events_v2", kEventPageTab,
              Value::array({Value{{"id", "77"}, {"title", "Harbour Carols"}, {"date", "24-12-2013"},
                                  {"timefrom", "18:30"}, {"timeto", "22:00"}}}));
    writeFeed("event_v2_detail@id=77", Value::array({Value{{"image", ""}, {"description", "<p>Carols.</p>"}}}));
  }

  // The events tab, then the carols night's page, its first load ended.
  std::shared_ptr<EventManagerDetailViewController> openPage() {
    // A null result means that the list did not open, the event was not found or another screen is
    // on top. Tests therefore assert the page before they use it.
    auto list = open<EventsManagerViewController>(tabDescriptor("EventsManagerViewController", "Events", kEventPageTab));
    if (!list || !driver.tap("Harbour Carols")) return nullptr;
    auto page = topAs<EventManagerDetailViewController>();
    if (page) settlePage(*page);
    return page;
  }
  // Waits in the order the work arises: the four loads and a running attendance post, then the row
  // pictures, which are asked for by rows those loads fill, then whatever is left. A golden or a
  // row check taken earlier could see a half-filled page.
  void settlePage(EventManagerDetailViewController& page) {
    EXPECT_TRUE(runUntil([&] {
      return !page.connEventDetail.isLoading() && !page.connEventComments.isLoading() &&
             !page.connEventGoing.isLoading() && !page.connEventPhoto.isLoading() && !page.connPostEventGoing;
    }));
    if (page.rowPictureQueue) page.rowPictureQueue->waitUntilAllOperationsAreFinished();
    settleAll();
  }
  // The assertion inside returns from this helper only, so a test goes on after a failed tap, with
  // the failure recorded.
  void selectTab(EventManagerDetailViewController& page, const std::string& title) {
    ASSERT_TRUE(driver.tap(title));
    settlePage(page);
  }
  // Signed in with the Twitter record kept from an earlier sign-in.
  void keepTwitterRecord() { AMSharing::storeTwitterAuthData(kEventRecord); }

  // Putting the fields in a map makes the comparison independent of their order in the body. If a
  // name came twice, the last value would be the one kept.
  static std::map<std::string, std::string> formOf(const zvserver::RecordedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : request.form) fields[name] = value;
    return fields;
  }
  // The four parts are joined without separators: prefix, user id, middle, user type. The
  // attendance and comment forms use the same pattern with their own prefix and middle, and the
  // text of a comment is no part of it.
  static std::string upperDigest(const std::string& prefix, const std::string& id, const std::string& middle,
                                 const std::string& type) {
    return platform::md5Hex(prefix + id + middle + type, true);
  }
};

// --- Comments

TEST_F(EventPageTab, CommentsShowTheirTextNameAndAgeInRowsSizedToTheText) {
  // Six sentences are enough to wrap over many lines, so the second row has to grow past the
  // minimum that the first row stays at.
  std::string longText;
  for (int i = 0; i < 6; ++i) longText += "The choir filled the quay and everyone joined the last carol. ";
  writeFeed("comment_list@id=77&tab_id=420",
            Value::array({Value{{"id", "5"}, {"comment", "Lovely night!"}, {"image", urlOf("ann.png")},
                                {"name", "Ann"}, {"time_ago", "2 hours ago"}},
                          Value{{"id", "6"}, {"comment", longText}, {"image", ""}, {"name", "Bo"},
                                {"time_ago", "1 day ago"}}}));
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Comments");
  EXPECT_GOLDEN(tree(), "event-comments");
  EXPECT_EQ(server->requestsTo("/iphone/comment_list.php").at(0).queryValue("id"), "77");

  const double width = page->view()->frame().width();
  EXPECT_EQ(*page->heightForRowAtIndexPath(*page->detailTable, {0, 0}), 82) << "one line stays at the minimum";
  double tall = *page->heightForRowAtIndexPath(*page->detailTable, {0, 1});
  // The row height is worked out again from the text: it is measured in the 14 point font at the
  // page's width less 100, rounded down, and 47 is added. A text 170.6 high would give 170 + 47 =
  // 217.
  auto text = platform::measureText(longText, platform::Font::systemFont(14), width - 100);
  EXPECT_EQ(tall, std::floor(text.height) + 47);
  EXPECT_GT(tall, 82);
  auto row = page->detailTable->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(row);
  auto picture = std::dynamic_pointer_cast<platform::ImageView>(row->contentView()->viewWithTag(7004));
  ASSERT_TRUE(picture);
  auto shown = picture->image;
  ASSERT_TRUE(shown);
  // The picture served as ann.png is 20 pixels wide, so its width tells it from a placeholder.
  EXPECT_EQ(shown->pixelWidth(), 20) << "the poster's picture replaced the placeholder";
}

TEST_F(EventPageTab, AServerMessageRowIsOneWhiteLine) {
  // An id of 0 marks a row that carries a sentence from the server and no comment. It must show as
  // plain text, without a picture or the labels of a comment row.
  writeFeed("comment_list@id=77&tab_id=420", Value::array({Value{{"id", 0}, {"comment", "No comments yet"}}}));
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Comments");
  auto row = page->detailTable->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->textLabel()->text, "No comments yet");
  EXPECT_EQ(row->textLabel()->textColor, platform::Color::whiteColor());
  EXPECT_FALSE(row->imageView()->image);
  EXPECT_FALSE(driver.findText("by")) << "no labels on a message row";
}

// --- Attend

TEST_F(EventPageTab, AttendeesDropTheServersPlaceholder) {
  // The placeholder comes with its id as a number in the first case and as text in the second, and
  // both must go. In the first case three rows arrive, one is dropped, and two attendees are left.
  // A reply that is no list counts as nobody going.
  struct Case {
    Value reply;
    std::size_t attendees;
    const char* firstRow;
  } cases[] = {
      {Value::array({Value{{"id", 0}}, Value{{"id", 3}, {"name", "Ann"}, {"image", ""}},
                     Value{{"id", 4}, {"name", "Bo"}, {"image", ""}}}),
       2, "2 people going"},
      {Value::array({Value{{"id", "0"}, {"name", ""}}}), 0, "0 people going"},
      {Value{{"error", "not a list"}}, 0, "0 people going"},
  };
  for (const auto& c : cases) {
    writeFeed("going_list@id=77&tab_id=420", c.reply);
    auto page = openPage();
    ASSERT_TRUE(page);
    selectTab(*page, "Attend");
    EXPECT_EQ(page->event_goings.size(), c.attendees) << c.reply.dump();
    // One row more than the attendees, because row 0 holds the count and the button.
    EXPECT_EQ(page->detailTable->numberOfRowsInSection(0), static_cast<int>(c.attendees) + 1);
    EXPECT_EQ(page->detailTable->cellForRowAtIndexPath({0, 0})->textLabel()->text, c.firstRow);
    if (c.attendees == 2) EXPECT_GOLDEN(tree(), "event-attend");
    // The next case needs a fresh page, or the attendees of this one would still be there.
    closeTab();
  }
}

TEST_F(EventPageTab, ImGoingSignsInOncePostsTheDigestedFormAndReloads) {
  keepTwitterRecord();
  writeFeed("going_list@id=77&tab_id=420", Value::array({Value{{"id", 0}}}));
  // An empty reply body is enough for an attendance to succeed; the list is then loaded again to
  // show the result.
  std::ofstream(fixtures.path() / business / "going_post.txt") << "";
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Attend");
  ASSERT_TRUE(driver.tap("I'm Going"));
  EXPECT_GOLDEN(tree(), "event-signin-sheet");
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  EXPECT_TRUE(shell->presented.empty()) << "the kept record signs in without a screen";
  settlePage(*page);

  auto posts = server->requestsTo("/iphone/going_post.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  EXPECT_EQ(posts[0].queryValue("id"), "77");
  EXPECT_EQ(posts[0].queryValue("tab_id"), "420");
  const auto& social = SocialSettings::shared();
  // The form is compared whole, so an extra field fails the test as surely as a missing one. An
  // attendance uses the same fields as a comment, with the comment left empty.
  EXPECT_EQ(formOf(posts[0]),
            (std::map<std::string, std::string>{
                {"parent_id", "0"}, {"user_type", "2"}, {"user_id", "quay_fan"}, {"name", "quay_fan"},
                {"comment", ""},
                {"hash", upperDigest(social.goingDigestPrefix, "quay_fan", social.goingDigestMiddle, "2")}}));
  // The first request came from selecting the tab, the second follows the post.
  EXPECT_TRUE(runUntil([&] { return server->requestsTo("/iphone/going_list.php").size() == 2; }))
      << "the list loads again after the post";
  settlePage(*page);

  // Signed in on this page: the button posts at once, and a second tap
  // while the post runs is ignored.
  server->setFault("/iphone/going_post.php", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  ASSERT_TRUE(driver.tap("I'm Going"));
  ASSERT_TRUE(driver.tap("I'm Going"));
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty());
  settlePage(*page);
  // One post from the sign-in above and one from these two taps. The list has then been asked for
  // three times: once for the tab and once after each post.
  EXPECT_EQ(server->requestsTo("/iphone/going_post.php").size(), 2u);
  EXPECT_TRUE(runUntil([&] { return server->requestsTo("/iphone/going_list.php").size() == 3; }));
  settlePage(*page);

  // A failed post tells the user and leaves the list alone.
  server->setFault("/iphone/going_post.php", zvserver::Fault::droppedConnection());
  // Counted before the tap, so that the comparison at the end shows that a failed post starts no
  // reload.
  std::size_t lists = server->requestsTo("/iphone/going_list.php").size();
  ASSERT_TRUE(driver.tap("I'm Going"));
  settlePage(*page);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Fail"});
  EXPECT_EQ(server->requestsTo("/iphone/going_list.php").size(), lists);
}

// With the server's replies lost every load of the page fails: one notice
// under the strip says so in the app's words (no alert), the strip still
// switches tabs, and a tap asks again for each load that failed.
TEST_F(EventPageTab, LoadsThatFailAreSaidUnderTheStripAndATapAsksForEachAgain) {
  writeFeed("going_list@id=77&tab_id=420", Value::array({Value{{"id", 0}}, Value{{"id", 3}, {"name", "Ann"}, {"image", ""}}}));
  // The events list is opened before the faults are set, and openPage is not used, so that the
  // first load to fail is the page's own.
  auto list = open<EventsManagerViewController>(tabDescriptor("EventsManagerViewController", "Events", kEventPageTab));
  ASSERT_TRUE(list);
  for (const char* path : {"/iphone/event_v2_detail.php", "/iphone/going_list.php"})
    server->setFault(path, zvserver::Fault::droppedConnection());
  ASSERT_TRUE(driver.tap("Harbour Carols"));
  auto page = topAs<EventManagerDetailViewController>();
  ASSERT_TRUE(page);
  settlePage(*page);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_GOLDEN(tree(), "event-page-failed");
  selectTab(*page, "Attend");
  // The detail failed when the page opened and the attendees failed when the tab was chosen, yet
  // the two failures share a single notice.
  EXPECT_EQ(driver.findAllText("The content could not be loaded.\nTap here to retry").size(), 1u)
      << "one notice for both";
  server->clearFaults();
  // One tap has to bring back both loads: the description comes from the detail and Ann from the
  // attendees.
  ASSERT_TRUE(driver.tap("The content could not be loaded.\nTap here to retry"));
  settlePage(*page);
  EXPECT_FALSE(driver.findText("The content could not be loaded.\nTap here to retry"));
  EXPECT_EQ(platform::stringValue(page->event_detail, "description"), "<p>Carols.</p>");
  EXPECT_TRUE(driver.findText("Ann"));
}

// A server that stops answering while three of the page's lists load: they
// time out together, and one notice says so.
TEST_F(EventPageTab, ListsThatTimeOutTogetherShowOneNotice) {
  auto page = openPage();
  ASSERT_TRUE(page);
  // Timeouts follow the test's clock here, so the five second limit can be passed by advancing it
  // and the test need not wait.
  platform::setUrlTimeoutsOnTheClock(true);
  platform::UrlConnection::setTimeoutLimit(platform::Duration(5));
  const std::vector<std::string> lists = {"/iphone/comment_list.php", "/iphone/going_list.php",
                                          "/iphone/photo_list.php"};
  // A delay of 60 seconds is far beyond the limit of 5, so no list can answer before it times out.
  for (const auto& path : lists) server->setFault(path, zvserver::Fault::delayed(std::chrono::seconds(60)));
  // The tabs are tapped directly because selectTab would wait for each load to end before the next
  // one began, and the three would never run side by side.
  for (const char* tab : {"Comments", "Attend", "Gallery"}) ASSERT_TRUE(driver.tap(tab));
  // The clock must not move until the server has seen all three requests; a request that started
  // after the advance would not time out with the others.
  ASSERT_TRUE(runUntil([&] {
    for (const auto& path : lists)
      if (server->requestsTo(path).empty()) return false;
    return true;
  }));
  // Six seconds carry the three loads past the limit of five in a single step, so their failures
  // arrive together.
  advance(6);
  settlePage(*page);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(driver.findAllText("The content could not be loaded.\nTap here to retry").size(), 1u);
  platform::UrlConnection::setTimeoutLimit(platform::Duration(0));
}

// The bar's Comment button holds its word whole in the buyer's language,
// on a phone and on a tablet: French's "Commentaire" is wider than the
// English word, and the button grows leftwards to hold it.
TEST_F(EventPageTab, TheCommentButtonShowsItsWordWholeInEnglishAndFrench) {
  const std::pair<const char*, const char*> cases[] = {{"en", "Comment"}, {"fr", "Commentaire"}};
  for (bool tablet : {false, true}) {
    for (const auto& [language, word] : cases) {
      SCOPED_TRACE(std::string(language) + (tablet ? " tablet" : " phone"));
      // The profile and the strings have to be in place before the page opens, as the button takes
      // its word and its size when the page is built.
      auto device = tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone();
      device.preferredLanguages = {language};
      platform::Device::setProfile(device);
      ObjectStore::objectStore().setObject((zvserver::defaultFixturesDir() / "strings" / language).string(),
                                           kMyBundlePath);
      auto page = openPage();
      ASSERT_TRUE(page);
      auto label = std::dynamic_pointer_cast<platform::Label>(driver.findText(word));
      ASSERT_TRUE(label);
      const auto shown = label->convertRect(label->bounds(), nullptr);
      // The label is asked how wide it would like to be with 10000 points to spare. If that is
      // more than the width it has, the word is cut.
      EXPECT_LE(label->sizeThatFits({10000, shown.height()}).width, shown.width()) << "cut";
      EXPECT_TRUE(shown.x() >= 0 && shown.maxX() <= window->bounds().width()) << "off the screen";
      ASSERT_TRUE(driver.tap(word));
      EXPECT_EQ(platform::ActionSheet::visibleSheets().size(), 1u) << "its tap asks how to sign in";
      // The sheet is closed first, so that the golden shows the page and its button and not the
      // sheet over them.
      page->signIn->dismissSheet();
      if (std::string(language) == "fr")
        EXPECT_GOLDEN(tree(), tablet ? "event-page-french-tablet" : "event-page-french");
      closeTab();
    }
  }
}

// A reload of Attend that fails keeps the names it had: the notice stands
// above them, under the strip, and the count with its button and every name
// stay in sight, on a phone and on a tablet; a tap loads them again.
TEST_F(EventPageTab, AFailedReloadOfAttendKeepsEveryNameInSightUnderItsNotice) {
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    if (tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
    // Written again for each device; three names and the count make four rows that the notice
    // could cover.
    writeFeed("going_list@id=77&tab_id=420",
              Value::array({Value{{"id", 0}}, Value{{"id", 3}, {"name", "Ann Carver"}, {"image", ""}},
                            Value{{"id", 4}, {"name", "Ben Ortiz"}, {"image", ""}},
                            Value{{"id", 5}, {"name", "Cleo Marsh"}, {"image", ""}}}));
    auto page = openPage();
    ASSERT_TRUE(page);
    selectTab(*page, "Attend");
    ASSERT_TRUE(driver.findText("3 people going"));
    server->setFault("/iphone/going_list.php", zvserver::Fault::droppedConnection());
    // Selecting the tab that is already open loads it again. The first load succeeded, so there
    // are names to keep when this one fails.
    selectTab(*page, "Attend");
    auto shown = driver.findText(notice);
    ASSERT_TRUE(shown);
    // The tab's own title is in the list too: the notice may hide neither the rows below it nor
    // the strip above it.
    expectClearOf(shown, {"3 people going", "I'm Going", "Ann Carver", "Ben Ortiz", "Cleo Marsh", "Attend"});
    EXPECT_GOLDEN(tree(), tablet ? "event-attend-reload-failed-tablet" : "event-attend-reload-failed");
    server->clearFaults();
    ASSERT_TRUE(driver.tap(notice));
    settlePage(*page);
    EXPECT_FALSE(driver.findText(notice));
    // Row 0 is the count, so the first name belongs in row 1. This also shows that the notice had
    // not taken a row of its own for good.
    EXPECT_EQ(page->detailTable->cellForRowAtIndexPath({0, 1})->textLabel()->text, "Ann Carver")
        << "the first name in its row again, under the count";
    closeTab();
  }
}

// A notice is its own tab's: not over another tab's content, gone once its
// load succeeds (no tap needed), and riding with the table as it scrolls.
// On the Gallery it stands over "Share photos / Add a Photo", which stays in
// sight and usable, with no count of photos never heard of.
TEST_F(EventPageTab, ANoticeStaysWithItsTabItsTableAndGoesWhenItsLoadSucceeds) {
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  // The three lists are empty but valid, so each load without a fault succeeds and a notice can
  // come only from the faults set below.
  writeFeed("photo_list@id=77&tab_id=420", Value::array());
  writeFeed("comment_list@id=77&tab_id=420", Value::array());
  writeFeed("going_list@id=77&tab_id=420", Value::array());
  auto page = openPage();
  ASSERT_TRUE(page);
  server->setFault("/iphone/comment_list.php", zvserver::Fault::droppedConnection());
  selectTab(*page, "Comments");
  ASSERT_TRUE(driver.findText(notice));
  // The failed load belongs to Comments. About's own detail was loaded when the page opened, so it
  // has nothing to report.
  selectTab(*page, "About");
  EXPECT_FALSE(driver.findText(notice)) << "About loaded: nothing over the cover";
  server->clearFaults();
  selectTab(*page, "Comments");
  EXPECT_FALSE(driver.findText(notice)) << "the reload succeeded";

  // A reply that breaks off partway must count as a failure just as a dropped connection does.
  server->setFault("/iphone/photo_list.php", zvserver::Fault::truncatedBody());
  selectTab(*page, "Gallery");
  auto shown = driver.findText(notice);
  ASSERT_TRUE(shown);
  // After a failed load the number of photos is unknown, and a zero would claim an empty gallery.
  // The count appears at the end of the test, once an empty list has really arrived.
  EXPECT_TRUE(driver.findAllTextStarting("0 photos").empty());
  auto head = page->detailTable->cellForRowAtIndexPath({0, 0});
  ASSERT_TRUE(head);
  // Positions are compared in the window's coordinates, because the notice and the row need not
  // share a parent view.
  auto inWindow = [](const platform::View& view) { return view.convertRect(view.bounds(), nullptr); };
  EXPECT_LE(inWindow(*shown).maxY(), inWindow(*head).y()) << "the head row and its button stay in sight";
  EXPECT_GOLDEN(tree(), "event-page-gallery-failed");
  const double before = inWindow(*shown).y();
  // Dragging the content 60 points down must move the notice by 60 as well. Its lower edge then
  // still meets the top of the head row, so the two have moved as one.
  ASSERT_TRUE(driver.scroll(page->detailTable, 0, -60));
  EXPECT_DOUBLE_EQ(inWindow(*shown).y(), before + 60) << "the notice moves with its table";
  EXPECT_DOUBLE_EQ(inWindow(*shown).maxY(), inWindow(*head).y());

  server->clearFaults();
  ASSERT_TRUE(driver.tap(notice));
  settlePage(*page);
  EXPECT_FALSE(driver.findText(notice));
  EXPECT_TRUE(driver.findText("0 photos added"));
}

// An attendance the server turns down is said to be refused, not a lost connection.
TEST_F(EventPageTab, AnAttendanceTheServerRefusesSaysItWasRefused) {
  keepTwitterRecord();
  writeFeed("going_list@id=77&tab_id=420", Value::array({Value{{"id", 0}}}));
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Attend");
  // A 403 is an answer from the server, unlike a dropped connection, which leads to the alert
  // titled Fail. The two need different words because trying again helps only with the second.
  server->setFault("/iphone/going_post.php", zvserver::Fault::httpStatus(403));
  ASSERT_TRUE(driver.tap("I'm Going"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  settlePage(*page);
  ASSERT_EQ(alertTitles(), std::vector<std::string>{"Refused"});
  EXPECT_EQ(shownAlert()->message, "The server refused your attendance.");
}

TEST_F(EventPageTab, ATwitterSignInFromImGoingPostsTheAttendanceNotTheComposer) {
  zvtest::SocialStandIn standIn;
  writeFeed("going_list@id=77&tab_id=420", Value::array());
  std::ofstream(fixtures.path() / business / "going_post.txt") << "";
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Attend");
  ASSERT_TRUE(driver.tap("I'm Going"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  // Signing in and posting are waited for separately: the attendance goes out by itself after the
  // sign-in, without a second tap on the button.
  ASSERT_TRUE(runUntil([&] { return page->signIn->m_loggedIn; }));
  ASSERT_FALSE(shell->presented.empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<TwitterSignInController>(shell->presented.back()));
  ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/iphone/going_post.php").empty(); }));
  settlePage(*page);
  EXPECT_EQ(server->requestsTo("/iphone/going_post.php")[0].formValue("user_id"),
            std::string(zvtest::SocialStandIn::kTwitterScreenName));
  EXPECT_TRUE(topAs<EventManagerDetailViewController>()) << "no composer";
}

TEST_F(EventPageTab, TheCommentButtonAlwaysAsksAndASecondTapClosesTheSheet) {
  auto page = openPage();
  ASSERT_TRUE(page);
  // With no sheet open the button shows one; while its sheet is open the same button closes it.
  // Two taps must therefore end with none, not with two on top of each other.
  ASSERT_TRUE(driver.tap("Comment"));
  ASSERT_EQ(platform::ActionSheet::visibleSheets().size(), 1u);
  EXPECT_EQ(platform::ActionSheet::visibleSheets()[0]->title, "Choose Login Account");
  ASSERT_TRUE(driver.tap("Comment"));
  EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty()) << "the first closes, no second shows";
}

// --- the comment composer

struct CommentReplyCase {
  // Becomes part of the test's name, where gtest takes only letters, digits and underscores. The
  // name "accepted" also picks the one case that draws the golden.
  const char* name;
  std::optional<std::string> reply;  // nullopt: the connection drops
  bool closes;
  const char* message;  // the alert's; nullptr: none
  // Set after the reply is written and wins over it, so a case can have a body that reads as
  // accepted and still arrive with an error status.
  std::optional<zvserver::Fault> fault = std::nullopt;
};

// The two texts ask different things of the user: the first invites another try, the second says
// that the server has decided.
constexpr const char* kCommentNotSent = "There was a problem - the comment could not be sent. Please try again.";
constexpr const char* kCommentRefused = "There was a problem - the comment was not accepted.";

class EventCommentReplies : public EventPageTab, public ::testing::WithParamInterface<CommentReplyCase> {};

TEST_P(EventCommentReplies, TheReplyDecidesWhetherTheComposerCloses) {
  const auto& c = GetParam();
  keepTwitterRecord();
  writeFeed("comment_list@id=77&tab_id=420", Value::array());
  // Without a reply the connection is dropped, so the composer hears nothing at all.
  if (c.reply)
    std::ofstream(fixtures.path() / business / "comment_post.json") << *c.reply;
  else
    server->setFault("/iphone/comment_post.php", zvserver::Fault::droppedConnection());
  if (c.fault) server->setFault("/iphone/comment_post.php", *c.fault);
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Comments");
  ASSERT_TRUE(driver.tap("Comment"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  auto composer = topAs<CommentPostViewController>();
  ASSERT_TRUE(composer);
  EXPECT_TRUE(composer->commentTextView->isFirstResponder());
  // The ampersand, equals sign, plus, spaces and line break all have a meaning in a form body.
  // Unless they are encoded, the text would split into further fields or arrive changed.
  const std::string typed = "Fish & chips = 2+2\nthen carols";
  ASSERT_TRUE(driver.type(typed));
  if (std::string(c.name) == "accepted") EXPECT_GOLDEN(tree(), "event-comment-composer");
  // Capturing starts just before Post, so the message looked for below can come only from this
  // attempt.
  platform::LogCapture log;
  ASSERT_TRUE(driver.tap("Post"));
  ASSERT_TRUE(driver.tap("Post")) << "a second tap while the post runs";
  // The exchange is cleared when the post has ended, so this also covers the cases that leave the
  // composer open.
  ASSERT_TRUE(runUntil([&] { return !composer->postExchange; }));
  settlePage(*page);

  auto posts = server->requestsTo("/iphone/comment_post.php");
  // The form is checked only where the server gave its normal answer; the cases with a fault are
  // about what the user sees.
  if (c.reply && !c.fault) {
    ASSERT_EQ(posts.size(), 1u) << "one comment, however often Post was tapped";
    const auto& social = SocialSettings::shared();
    EXPECT_EQ(formOf(posts[0]),
              (std::map<std::string, std::string>{
                  {"parent_id", "0"}, {"user_type", "2"}, {"user_id", "quay_fan"}, {"name", "quay_fan"},
                  {"comment", typed},
                  {"hash", upperDigest(social.commentDigestPrefix, "quay_fan", social.commentDigestMiddle, "2")}}));
    EXPECT_EQ(posts[0].queryValue("id"), "77");
  }
  // The event page is on top exactly when the composer has closed, so one comparison covers both
  // outcomes.
  EXPECT_EQ(static_cast<bool>(topAs<EventManagerDetailViewController>()), c.closes);
  if (!c.closes) {
    EXPECT_EQ(composer->commentTextView->text, typed) << "the text stays for another try";
  }
  if (c.message) {
    ASSERT_TRUE(shownAlert());
    EXPECT_EQ(shownAlert()->title, "Error");
    EXPECT_EQ(shownAlert()->message, c.message);
    EXPECT_EQ(shownAlert()->buttonTitleAtIndex(0), "Okay");
    EXPECT_TRUE(log.contains("event comment: ")) << "the cause is logged";
  } else {
    EXPECT_TRUE(alertTitles().empty());
  }
}

// The cases mark the borders between the three readings. Zero accepts as text or number; another
// value, or an object that merely contains a zero, refuses; a body that is not JSON, lacks the
// error field or comes with a 500 says nothing. Silence and an unclear body share the message that
// invites another try.
INSTANTIATE_TEST_SUITE_P(
    Replies, EventCommentReplies,
    ::testing::Values(CommentReplyCase{"accepted", std::string(R"([{"error":"0"}])"), true, nullptr},
                      CommentReplyCase{"acceptedAsANumber", std::string(R"([{"error":0}])"), true, nullptr},
                      CommentReplyCase{"refused", std::string(R"([{"error":"1"}])"), false, kCommentRefused},
                      CommentReplyCase{"refusedInWords", std::string(R"([{"error":"Comments are closed"}])"), false,
                                       kCommentRefused},
                      CommentReplyCase{"refusedWithAnObject", std::string(R"([{"error":{"code":"0"}}])"), false,
                                       kCommentRefused},
                      CommentReplyCase{"unreadable", std::string("<html>busy</html>"), false, kCommentNotSent},
                      CommentReplyCase{"noError", std::string(R"([{"status":"ok"}])"), false, kCommentNotSent},
                      CommentReplyCase{"errorPage", std::string(R"([{"error":"0"}])"), false, kCommentNotSent,
                                       zvserver::Fault::httpStatus(500)},
                      CommentReplyCase{"dropped", std::nullopt, false, kCommentNotSent}),
    [](const ::testing::TestParamInfo<CommentReplyCase>& info) { return std::string(info.param.name); });

// A comment whose answer never came may have been kept: the same comment
// again is first looked up among the event's comments, and posted only
// when they lack it.
TEST_F(EventPageTab, ACommentWhoseAnswerWasLostIsLookedUpBeforeItGoesAgain) {
  struct Case {
    const char* name;
    bool listed;
    bool lookUpFails;
    std::size_t postsAfterRetry;
    bool closes;
  };
  // The first attempt is always dropped but still reaches the server's log as one post. If the
  // comment is listed, the retry adds none and closes. If it is missing, the retry posts again,
  // which makes two. If the list cannot be read, the count stays at one and the composer stays
  // open.
  const Case cases[] = {
      {"kept by the server", true, false, 1, true},
      {"not kept", false, false, 2, true},
      {"the comments cannot be asked", false, true, 1, false},
  };
  keepTwitterRecord();
  std::ofstream(fixtures.path() / business / "comment_post.json") << R"([{"error":"0"}])";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Faults and the request log are cleared for each case, because the counts below are totals
    // and would otherwise include the posts of the case before.
    server->clearFaults();
    server->clearLog();
    // The list starts empty, so the comment cannot be found there before the case decides whether
    // the server kept it.
    writeFeed("comment_list@id=77&tab_id=420", Value::array());
    auto page = openPage();
    ASSERT_TRUE(page);
    selectTab(*page, "Comments");
    ASSERT_TRUE(driver.tap("Comment"));
    ASSERT_TRUE(driver.pressAlertButton("Twitter"));
    auto composer = topAs<CommentPostViewController>();
    ASSERT_TRUE(composer);
    ASSERT_TRUE(driver.type("Lovely night"));
    server->setFault("/iphone/comment_post.php", zvserver::Fault::droppedConnection());
    ASSERT_TRUE(driver.tap("Post"));
    ASSERT_TRUE(runUntil([&] { return !composer->postExchange; }));
    // The alert from the lost post has to go before the second tap can reach the Post button.
    ASSERT_TRUE(driver.pressAlertButton("Okay"));

    server->clearFaults();
    Value comments = Value::array();
    // Name and text both match what was sent, since the look-up is given the user's name as well
    // as the comment.
    if (c.listed) comments.push_back(Value{{"id", "5"}, {"name", "quay_fan"}, {"comment", "Lovely night"}});
    writeFeed("comment_list@id=77&tab_id=420", comments);
    if (c.lookUpFails) server->setFault("/iphone/comment_list.php", zvserver::Fault::droppedConnection());
    // Opening the Comments tab has already asked for this list, so the look-up shows only as an
    // increase over the count taken here.
    const std::size_t lookUps = server->requestsTo("/iphone/comment_list.php").size();
    ASSERT_TRUE(driver.tap("Post"));
    ASSERT_TRUE(runUntil([&] { return !composer->postExchange; }));
    settleAll();
    EXPECT_GT(server->requestsTo("/iphone/comment_list.php").size(), lookUps) << "the comments were asked first";
    EXPECT_EQ(server->requestsTo("/iphone/comment_post.php").size(), c.postsAfterRetry);
    EXPECT_EQ(top() != composer, c.closes);
    if (c.closes) {
      EXPECT_TRUE(alertTitles().empty());
    } else {
      ASSERT_TRUE(shownAlert());
      EXPECT_EQ(shownAlert()->message, kCommentNotSent);
      EXPECT_EQ(composer->commentTextView->text, "Lovely night");
      // Closes the alert so that the next case starts without one on the screen.
      ASSERT_TRUE(driver.pressAlertButton("Okay"));
    }
    closeTab();
  }
}

TEST_F(EventPageTab, ClearEmptiesTheTextAndKeepsTheKeyboard) {
  keepTwitterRecord();
  auto page = openPage();
  ASSERT_TRUE(page);
  ASSERT_TRUE(driver.tap("Comment"));
  ASSERT_TRUE(driver.pressAlertButton("Twitter"));
  auto composer = topAs<CommentPostViewController>();
  ASSERT_TRUE(composer);
  ASSERT_TRUE(driver.type("Half a thought"));
  // Clear empties the text but must not take the focus away, so that the user can go on typing at
  // once.
  ASSERT_TRUE(driver.tap("Clear"));
  EXPECT_EQ(composer->commentTextView->text, "");
  EXPECT_TRUE(composer->commentTextView->isFirstResponder());
  ASSERT_TRUE(driver.tap("Cancel"));
  EXPECT_TRUE(topAs<EventManagerDetailViewController>());
  // Leaving by Cancel sends nothing, even after something was typed.
  EXPECT_TRUE(server->requestsTo("/iphone/comment_post.php").empty());
}

// --- Gallery and the upload

TEST_F(EventPageTab, ThePhotosCountOpensTheGalleryWithTheirRecords) {
  // The row with id 0 is the server's placeholder and is dropped, which leaves the two photos that
  // the button counts. The x added to the second address only makes it differ from the first.
  writeFeed("photo_list@id=77&tab_id=420",
            Value::array({Value{{"id", 0}},
                          Value{{"id", 8}, {"image", urlOf("ann.png")}, {"caption", "The choir"}},
                          Value{{"id", 9}, {"image", urlOf("ann.png") + "x"}, {"caption", ""}}}));
  auto page = openPage();
  ASSERT_TRUE(page);
  selectTab(*page, "Gallery");
  EXPECT_GOLDEN(tree(), "event-gallery-tab");
  ASSERT_TRUE(driver.tap("2 photos added"));
  auto gallery = topAs<GalleryViewController>();
  ASSERT_TRUE(gallery);
  EXPECT_EQ(gallery->title(), "Gallery");
  EXPECT_TRUE(gallery->loadFromPhotoList);
  // Each photo is turned into a gallery record: the small address is the photo's own with a size
  // of 100 by 100 added as a query, the big one is unchanged, and the caption becomes the info,
  // empty or not.
  EXPECT_EQ(gallery->detailData["images"],
            Value::array({Value{{"url_small", urlOf("ann.png") + "?width=100&height=100"},
                                {"url_big", urlOf("ann.png")},
                                {"info", "The choir"}},
                          Value{{"url_small", urlOf("ann.png") + "x?width=100&height=100"},
                                {"url_big", urlOf("ann.png") + "x"},
                                {"info", ""}}}));
  EXPECT_EQ(platform::stringValue(gallery->detailData, "width"), "100");
  EXPECT_TRUE(server->requestsTo("/iphone/gallery.php").empty()) << "the list came from the page";
}

// --- The page's room on a phone

// Under the cover and the strip a phone had room for two or three rows: a
// list tab scrolls the cover away so its rows start under the strip, even
// a list too short to scroll; a drag down shows the cover again, and About
// brings it back. Under the rows the page is in the rows' colour from its
// first showing, not white.
TEST_F(EventPageTab, OnAPhoneAListTabsRowsStartUnderTheStripWithTheCoverScrolledAway) {
  Value guests = Value::array();
  // Twelve guests and the count row make the 13 rows expected below, more than a phone can show at
  // once; the other two tabs stay short on purpose.
  for (int i = 1; i <= 12; ++i)
    guests.push_back(Value{{"id", i}, {"name", "Guest " + std::to_string(i)}, {"image", ""}});
  writeFeed("going_list@id=77&tab_id=420", guests);
  writeFeed("comment_list@id=77&tab_id=420",
            Value::array({Value{{"id", "5"}, {"comment", "Lovely night!"}, {"image", ""}, {"name", "Ann"},
                                {"time_ago", "2 hours ago"}}}));
  writeFeed("photo_list@id=77&tab_id=420", Value::array());
  auto page = openPage();
  ASSERT_TRUE(page);
  auto& table = *page->detailTable;
  EXPECT_EQ(table.backgroundColor, root->evenRowColour) << "the ground under the rows";
  auto inWindow = [](const platform::View& view) { return view.convertRect(view.bounds(), nullptr); };
  const auto tableRect = inWindow(table);
  // The cover's height is the distance a list tab scrolls by, so it serves below both as the
  // expected limit and as the length of the drags.
  const double cover = page->coverPhotoView->frame().height();

  struct Case {
    const char* tab;
    int rows;       // the tab's rows
    int wholeRows;  // rows a user sees whole at once
  } cases[] = {{"Attend", 13, 6}, {"Comments", 1, 1}, {"Gallery", 2, 2}};
  for (const auto& c : cases) {
    selectTab(*page, c.tab);
    ASSERT_EQ(table.numberOfRowsInSection(0), c.rows) << c.tab;
    const auto strip = inWindow(*page->tabPanel);
    // The strip must sit at the very top of the table, with the first row beginning where the
    // strip ends.
    EXPECT_EQ(strip.y(), tableRect.y()) << c.tab << ": the strip at the top, the cover scrolled away";
    auto first = table.cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first) << c.tab;
    EXPECT_EQ(inWindow(*first).y(), strip.maxY()) << c.tab;
    auto lastWhole = table.cellForRowAtIndexPath({0, c.wholeRows - 1});
    ASSERT_TRUE(lastWhole) << c.tab;
    EXPECT_LE(inWindow(*lastWhole).maxY(), tableRect.maxY()) << c.tab;
    // A long list may scroll to its own end: the content's height less the table's. A short list
    // would normally not scroll at all, so it is given exactly the cover's height and no more, or
    // it could be pushed up into empty space.
    EXPECT_EQ(table.maxContentOffset().y, c.rows > c.wholeRows ? table.contentSize.height - tableRect.height() : cover)
        << c.tab << ": no room past a short list's end but the cover's";
  }

  ASSERT_TRUE(driver.scroll(page->detailTable, 0, -cover));
  EXPECT_EQ(inWindow(*page->coverPhotoView).y(), tableRect.y()) << "a drag down shows the cover";
  // Scrolls the cover away again, so that the offset of 0 checked next is the work of the About
  // tab and not left over from the drag before.
  ASSERT_TRUE(driver.scroll(page->detailTable, 0, cover));
  selectTab(*page, "About");
  EXPECT_EQ(table.contentOffset().y, 0) << "About shows the cover";
  EXPECT_EQ(table.tableFooterView(), page->infoView);
}

// Adds the way from the Gallery tab through the picker to the upload screen, which the tests below
// start from.
class EventPhotoUpload : public EventPageTab {
 protected:
  void TearDown() override {
    EventPageTab::TearDown();
    // pickPhoto turns the camera off for the whole process, so the device is put back for the
    // tests that follow.
    platform::Device::reset();
  }
  // The page's Gallery tab, "Add a Photo" on a device without a camera (the
  // library at once), a picture picked: the upload screen.
  std::shared_ptr<PhotoUploadViewController> pickPhoto() {
    writeFeed("photo_list@id=77&tab_id=420", Value::array());
    // With the camera off there is only one source for a picture, so the button leads to the
    // library without asking.
    EXPECT_FALSE(platform::Device::applySetting("camera=no"));
    auto picture = fixtures.path() / "pick.png";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the picker reads it. Its 60 by 40 pixels are looked for again in the uploaded photo.
    std::ofstream(picture, std::ios::binary) << zvtest::solidPng(60, 40, {30, 90, 160, 255});
    page_ = openPage();
    if (!page_) return nullptr;
    selectTab(*page_, "Gallery");
    EXPECT_TRUE(driver.tap("Add a Photo"));
    EXPECT_TRUE(platform::ActionSheet::visibleSheets().empty()) << "no camera: no source sheet";
    auto picker = PhotoSourceSheet::imagePicker();
    EXPECT_TRUE(picker);
    // Stops here when no picker opened, as the next lines would use a null pointer; the failure
    // itself is already recorded.
    if (!picker) return nullptr;
    EXPECT_EQ(shell->presented.back(), picker) << "the library picker went up over the page";
    EXPECT_FALSE(picker->pickImageAtPath(picture));
    settleAll();
    // Null when picking did not lead to the upload screen, which the tests assert first.
    return topAs<PhotoUploadViewController>();
  }
  std::shared_ptr<EventManagerDetailViewController> page_;
};

TEST_F(EventPhotoUpload, UploadsTheCaptionAndThePhotoThenCloses) {
  // As with an attendance, an empty reply is enough for the upload to succeed.
  std::ofstream(fixtures.path() / business / "photo_post.txt") << "";
  auto upload = pickPhoto();
  ASSERT_TRUE(upload);
  EXPECT_FALSE(PhotoSourceSheet::imagePicker()) << "the picker closed";
  EXPECT_EQ(upload->title(), "Photo Upload");
  EXPECT_GOLDEN(tree(), "event-photo-upload");
  ASSERT_TRUE(driver.tap("Caption"));
  // The ampersand must arrive as typed; in a multipart body the caption is a part of its own.
  ASSERT_TRUE(driver.type("Choir & crowd"));
  ASSERT_TRUE(driver.tap("Upload Photo"));
  ASSERT_TRUE(driver.tap("Upload Photo")) << "a second tap while it runs";
  EXPECT_FALSE(upload->uploadProgress->hidden);
  // The connection is cleared when the upload has ended, which lets the test wait for the end
  // without knowing the result.
  ASSERT_TRUE(runUntil([&] { return !upload->connection; }));
  settleAll();

  auto posts = server->requestsTo("/iphone/photo_post.php");
  ASSERT_EQ(posts.size(), 1u) << "one photo, however often the button was tapped";
  EXPECT_EQ(posts[0].queryValue("id"), "77");
  EXPECT_EQ(posts[0].header("Content-Type"),
            "multipart/form-data; boundary=---------------------------ZEMBRAAPP-MULTIPARTFORM");
  // The context field is sent even though it is empty, and the photo does not appear here because
  // it travels as a file.
  EXPECT_EQ(formOf(posts[0]), (std::map<std::string, std::string>{{"context", ""}, {"caption", "Choir & crowd"}}));
  ASSERT_EQ(posts[0].files.size(), 1u);
  EXPECT_EQ(posts[0].files[0].name, "image");
  EXPECT_EQ(posts[0].files[0].filename, "zemphoto.jpg");
  EXPECT_EQ(posts[0].files[0].contentType, "image/jpeg");
  // JPEG does not keep pixels exactly, so the photo is checked by decoding it and comparing its
  // size, not its colours.
  auto sent = platform::Image::fromData(posts[0].files[0].content);
  ASSERT_TRUE(sent) << "the photo arrives as a JPEG that decodes";
  EXPECT_EQ(sent->pixelWidth(), 60);
  EXPECT_EQ(sent->pixelHeight(), 40);
  EXPECT_EQ(upload->uploadProgress->progress(), 1);
  EXPECT_TRUE(topAs<EventManagerDetailViewController>()) << "the screen closed";
}

TEST_F(EventPhotoUpload, ErrorsKeepTheScreenWithTheirOwnText) {
  // The two messages differ only in the full stop: an error status gives the text without it, a
  // lost connection the text with it. The comparison is exact, so it tells the two paths apart.
  struct Case {
    zvserver::Fault fault;
    const char* message;
  } cases[] = {{zvserver::Fault::httpStatus(500), "An error occurred"},
               {zvserver::Fault::droppedConnection(), "An error occurred."}};
  for (const auto& c : cases) {
    server->setFault("/iphone/photo_post.php", c.fault);
    auto upload = pickPhoto();
    ASSERT_TRUE(upload);
    ASSERT_TRUE(driver.tap("Upload Photo"));
    ASSERT_TRUE(runUntil([&] { return !upload->connection; }));
    settleAll();
    // Compared with the very screen that started the upload, so closing it and opening a new one
    // would not pass.
    EXPECT_EQ(topAs<PhotoUploadViewController>(), upload) << c.message;
    EXPECT_EQ(upload->uploadProgressMessage->text, c.message);
    // The bar goes back to 0, ready for another try from the start.
    EXPECT_EQ(upload->uploadProgress->progress(), 0);
    closeTab();
  }
}

TEST_F(EventPhotoUpload, LeavingTheScreenEndsItsUpload) {
  std::ofstream(fixtures.path() / business / "photo_post.txt") << "";
  // The answer is held back for 400 ms, so the upload is still running when the user goes back.
  server->setFault("/iphone/photo_post.php", zvserver::Fault::delayed(std::chrono::milliseconds(400)));
  auto upload = pickPhoto();
  ASSERT_TRUE(upload);
  ASSERT_TRUE(driver.tap("Upload Photo"));
  // Makes sure that there is an upload to cancel; without this the check after going back could
  // pass for the wrong reason.
  ASSERT_TRUE(upload->connection);
  ASSERT_TRUE(driver.goBack());
  EXPECT_FALSE(upload->connection) << "cancelled as the screen left";
  // Gives a late answer the time to arrive. A cancelled upload must then neither raise an alert
  // nor change which screen is on top.
  settleWorkUnderWay();
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_TRUE(topAs<EventManagerDetailViewController>());
}

}  // namespace
}  // namespace zv
