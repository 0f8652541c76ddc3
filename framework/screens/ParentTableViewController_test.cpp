#include "framework/screens/ParentTableViewController.h"

#include <gtest/gtest.h>

#include "framework/helpers/Commons.h"
#include "framework/content/ContentRequest.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/services/compose/Outbox.h"
#include "platform/services/testing/MimeReader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::SocialStandIn;
// Expected word for word in both the Facebook post and the tweet. The name and address in it are
// those written by setSettings, so the two must change together.
constexpr const char* kPromotion =
    "I just checked into Harbour Café using their mobile app, check it out! https://apps.example/harbour";

// A list tab over the "list" feed: Drinks, a row without section, Drinks, Food.
class SectionList : public ParentTableViewController {
 public:
  ZV_CLASS_NAME(SectionList, ParentTableViewController)
  explicit SectionList(bool sections) { useSections = sections; }
  // The address has to be set before the parent's step, which starts the load.
  void viewDidLoad() override {
    feedURL = ContentRequest::feedURL("list", ContentRequest::standardArgs(9));
    ParentTableViewController::viewDidLoad();
  }
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const Value& item,
                    platform::IndexPath indexPath) override {
    // Sampled before the parent fills the cell, so it tells whether the helper existed by then. It
    // stays false when no row is filled.
    sharingWhenFilled = sharing != nullptr;
    ParentTableViewController::populateCell(cell, item, indexPath);
  }
  bool sharingWhenFilled = false;
};

// The text of the first label in a view tree ("" when there is none).
std::string labelText(const platform::View& view) {
  // Depth first: a label directly under the view ends the search even if its text is empty, while
  // a subtree without text is passed over. A header holding a plain view that holds a "Drinks"
  // label gives "Drinks".
  for (const auto& sub : view.subviews()) {
    if (auto label = std::dynamic_pointer_cast<platform::Label>(sub)) return label->text;
    if (std::string text = labelText(*sub); !text.empty()) return text;
  }
  return "";
}

class ParentListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ContentRequest::setBaseAddress(standIn.server().baseUrl());
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString("appCode", "basestest");
    setSettings(Value::object());
    // A plain root lies under the list, so that a test can pop the list and push another.
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Replaces the whole stored object, so keys from an earlier call do not linger. Extra keys are
  // merged over the three defaults: passing only SectionBarColor stores four keys. A value that is
  // not an object adds nothing.
  static void setSettings(const Value& extra) {
    Value settings{{"AppName", "Harbour Café"}, {"AppStoreURL", "https://apps.example/harbour"}, {"AppID", "101"}};
    if (extra.is_object()) settings.update(extra);
    platform::UserDefaults::standard().setObject("settings", settings);
  }
  std::shared_ptr<SectionList> show(bool sections) {
    auto screen = std::make_shared<SectionList>(sections);
    nav->pushViewController(screen, false);
    // A wait that times out is recorded as a failure, but the screen is still returned and the
    // test goes on.
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen->tableIsEmpty; }, zvtest::kWait));
    // Header and row rectangles are read right after this call, so layout is forced here.
    window->layoutIfNeeded();
    return screen;
  }
  std::vector<std::string> sheetTitles() const {
    auto sheets = platform::ActionSheet::visibleSheets();
    std::vector<std::string> titles;
    // Reads the sheet shown last, in button index order; no visible sheet gives an empty list.
    if (!sheets.empty())
      for (int i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
    return titles;
  }
  static std::string onlyOutboxFile() {
    auto names = platform::Outbox::list();
    EXPECT_EQ(names.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty outbox must be caught here before names[0] is
    // read.
    return names.empty() ? "" : platform::files::read(platform::Outbox::folder() / names[0]).value_or("");
  }
  bool waitForAlert() {
    return platform::RunLoop::main().runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }, zvtest::kWait);
  }

  // Declared first and therefore destroyed last: the server outlives the window and the screens
  // that talk to it.
  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;
  platform::Driver driver;
};

}  // namespace

TEST_F(ParentListTest, SectionHeadersTakeTheSettingsColours) {
  struct Case {
    const char* name;
    Value colours;
    bool customBar;
    platform::Color textColour;
  };
  const platform::Color navy = Commons::colorWithHexString("1F4E79");
  // An empty SectionBarColor counts as no colour and leaves the standard header. The text colour
  // of that last case is never compared.
  const Case cases[] = {
      {"both colours", {{"SectionBarColor", "1F4E79"}, {"SectionBarTextColor", "FFFFFF"}}, true,
       platform::Color::whiteColor()},
      {"no text colour", {{"SectionBarColor", "1F4E79"}}, true, platform::Color::black()},
      {"no bar colour", {{"SectionBarColor", ""}, {"SectionBarTextColor", "FFFFFF"}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setSettings(c.colours);
    auto screen = show(true);
    auto& table = *screen->masterTableView;
    // Four rows give three sections in order of first appearance: both Drinks rows share section
    // 0, the row without a section gets "" and Food comes last.
    ASSERT_EQ(screen->masterSections, (std::vector<std::string>{"Drinks", "", "Food"}));
    EXPECT_EQ(table.rectForHeaderInSection(0).height(), 22);
    EXPECT_EQ(table.rectForHeaderInSection(1).height(), 0) << "an untitled section has no header";
    EXPECT_EQ(table.rectForHeaderInSection(2).height(), 22);
    EXPECT_FALSE(table.headerViewForSection(1));

    auto header = table.headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(labelText(*header), "Drinks");
    EXPECT_EQ(header->frame().height(), 22);
    if (c.customBar) {
      EXPECT_EQ(header->backgroundColor, navy);
      // Fatal, because the next line indexes the first subview.
      ASSERT_EQ(header->subviews().size(), 1u);
      auto label = std::dynamic_pointer_cast<platform::Label>(header->subviews()[0]);
      ASSERT_NE(label, nullptr);
      // The label starts 10 points in and is 10 narrower than the table, so its right edge meets
      // the table's. Vertically it spans 3 to 21 within the 22-point bar.
      EXPECT_EQ(label->frame(), platform::Rect(10, 3, table.bounds().width() - 10, 18));
      EXPECT_EQ(label->textColor, c.textColour);
      EXPECT_EQ(label->backgroundColor, platform::Color::clear());
    } else {
      EXPECT_NE(header->backgroundColor, navy) << "the table's standard header";
    }
    // Back to the plain root, so the next case gets a new screen that loads under its own
    // settings.
    nav->popViewController(false);
  }
}

TEST_F(ParentListTest, AListWithoutSectionsHasNoHeaders) {
  // A bar colour is set to show that the missing header comes from useSections being false and not
  // from missing settings.
  setSettings({{"SectionBarColor", "1F4E79"}});
  auto screen = show(false);
  // All rows go into one section that has a name, yet the name is not shown.
  EXPECT_EQ(screen->masterSections, std::vector<std::string>{"Default section"});
  EXPECT_EQ(screen->masterTableView->rectForHeaderInSection(0).height(), 0);
  EXPECT_FALSE(screen->masterTableView->headerViewForSection(0));
  // With no header taking up height, the first row starts at the very top.
  EXPECT_EQ(screen->masterTableView->rectForRowAtIndexPath({0, 0}).y(), 0);
}

TEST_F(ParentListTest, LoadingTheViewSetsUpSharingFirstAndTheBuildsFacebookId) {
  // Another id is stored first, so the match below proves that loading the view overwrites it.
  platform::UserDefaults::standard().setString("FacebookAPPID", "999999999999999");
  auto screen = show(false);
  EXPECT_TRUE(screen->sharingWhenFilled) << "the helper exists before the first row is filled";
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("FacebookAPPID"), SocialStandIn::kFacebookAppID);
  ASSERT_NE(screen->sharing, nullptr);
  EXPECT_EQ(screen->sharing->twitterOAuthConsumerKey, SocialStandIn::kConsumerKey);
  EXPECT_EQ(screen->sharing->twitterOAuthConsumerSecret, SocialStandIn::kConsumerSecret);
}

TEST_F(ParentListTest, TellAFriendSharesTheAppByMailFacebookAndTwitter) {
  auto screen = show(false);
  screen->btnTellFriend();
  EXPECT_EQ(sheetTitles(),
            (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter", "Cancel"}));
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(nav->modalViewController());
  ASSERT_NE(mail, nullptr) << "presented over the list's navigation";
  mail->setToRecipients({"friend@example.net"});
  ASSERT_TRUE(driver.tap("Send"));
  EXPECT_EQ(nav->modalViewController(), nullptr);
  auto message = servicestest::readMime(onlyOutboxFile());
  EXPECT_EQ(message.header("Subject"), "Harbour Café iPhone app");
  EXPECT_EQ(message.body,
            "Hi,<br />I've been using the Harbour Café iPhone app and I think you should take a look!<br />"
            "<a href=\"https://apps.example/harbour\">https://apps.example/harbour</a>\r\n");

  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  // Posting is asynchronous; the count falling to zero marks the end of the request that is
  // inspected next.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->facebookPostsInFlight() == 0; }, zvtest::kWait));
  auto feed = standIn.server().requestsTo("/graph/me/feed");
  ASSERT_EQ(feed.size(), 1u);
  EXPECT_EQ(feed[0].formValue("message"), kPromotion);
  // An alert left over from the Facebook share would end waitForAlert() at once, before the tweet
  // has been sent.
  platform::AlertView::discardAll();

  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Share on Twitter"));
  ASSERT_TRUE(waitForAlert());
  EXPECT_EQ(standIn.verifiedStatuses(), std::vector<std::string>{kPromotion});

  platform::AlertView::discardAll();
  screen->btnTellFriend();
  ASSERT_TRUE(driver.pressAlertButton("Cancel"));
  // Gives a share started by mistake the chance to show itself before the checks.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav->modalViewController(), nullptr);
  // Still the one post from the Facebook step above.
  EXPECT_EQ(standIn.server().requestsTo("/graph/me/feed").size(), 1u);
}

TEST_F(ParentListTest, OnATabletTheSheetHasNoCancelAndTouchingOutsideSharesNothing) {
  // Set before the screen is made, so the list loads as it would on a tablet.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto screen = show(false);
  // Counted after the list has loaded, so any increase would come from the sheet.
  std::size_t requestsBefore = standIn.server().requests().size();
  screen->btnTellFriend();
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter"}));
  auto sheet = platform::ActionSheet::visibleSheets().back();
  EXPECT_EQ(sheet->destructiveButtonIndex, 0);
  EXPECT_EQ(sheet->cancelButtonIndex, -1);
  // The index is -1 here, matching no button, which stands for a touch outside the sheet.
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, true);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav->modalViewController(), nullptr);
  EXPECT_EQ(screen->facebookPostsInFlight(), 0u);
  EXPECT_EQ(standIn.server().requests().size(), requestsBefore);
}

TEST_F(ParentListTest, PushedScreensTakeTheListsTitleColours) {
  auto screen = show(false);
  // Gives the list its own title colours. The red passed below differs from both, so the label
  // shows which source was used.
  Commons::setTitleTextColor(*screen, platform::Color::rgba(1, 0.8, 0), platform::Color::black());
  auto pushed = std::make_shared<platform::ViewController>();
  pushed->setTitle("Espresso");
  screen->setTitleTextColor(*pushed, platform::Color::red(), platform::Color::red());
  auto label = std::dynamic_pointer_cast<platform::Label>(pushed->navigationItem()->titleView);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "Espresso");
  EXPECT_EQ(label->textColor, platform::Color::rgba(1, 0.8, 0)) << "the arguments are not used";
  EXPECT_EQ(label->shadowColor, platform::Color::black());
  EXPECT_EQ(label->frame(), platform::Rect(0, 0, 200, 44));
}

}  // namespace zv
