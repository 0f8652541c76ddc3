/*
 * Drives the mailing-list, photo and score-card tabs as a user would: a feed is written as a
 * fixture, the tab is opened, and a driver taps and types. Results are read from outside the
 * screens: the requests the test server logged, the visible alerts, the mails left in the outbox
 * and the stored user defaults. ContactTab supplies the helpers for this on top of FeatureTabs.
 * Server logs and dismissal counters keep growing within a test, so the loops and the mail tests
 * take a count first and compare against it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "features/contact/EmailPhotoViewController.h"
#include "features/contact/MailingListViewController.h"
#include "features/contact/StatRecorderViewController.h"
#include "features/contact/ContactScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/images/PhotoSourceSheet.h"
#include "framework/testing/PaintedImage.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Switch.h"
#include "testing/Golden.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// The fixture hands ContactScreens::registerScreens to its base, so the tabs open through the same
// registration the application uses.
class ContactTab : public zvtest::FeatureTabs {
 protected:
  ContactTab() : FeatureTabs("contacttest", ContactScreens::registerScreens) {}
  void TearDown() override {
    // The time-out limit and the device profile sit behind static calls and so outlive the fixture
    // object. They are put back here, or a test that shortened the limit or chose a tablet would
    // change the ones that run after it.
    platform::UrlConnection::setTimeoutLimit(platform::Duration(0));
    platform::Device::reset();
    FeatureTabs::TearDown();
  }
  // Writes a feed holding just this one item, then opens a tab with the same id on it. The cast
  // gives null when the opened screen is not a T, which is why callers assert the result before
  // using it.
  template <class T>
  std::shared_ptr<T> openTab(const char* viewController, const char* feed, int tab, const Value& item,
                             const char* label = "Contact") {
    writeFeed(feed, tab, Value::array({item}));
    return std::dynamic_pointer_cast<T>(open(Value{{"ViewController", viewController},
                                                   {"TabLabel", label},
                                                   {"tab_id", std::to_string(tab)},
                                                   {"NavigationController", "YES"}}));
  }
  // Reads the newest alert as "title: message", or an empty text when none is showing. Loops press
  // the alert's button before the next round, so that an old alert can't pass for a new one.
  std::string alertText() const {
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? "" : alerts.back()->title + ": " + alerts.back()->message;
  }
  // The messages the composers left, read back.
  std::vector<servicestest::MimePart> outbox() const {
    std::vector<servicestest::MimePart> messages;
    for (const auto& name : platform::Outbox::list()) {
      // Opened as binary so that line endings and attachment bytes reach the MIME reader exactly
      // as they were written.
      std::ifstream in(platform::Outbox::folder() / name, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      messages.push_back(servicestest::readMime(text.str()));
    }
    return messages;
  }
};

// --- mailing list

constexpr const char* kAdded = R"({"result": "added"})";

// Each category is an id and a name. The middle id is a string and the others are numbers, so the
// tests cover both forms; either way the id comes out as plain text in the list that is posted,
// such as "3,5,7,".
const Value kCategories = Value::array({Value::array({3, "Live music"}), Value::array({"5", "Wine tastings"}),
                                        Value::array({7, "Kids' club"})});

// The panel grows with the categories, every row of them showing (a
// phone's third and later ones make the area taller instead of hiding in
// it), and under Join with the whole info text; the page scrolls to the
// panel's end.
TEST_F(ContactTab, TheCategoryPanelGrowsWithTheFeedsCategories) {
  struct Case {
    Value categories;
    bool shown;
    Rect area;
    double boxGrowth, joinDrop;
  };
  // Growth and drop are measured from the form without categories, whose Join button sits at 210
  // and whose box is at least 250 high. With three categories the area ends at 178 + 109 = 287,
  // Join moves to 210 + 99 = 309, and the box must be at least 250 + 109 = 359 high.
  const Case cases[] = {
      {nullptr, false, {10, 178, 300, 0}, 0, 0},
      {Value::array(), false, {10, 178, 300, 0}, 0, 0},
      {Value::array({kCategories[0]}), true, {10, 178, 300, 50}, 30, 20},
      {Value::array({kCategories[0], kCategories[1]}), true, {10, 178, 300, 75}, 75, 65},
      {kCategories, true, {10, 178, 300, 109}, 109, 99},
  };
  const std::string text = "News and offers from the harbour, the winter menu and the live music nights, about once a month.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.categories.dump());
    Value item{{"description", text}};
    // A null case leaves the key out of the feed altogether, which is a different input from an
    // empty list. Both must hide the area and leave the form at its base layout.
    if (!c.categories.is_null()) item["categories"] = c.categories;
    auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16, item);
    ASSERT_TRUE(screen);
    EXPECT_EQ(!screen->scrollAreaOfCategory->hidden, c.shown);
    EXPECT_EQ(screen->scrollAreaOfCategory->frame(), c.area);
    for (const auto& row : screen->scrollAreaOfCategory->subviews())
      EXPECT_LE(row->frame().maxY(), c.area.height()) << "a category row below the area's edge";
    EXPECT_EQ(screen->btnMailingListJoin->frame().y(), 210 + c.joinDrop);
    const Rect info = screen->lblInfo->frame();
    EXPECT_EQ(info.y(), screen->btnMailingListJoin->frame().maxY() + 1);
    // Measures the text 16 narrower than the label and then asks for 16 more height, which leaves
    // room for a margin around the text inside the label's frame.
    auto shown = platform::measureText(text, screen->lblInfo->font, info.width() - 16);
    EXPECT_GE(info.height(), shown.height + 16) << "the whole text";
    const Rect box = screen->whiteBoxImageView->frame();
    EXPECT_GE(box.height(), 250 + c.boxGrowth);
    // The box starts at 8 and ends at whichever is lower on the page: its own grown height or 4
    // below the info text. For two categories that is 8 + 250 + 75 = 333 unless the text reaches
    // past 329.
    EXPECT_EQ(box.maxY(), std::max(8 + 250 + c.boxGrowth, info.maxY() + 4)) << "the text lies on the panel";
    EXPECT_EQ(screen->formPage->contentSize.height, box.maxY() + 10) << "the page scrolls to the panel's end";
    if (c.categories.size() == 2) {
      // Two rows need 70 and the area is 75 high, so there is nothing left to scroll inside it.
      EXPECT_EQ(screen->scrollAreaOfCategory->contentSize, (platform::Size{300, 70}));
      EXPECT_GOLDEN(driver.tree(), "mailing-list-two-categories");
    }
  }
}

// Taller than a phone's screen: a finger scrolls the page to the third
// switch, which answers a tap, and to the end of the text.
TEST_F(ContactTab, OnAPhoneTheWholeFormIsReachable) {
  auto screen = openTab<MailingListViewController>(
      "MailingListViewController", "mailing_list", 16,
      Value{{"categories", kCategories},
            {"description", "Hear first about live music nights, the winter menu and our harbour-side offers. We "
                            "write about once a month and never share your address."}});
  ASSERT_TRUE(screen);
  auto page = screen->formPage;
  // Converted to window coordinates and kept from before the scroll, so the label's position can
  // be compared with the same visible edge before and after.
  const Rect seen = page->convertRect(page->bounds(), nullptr);
  ASSERT_GT(screen->lblInfo->convertRect(screen->lblInfo->bounds(), nullptr).maxY(), seen.maxY())
      << "the fixture is taller than the screen";
  ASSERT_TRUE(driver.scrollAt({160, 300}, 0, -400));
  EXPECT_LE(screen->lblInfo->convertRect(screen->lblInfo->bounds(), nullptr).maxY(), seen.maxY());
  // A switch carries its category's id as its tag, so 7 finds the switch for the third category.
  auto third = std::dynamic_pointer_cast<platform::Switch>(screen->scrollAreaOfCategory->viewWithTag(7));
  ASSERT_TRUE(third);
  ASSERT_TRUE(driver.tapView(third));
  EXPECT_FALSE(third->isOn());
  // The switches start on, so turning 7 off leaves 3 and 5. The list has a comma after the last id
  // too.
  EXPECT_EQ(screen->categoriesText(), "3,5,");
}

// On the tablet the rows, Join and the info text must all lie inside the white panel. Frames are
// compared in window coordinates because the views have different parents. The tap and the post at
// the end show that the switches respond where they are drawn.
TEST_F(ContactTab, OnATabletEverySwitchAndJoinLieOnTheFormsPanelAndAnswerTaps) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  // The server answers mailing_list_save.php from the file of the same name in the business
  // folder, so writing it decides what the sign-up gets back.
  std::ofstream(fixtures.path() / business / "mailing_list_save.json") << kAdded;
  auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16,
                                                   Value{{"categories", kCategories},
                                                         {"description", "Hear first about live music nights, the "
                                                                         "winter menu and our harbour-side offers."}});
  ASSERT_TRUE(screen);
  auto window = [](const std::shared_ptr<platform::View>& v) { return v->convertRect(v->bounds(), nullptr); };
  Rect panel = window(screen->whiteBoxImageView);
  auto onPanel = [&panel](Rect r) {
    return r.minX() >= panel.minX() && r.maxX() <= panel.maxX() && r.minY() >= panel.minY() && r.maxY() <= panel.maxY();
  };
  std::vector<std::shared_ptr<platform::Switch>> toggles;
  for (const auto& v : screen->scrollAreaOfCategory->subviews()) {
    Rect r = window(v);
    EXPECT_TRUE(onPanel(r)) << "a category row leaves the panel at " << r.x() << "," << r.y();
    if (auto toggle = std::dynamic_pointer_cast<platform::Switch>(v)) toggles.push_back(toggle);
  }
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_TRUE(onPanel(window(screen->btnMailingListJoin)));
  EXPECT_TRUE(onPanel(window(screen->lblInfo))) << "the info text lies on the panel";
  ASSERT_TRUE(driver.tapView(toggles[1]));
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_GOLDEN(driver.tree(), "mailing-list-tablet");
  // Tags 11 and 12 are the name and address fields; a tap puts the focus there before the driver
  // types.
  ASSERT_TRUE(driver.tapTag(11));
  ASSERT_TRUE(driver.type("Ann"));
  ASSERT_TRUE(driver.tapTag(12));
  ASSERT_TRUE(driver.type("ann@example.org"));
  ASSERT_TRUE(driver.tap("Join"));
  auto sent = server->requestsTo("/iphone/mailing_list_save.php");
  ASSERT_EQ(sent.size(), 1u);
  // Switching off the second category leaves "3,7,", and its commas are percent-encoded in the raw
  // body.
  EXPECT_NE(sent[0].body.find("categories=3%2C7%2C"), std::string::npos) << sent[0].body;
}

// The name and address contain characters that have a meaning of their own in a form body. The
// decoded form must give them back unchanged: a bare "+" in the address would read back as a
// space, and a bare "&" in the name would cut it short.
TEST_F(ContactTab, JoinPostsEveryValueEncodedWithTheCategoriesSwitchedOn) {
  std::ofstream(fixtures.path() / business / "mailing_list_save.json") << kAdded;
  auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16,
                                                   Value{{"categories", kCategories}});
  ASSERT_TRUE(screen);
  std::vector<std::shared_ptr<platform::View>> switches;
  // The area's subviews include more than switches, so they are picked out by kind; their order
  // follows the feed.
  for (const auto& v : screen->scrollAreaOfCategory->subviews())
    if (v->isKindOf("Switch")) switches.push_back(v);
  ASSERT_EQ(switches.size(), 3u);
  ASSERT_TRUE(driver.tapView(switches[0]));  // off: 3
  ASSERT_TRUE(driver.scroll(screen->scrollAreaOfCategory, 0, 40));
  ASSERT_TRUE(driver.tapView(switches[2]));  // off: 7
  ASSERT_TRUE(driver.tapTag(11));
  ASSERT_TRUE(driver.type("Zoë & Max=1"));
  ASSERT_TRUE(driver.tapTag(12));
  ASSERT_TRUE(driver.type("zoe+max@example.com"));
  ASSERT_TRUE(driver.tap("Join"));
  EXPECT_EQ(alertText(), "Success: You have been added to our mailing list");

  auto posts = server->requestsTo("/iphone/mailing_list_save.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  zvserver::NameValues expected{{"name", "Zoë & Max=1"}, {"email", "zoe+max@example.com"}, {"categories", "5,"},
                                {"tab_id", "16"},         {"app_code", business},          {"version", "4"},
                                {"device", "iphone"}};
  EXPECT_EQ(posts[0].form, expected);
  // Looks at the raw body: after "name=", the first reserved character has to be the "&" that
  // starts the email field. An unencoded space, "&" or "=" from the name would be found earlier
  // and fail the comparison.
  EXPECT_EQ(posts[0].body.find_first_of(" &=+@", posts[0].body.find("name=") + 5), posts[0].body.find("&email"))
      << posts[0].body;
}

// Success only when the service says the address was added; whatever
// else comes back, or nothing, is a problem, and the log says which.
TEST_F(ContactTab, JoinSaysWhetherTheServerTookTheSignUp) {
  // The time-out counts on the test's clock, moved once the server holds the
  // slow sign-up: no other reply times out on a loaded machine.
  platform::UrlConnection::setTimeoutLimit(platform::Duration(0.5));
  platform::setUrlTimeoutsOnTheClock(true);
  struct Case {
    const char* reply;
    std::optional<zvserver::Fault> fault;
    const char* alert;
  };
  const char* const added = "Success: You have been added to our mailing list";
  const char* const problem = "Error: There was a problem";
  // The outcome depends on both the transport and the body. A bare object and one wrapped in a
  // list both count as added, but a result that is itself a list does not. The last three rows
  // send the good body with a failed status, a late reply or a dropped connection, and none of
  // them may be reported as a success.
  const Case cases[] = {
      {kAdded, std::nullopt, added},
      {R"([{"result": "added"}])", std::nullopt, added},
      {"{}", std::nullopt, problem},
      {R"({"result": "error", "message": "address refused"})", std::nullopt, problem},
      {R"({"result": ["added"]})", std::nullopt, problem},
      {"<html><body>Service Unavailable</body></html>", std::nullopt, problem},
      {"", std::nullopt, problem},
      {kAdded, zvserver::Fault::httpStatus(500), problem},
      {kAdded, zvserver::Fault::delayed(std::chrono::seconds(60)), problem},
      {kAdded, zvserver::Fault::droppedConnection(), problem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.reply) + (c.fault ? " with a fault" : ""));
    std::ofstream(fixtures.path() / business / "mailing_list_save.json") << c.reply;
    if (c.fault) server->setFault("/iphone/mailing_list_save.php", *c.fault);
    auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16, Value::object());
    ASSERT_TRUE(screen);
    // A single space is enough to pass the check for an empty name, so every row gets as far as
    // sending its request.
    screen->txtName->text = " ";
    screen->txtEmail->text = "a@example.com";
    // Requests from earlier rows stay in the log, so the slow reply's request is recognised by the
    // count rising above this one.
    const std::size_t asked = server->requestsTo("/iphone/mailing_list_save.php").size();
    // Filled for the delayed row alone, and before the tap, since the request has to be watched
    // from the moment it is sent. It lives until the end of the round.
    std::optional<zvtest::TimeOutWhenHeld> held;
    if (c.fault && c.fault->delay.count() > 0)
      held.emplace([&] { return server->requestsTo("/iphone/mailing_list_save.php").size() > asked; },
                   platform::Duration(0.5));
    platform::LogCapture log;
    ASSERT_TRUE(driver.tap("Join"));
    EXPECT_EQ(alertText(), c.alert);
    // This compares pointers, not text. It works because the rows take their alert from the two
    // constants above, so a row with its own literal would be treated as a problem.
    const bool ok = c.alert == added;
    EXPECT_EQ(log.contains("mailing list:"), !ok) << "the cause of a problem is logged";
    ASSERT_TRUE(driver.pressAlertButton(ok ? "Thanks" : "Okay"));
    EXPECT_EQ(screen->txtEmail->text, "a@example.com") << "the fields keep their values";
    // Faults stay set on the server until cleared, and the next round may expect a healthy reply.
    server->clearFaults();
  }
}

// An address with no "@", or nothing usable on either side of it, is
// refused on the spot: nothing is sent, and the form keeps what was typed.
TEST_F(ContactTab, JoinRefusesAnAddressThatIsNoEmailAddress) {
  std::ofstream(fixtures.path() / business / "mailing_list_save.json") << kAdded;
  auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16, Value::object());
  ASSERT_TRUE(screen);
  struct Case {
    const char* email;
    bool valid;
  };
  // The two valid rows allow a plus sign and several dots in the domain. The refused ones cover a
  // missing side, a domain without a dot, a doubled "@", a space, an empty part between dots or at
  // either end of the domain, and two addresses in one field.
  const Case cases[] = {
      {"ann@example.org", true}, {"zoe+max@mail.example.co.uk", true},
      {"ann", false},            {"ann@", false},
      {"@example.org", false},   {"ann@example", false},
      {"ann@@example.org", false}, {"ann@ex ample.org", false},
      {"ann@example.org.", false}, {"ann@.example.org", false},
      {"ann@example..org", false}, {"ann@example.org, bob@example.org", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.email);
    // Valid rows do send, so the log grows as the loop runs; each round compares with its own
    // starting count.
    const std::size_t sent = server->requestsTo("/iphone/mailing_list_save.php").size();
    screen->txtName->text = "Ann";
    screen->txtEmail->text = c.email;
    ASSERT_TRUE(driver.tap("Join"));
    EXPECT_EQ(alertText(), c.valid ? "Success: You have been added to our mailing list"
                                   : "Error: Please enter a valid e-mail address");
    EXPECT_EQ(server->requestsTo("/iphone/mailing_list_save.php").size(), sent + (c.valid ? 1 : 0));
    EXPECT_EQ(screen->txtEmail->text, c.email);
    ASSERT_TRUE(driver.pressAlertButton(c.valid ? "Thanks" : "Okay"));
  }
}

// The name is filled and only the address is missing, so one empty field is enough to stop the
// sign-up before any request goes out.
TEST_F(ContactTab, JoinWithoutANameOrAddressSendsNothing) {
  auto screen = openTab<MailingListViewController>("MailingListViewController", "mailing_list", 16,
                                                   Value{{"description", ""}});
  ASSERT_TRUE(screen);
  screen->txtName->text = "Max";
  ASSERT_TRUE(driver.tap("Join"));
  EXPECT_EQ(alertText(), "Error: Name and Email can not be empty");
  EXPECT_GOLDEN(driver.tree(), "mailing-list-empty-email");
  EXPECT_TRUE(server->requestsTo("/iphone/mailing_list_save.php").empty());
}

// --- e-mail a photo

TEST_F(ContactTab, APhotoPickedFromAFileGoesOutAsAnUprightAttachment) {
  std::filesystem::path photo = fixtures.path() / "holiday.png";
  {
    // The inner block closes the stream, so the whole picture is on disk before the photo library
    // is pointed at it.
    std::ofstream out(photo, std::ios::binary);
    out << zvtest::solidPng(1000, 750, {20, 140, 220, 255});
  }
  platform::ImagePickerController::setPhotoLibrary({photo});
  auto device = platform::DeviceProfile::phone();
  // Without a camera there is no source to choose between, so the button leads straight to the
  // library picker.
  device.hasCamera = false;
  platform::Device::setProfile(device);
  auto screen = openTab<EmailPhotoViewController>(
      "EmailPhotoViewController", "email_photo", 30,
      Value{{"description", "Send us your photos of the harbour."}, {"email", "photos@harbour.example"},
            {"subject", "A photo from the harbour"}});
  ASSERT_TRUE(screen);
  EXPECT_GOLDEN(driver.tree(), "email-photo");
  ASSERT_TRUE(driver.tap("Choose Photo"));
  auto picker = PhotoSourceSheet::imagePicker();
  ASSERT_TRUE(picker) << "no camera: the library at once";
  // A result that tests false means the pick went through.
  ASSERT_FALSE(picker->pickImageAtPath(photo));
  // Moves the main loop's clock on half a second, so that work scheduled by the pick can run
  // before the presented screens are looked at.
  platform::RunLoop::main().advance(platform::Duration(0.5));
  ASSERT_FALSE(shell->presented.empty());
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(composer);
  // Counted before sending, because the closing of the composer is seen only as one more
  // dismissal.
  int dismissals = shell->dismissals;
  ASSERT_TRUE(composer->send());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shell->dismissals, dismissals + 1) << "the composer closes";
  EXPECT_EQ(shell->musicBarShown.back(), true);

  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  const auto& mail = messages[0];
  EXPECT_EQ(mail.header("to"), "photos@harbour.example");
  EXPECT_EQ(mail.header("subject"), "A photo from the harbour");
  // The first part is the letter's text and the second the picture.
  ASSERT_EQ(mail.parts.size(), 2u);
  EXPECT_NE(mail.parts[0].body.find("I just took this picture, check it out."), std::string::npos);
  EXPECT_NE(mail.parts[1].header("content-type").find("image/png"), std::string::npos);
  EXPECT_NE(mail.parts[1].header("content-disposition").find("CameraImage.png"), std::string::npos);
  auto attached = platform::Image::fromData(mail.parts[1].body);
  ASSERT_TRUE(attached);
  // The longer side is brought down to 640 and the other follows in proportion: 750 * 640 / 1000 =
  // 480.
  EXPECT_EQ(attached->pixelWidth(), 640);
  EXPECT_EQ(attached->pixelHeight(), 480);
}

// The server gives an address the composer can't use: the send fails, the
// person is told so, and the draft stays open rather than vanishing.
TEST_F(ContactTab, PhotoMailToAnUnusableAddressSaysSoAndKeepsTheDraft) {
  // This local folder hides the fixture's member of the same name and holds only the picture.
  // openTab is a member function and doesn't see it, so the feed still goes to the fixture's own
  // folder.
  zvtest::TempDir fixtures;
  std::filesystem::path photo = fixtures.path() / "pier.png";
  zvtest::writeFile(photo, zvtest::solidPng(40, 30, {20, 140, 220, 255}));
  platform::ImagePickerController::setPhotoLibrary({photo});
  auto device = platform::DeviceProfile::phone();
  device.hasCamera = false;
  platform::Device::setProfile(device);
  auto screen = openTab<EmailPhotoViewController>("EmailPhotoViewController", "email_photo", 30,
                                                  Value{{"email", "photos at the harbour"}});
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Choose Photo"));
  ASSERT_FALSE(PhotoSourceSheet::imagePicker()->pickImageAtPath(photo));
  platform::RunLoop::main().advance(platform::Duration(0.5));
  ASSERT_FALSE(shell->presented.empty());
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(composer);
  int dismissals = shell->dismissals;
  ASSERT_TRUE(composer->send());
  platform::RunLoop::main().runUntilIdle();
  // The opposite of the successful send above: an unchanged count means the composer was not
  // closed, so the user still has the draft.
  EXPECT_EQ(shell->dismissals, dismissals) << "the draft stays open";
  EXPECT_NE(alertText().find("Sending failed: \"photos at the harbour\" is not a mail address"), std::string::npos)
      << alertText();
  EXPECT_TRUE(outbox().empty());
}

// Calls preparedPhoto directly, without opening a tab, to cover sizes and orientations that a
// picked file would not easily give.
TEST_F(ContactTab, PhotosAreScaledToSixHundredAndFortyAndTurnedUpright) {
  struct Case {
    int w, h;
    platform::ImageOrientation orientation;
    int outW, outH;
  };
  using O = platform::ImageOrientation;
  // Sizes are the stored pixels; a quarter turn swaps them before they are compared with the
  // result. 3264 x 2448 turned Right stands 2448 x 3264 and shrinks by 640 / 3264 to 480 x 640. A
  // 600 x 400 photo is not enlarged, and 641 x 1 must keep a height of 1 although 640 / 641 is
  // less than that.
  const Case cases[] = {
      {3264, 2448, O::Right, 480, 640}, {600, 400, O::Up, 600, 400},   {1000, 1000, O::Up, 640, 640},
      {641, 1, O::Up, 640, 1},          {400, 600, O::Left, 600, 400}, {2448, 3264, O::Down, 480, 640},
      // A flag outside the known ones: as it stands.
      {800, 600, static_cast<O>(42), 640, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto photo = platform::Image::fromData(zvtest::solidPng(c.w, c.h, {200, 10, 10, 255}));
    ASSERT_TRUE(photo);
    // The generated picture is plain pixels, so the orientation is attached to it here; w and h
    // stay the size before turning.
    auto prepared = EmailPhotoViewController::preparedPhoto(*photo->withScale(1.0, c.orientation));
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->pixelWidth(), c.outW);
    EXPECT_EQ(prepared->pixelHeight(), c.outH);
  }
}

// --- score card

TEST_F(ContactTab, CountersStepAndSurviveARestartPerTab) {
  Value item{{"fields", Value::array({"Goals", "Assists"})}, {"message", "Match report"}};
  auto card = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 42, item);
  ASSERT_TRUE(card);
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("scoreCard42,1").is_string())
      << "nothing stored before a press";
  EXPECT_EQ(card->contentView->frame(), Rect(5, 0, 310, 200));
  EXPECT_EQ(card->contentView->viewWithTag(StatRecorderViewController::kPlusTagBase + 2)->frame().y(), 44);
  EXPECT_EQ(card->contentView->subviews().back()->frame(), Rect(55, 94, 200, 40)) << "Email Results";
  // A row's plus and minus buttons are tagged with a base plus the row number, and its count label
  // with the row number alone. Two presses on row 1 give 2, and one minus on row 2 gives -1, so
  // counts may go below zero.
  ASSERT_TRUE(driver.tapTag(StatRecorderViewController::kPlusTagBase + 1));
  ASSERT_TRUE(driver.tapTag(StatRecorderViewController::kPlusTagBase + 1));
  ASSERT_TRUE(driver.tapTag(StatRecorderViewController::kMinusTagBase + 2));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("scoreCard42,1"), "2");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("scoreCard42,2"), "-1");
  EXPECT_GOLDEN(driver.tree(), "score-card");

  // The stored defaults file read anew, as at the next start.
  platform::UserDefaults::standard().synchronize();
  // Drops the defaults held in memory so the next use reads the file. The synchronize before it
  // has to come first, or the counts might not be in that file yet.
  platform::UserDefaults::resetStandard();
  card = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 42, item);
  ASSERT_TRUE(card);
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(card->contentView->viewWithTag(1))->text, "2");
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(card->contentView->viewWithTag(2))->text, "-1");

  // Another score card tab counts for itself.
  auto other = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 43, item);
  ASSERT_TRUE(other);
  // The same two fields under tab 43 start from 0, because the tab's id is part of the key.
  EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(other->contentView->viewWithTag(1))->text, "0");
}

// Only the second of three counters has a stored value. No must leave it at 5. Yes must set it to
// 0 without creating entries for counters that were never pressed, while all three labels show 0.
TEST_F(ContactTab, ResetZeroesOnlyTheStoredCountersAfterAYes) {
  platform::UserDefaults::standard().setString(StatRecorderViewController::counterKey(42, 2), "5");
  auto card = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 42,
                                                  Value{{"fields", Value::array({"Goals", "Assists", "Saves"})}});
  ASSERT_TRUE(card);
  ASSERT_TRUE(card->navigationItem()->rightBarButtonItem);
  card->navigationItem()->rightBarButtonItem->action();
  ASSERT_TRUE(driver.pressAlertButton("No"));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("scoreCard42,2"), "5");
  card->navigationItem()->rightBarButtonItem->action();
  ASSERT_TRUE(driver.pressAlertButton("Yes"));
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("scoreCard42,2"), "0");
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("scoreCard42,1").is_string());
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(card->contentView->viewWithTag(i))->text, "0");
}

// Field names and the message come from the feed and end up in an HTML mail, so "<", ">", "&" and
// quotes have to arrive escaped. The subject is the tab's label, "Match", and the recipient is the
// item's email.
TEST_F(ContactTab, TheResultsMailHoldsAnEscapedTableOfTheCounts) {
  auto card = openTab<StatRecorderViewController>(
      "StatRecorderViewController", "stat_fields", 42,
      Value{{"fields", Value::array({"Goals <b>", "Assists & co"})}, {"message", "Fish & \"Chips\""},
            {"email", "coach@club.example"}},
      "Match");
  ASSERT_TRUE(card);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver.tapTag(StatRecorderViewController::kPlusTagBase + 1));
  ASSERT_TRUE(driver.tap("Email Results"));
  ASSERT_FALSE(shell->presented.empty());
  auto composer = std::dynamic_pointer_cast<platform::MailComposeViewController>(shell->presented.back());
  ASSERT_TRUE(composer);
  ASSERT_TRUE(composer->send());
  platform::RunLoop::main().runUntilIdle();
  auto messages = outbox();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].header("subject"), "Match");
  EXPECT_EQ(messages[0].header("to"), "coach@club.example");
  // A mail without parts has its text in the message itself, otherwise the text is in the first
  // part; this reads either form.
  std::string body = messages[0].parts.empty() ? messages[0].body : messages[0].parts[0].body;
  EXPECT_NE(body.find("<p>Fish &amp; &quot;Chips&quot;</p><table><tr><td>Goals &lt;b&gt;</td><td>3</td></tr>"
                      "<tr><td>Assists &amp; co</td><td>0</td></tr></table>"),
            std::string::npos)
      << body;
}

TEST_F(ContactTab, AScoreCardThatCannotLoadSaysSoAndStillOffersEmailResults) {
  // Set before the tab opens, since opening it is what requests the feed.
  server->setFault("/iphone/stat_fields.php", zvserver::Fault::httpStatus(500));
  auto card = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 42,
                                                  Value{{"fields", Value::array({"Goals"})}});
  ASSERT_TRUE(card);
  EXPECT_TRUE(driver.findText("The content could not be loaded.\nTap here to retry"));
  EXPECT_FALSE(driver.findText("Error: No data in feed")) << "a developer's words";
  EXPECT_GOLDEN(driver.tree(), "score-card-failed");
  // The button does not depend on the feed having loaded, so the mail must still open after the
  // failure.
  ASSERT_TRUE(driver.tap("Email Results"));
  EXPECT_FALSE(shell->presented.empty()) << "the mail opens, with an empty table";
}

TEST_F(ContactTab, InTheGridLayoutResetGoesOnTheContainersBar) {
  // Has to be set before the tab opens, because the screen decides while opening where Reset goes.
  // In the grid it goes to the container and the navigation item stays without a right button.
  shell->grid = true;
  auto card = openTab<StatRecorderViewController>("StatRecorderViewController", "stat_fields", 42,
                                                  Value{{"fields", Value::array({"Goals"})}});
  ASSERT_TRUE(card);
  ASSERT_EQ(shell->leftButtons.size(), 1u);
  EXPECT_EQ(shell->leftButtons[0], (std::pair<int, std::string>{-1, "Reset"}));
  EXPECT_FALSE(card->navigationItem()->rightBarButtonItem);
}

}  // namespace
}  // namespace zv
