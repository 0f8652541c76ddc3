/*
 * Runs the browser screen against a local content server and a simulated device, through a real
 * window and navigation controller. The fixture stores settings, pushes a screen built from a tab
 * descriptor and runs the main loop until its page has settled. Tests then look at the laid-out
 * page, the server's request log and the addresses passed to the system, which together show
 * whether a link loaded inside, left the app or was refused. Device profile, settings and faults
 * must be set before the screen is pushed, because it reads them while appearing.
 */
#include "framework/screens/WebViewController.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "framework/helpers/Commons.h"
#include "framework/screens/TabScreenRegistry.h"
#include "framework/testing/ShellStandIn.h"
#include "framework/testing/SocialStandIn.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/Golden.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;
using zvtest::ShellStandIn;
using zvtest::SocialStandIn;

// Gives each test a window whose navigation controller starts with an empty screen, so the browser
// can be pushed on top and popped again to run its leaving steps.
class WebViewScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSettings(Value::object());
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  static void setSettings(const Value& extra) {
    // Replaces the whole stored settings object: the defaults below with extra laid over them key
    // by key. Passing only AdWhirlID therefore keeps the app name, store address and bar colour.
    Value settings{{"AppName", "Harbour Café"},
                   {"AppStoreURL", "https://apps.example/harbour"},
                   {"AdWhirlID", ""},
                   {"NavigationBarColor", "1F4E79"}};
    settings.update(extra);
    platform::UserDefaults::standard().setObject("settings", settings);
  }
  // The demo business's web tab, as the stand-in serves it.
  Value demoWebTab() {
    platform::UrlRequest request;
    request.url = server().baseUrl() + "/iphone/tabs.php?app_code=demo";
    auto reply = platform::UrlConnection::sendSynchronousRequest(request, zvtest::kWait);
    Value tabs = Value::parse(reply.data, nullptr, false);
    for (const auto& tab : tabs)
      if (platform::stringValue(tab, "ViewController") == "WebViewController") return tab;
    // Marks the test as failed but does not stop it; the caller goes on with an empty tab.
    ADD_FAILURE() << "the demo has no web tab";
    return Value::object();
  }
  std::shared_ptr<WebViewController> showTab(const Value& tab) {
    auto screen = std::make_shared<WebViewController>();
    // The values go in before the push, since the screen reads them while its view loads and
    // appears.
    screen->setPropertiesFromTab(tab);
    show(screen);
    return screen;
  }
  void show(const std::shared_ptr<WebViewController>& screen) {
    nav->pushViewController(screen, false);
    waitForPage(*screen);
  }
  // The first idle pass lets a load that was just asked for begin; without it isLoading could
  // still be false and the wait would end at once. The last pass delivers what the finished load
  // queued. A timeout is reported by the expectation and the test carries on.
  static void waitForPage(WebViewController& screen) {
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !screen.webview->isLoading(); }, zvtest::kWait));
    platform::RunLoop::main().runUntilIdle();
  }
  // Keeps just the addresses, in the order they were opened, so that they compare directly with an
  // expected list.
  static std::vector<std::string> openedUrls() {
    std::vector<std::string> urls;
    for (const auto& opened : platform::Application::shared().openedUrls()) urls.push_back(opened.url);
    return urls;
  }
  // Reads the last of the visible sheets, button by button. With no sheet up the list is empty,
  // which tests use to tell whether one was shown.
  std::vector<std::string> sheetTitles() const {
    auto sheets = platform::ActionSheet::visibleSheets();
    std::vector<std::string> titles;
    if (!sheets.empty())
      for (int i = 0; i < sheets.back()->numberOfButtons(); ++i) titles.push_back(sheets.back()->buttonTitleAtIndex(i));
    return titles;
  }
  zvserver::ContentServer& server() { return standIn.server(); }

  // Declared first and so destroyed last: the window and its screens are gone before the server
  // they load from.
  SocialStandIn standIn;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<platform::NavigationController> nav;
  platform::Driver driver;
};

}  // namespace

TEST_F(WebViewScreenTest, TheDemoWebTabShowsItsPageAndItsLinksLeaveForTheSystem) {
  // Must come before the create call below, which finds the class by its registered name.
  WebViewController::registerClass();
  auto screen = std::dynamic_pointer_cast<WebViewController>(TabScreenRegistry::create("WebViewController"));
  ASSERT_NE(screen, nullptr) << "the screen factory finds the class by name";
  Value tab = demoWebTab();
  RootControllerValues root;
  // Fills the screen through its registered row, the way the factory does, instead of calling
  // setPropertiesFromTab directly.
  TabScreenRegistry::applyRows(*screen, {tab, 0, root});
  EXPECT_EQ(screen->strURL, server().baseUrl() + "/pages/about.html");
  EXPECT_EQ(screen->tab_id, 13);
  EXPECT_EQ(screen->showNavigationBar, 1);
  EXPECT_FALSE(screen->openInSafari);
  show(screen);

  // Stays valid through the pop and second show below, because the local screen pointer keeps the
  // same web view.
  auto& web = *screen->webview;
  EXPECT_EQ(web.pageTitle(), "About Harbour Café");
  EXPECT_EQ(server().requestsTo("/pages/about.html").size(), 1u);
  EXPECT_FALSE(screen->toolBarView->hidden);
  EXPECT_EQ(screen->toolBarView->tintColor, Commons::colorWithHexString("1F4E79"));
  // Both indicators being off shows that the end of the load reached the delegate.
  EXPECT_FALSE(screen->activityIndicator->isAnimating());
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(web.backgroundColor, platform::Color::clear());

  // A page of the same site opens inside, by a tap on the link where it
  // shows on the laid-out page; going back returns.
  ASSERT_TRUE(driver.scroll(0, 1000).ok);
  auto tapped = driver.tap("Opening times");
  ASSERT_TRUE(tapped.ok) << tapped.message;
  waitForPage(*screen);
  EXPECT_EQ(web.pageTitle(), "Opening times");
  screen->goBack();
  waitForPage(*screen);
  EXPECT_EQ(web.pageTitle(), "About Harbour Café");

  struct Case {
    const char* link;
    const char* opened;
    const char* pageText;  // what the page shows after the tap
  };
  const Case cases[] = {
      {"Get our app", "https://itunes.apple.com/app/harbour-cafe/id000000101", "Taking you to the App Store..."},
      {"Write to us", "mailto:hello@harbour-cafe.example?subject=Hello", "Opening mail..."},
      {"Call us", "tel:+441632960123", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    // Cleared for each case, so the list compared below holds only what this tap opened.
    platform::Application::shared().clearOpenedUrls();
    // The log's length before the tap; the loop below looks only at requests made after it.
    std::size_t requests = server().requests().size();
    ASSERT_TRUE(web.tapLink(c.link));
    waitForPage(*screen);
    EXPECT_EQ(openedUrls(), std::vector<std::string>{c.opened});
    // The page's own pictures may still arrive; the link itself is never fetched.
    auto made = server().requests();
    for (std::size_t i = requests; i < made.size(); ++i) {
      EXPECT_FALSE(made[i].path.ends_with(".html")) << made[i].path;
    }
    // Store and mail links put a short page in the web view, so one step back is needed to return.
    // The telephone link leaves the page as it was.
    if (c.pageText) {
      EXPECT_NE(web.pageText().find(c.pageText), std::string::npos) << web.pageText();
      screen->goBack();
      waitForPage(*screen);
    }
    EXPECT_EQ(web.pageTitle(), "About Harbour Café");
  }

  // Leaving stops being the web view's delegate; coming back starts from the tab's page.
  ASSERT_TRUE(web.tapLink("Opening times"));
  waitForPage(*screen);
  nav->popViewController(false);
  // viewWillDisappear has let go of the delegate, although the web view itself still exists.
  EXPECT_EQ(web.delegate(), nullptr);
  show(screen);
  EXPECT_EQ(web.pageTitle(), "About Harbour Café");
  // One request for the first show, one for going back from the opening times, one each for going
  // back from the store and mail pages, and one for the second show make five. The telephone link
  // adds none.
  EXPECT_EQ(server().requestsTo("/pages/about.html").size(), 5u);
}

// On a device set to French the toolbar's Refresh and Action, which are the
// platform's, read Actualiser and Partager, whole on a phone and on a
// tablet, and do what they did: Partager offers the share sheet and
// Actualiser loads the page again.
TEST_F(WebViewScreenTest, OnAFrenchDeviceTheToolbarIsInFrench) {
  WebViewController::registerClass();
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    auto device = tablet ? platform::DeviceProfile::tablet() : platform::DeviceProfile::phone();
    device.preferredLanguages = {"fr"};
    platform::Device::setProfile(device);
    // The window and navigation controller from SetUp were made under the earlier device profile,
    // so each pass builds its own after setting the new one.
    window = std::make_shared<platform::Window>();
    nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto screen = std::dynamic_pointer_cast<WebViewController>(TabScreenRegistry::create("WebViewController"));
    ASSERT_NE(screen, nullptr);
    RootControllerValues root;
    TabScreenRegistry::applyRows(*screen, {demoWebTab(), 0, root});
    show(screen);
    window->layoutIfNeeded();
    for (const char* word : {"Actualiser", "Partager"}) {
      SCOPED_TRACE(word);
      auto label = std::dynamic_pointer_cast<platform::Label>(driver.findText(word));
      ASSERT_TRUE(label);
      // Converting to no view gives window coordinates, which the check against the screen's edges
      // needs.
      const auto shown = label->convertRect(label->bounds(), nullptr);
      // Offered 10000 points of width, the label reports what its text needs; more than it has on
      // screen would mean the word is cut.
      EXPECT_LE(label->sizeThatFits({10000, shown.height()}).width, shown.width()) << "cut";
      EXPECT_TRUE(shown.x() >= 0 && shown.maxX() <= window->bounds().width()) << "off the screen";
    }
    // Finding neither English title shows that the words were replaced, not added beside the
    // French ones.
    EXPECT_FALSE(driver.findText("Refresh"));
    EXPECT_FALSE(driver.findText("Action"));
    // The port in the page's address is swapped for a fixed word, so the golden text does not
    // depend on which port the server was given.
    EXPECT_GOLDEN(std::regex_replace(driver.tree(), std::regex(":[0-9]+/"), ":PORT/"),
                  tablet ? "web-tab-french-tablet" : "web-tab-french");

    ASSERT_TRUE(driver.tap("Partager").ok);
    EXPECT_FALSE(sheetTitles().empty());
    auto sheet = platform::ActionSheet::visibleSheets().back();
    // The sheet has to close before the toolbar is tapped again.
    sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, false);
    // Counted just before the tap because the log runs on from the phone pass to the tablet pass;
    // only the difference of one matters.
    const auto loads = server().requestsTo("/pages/about.html").size();
    ASSERT_TRUE(driver.tap("Actualiser").ok);
    waitForPage(*screen);
    EXPECT_EQ(server().requestsTo("/pages/about.html").size(), loads + 1);
    nav->popViewController(false);
  }
}

// A page that cannot be reached is said once, in the app's words, with a
// retry that loads it once the server answers again: the browser's own page
// of the failure, in its words and wider than the screen, is not shown
// under the notice, and the bar stays usable.
TEST_F(WebViewScreenTest, APageThatCannotBeReachedSaysSoAndATapLoadsIt) {
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  // Set before the screen appears, so that its very first load fails.
  server().setFault("/pages/about.html", zvserver::Fault::droppedConnection());
  auto screen = showTab(demoWebTab());
  ASSERT_TRUE(screen);
  auto shown = driver.findText(notice);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(driver.isVisible(*screen->webview)) << "no second message under the notice";
  EXPECT_TRUE(driver.findAllTextStarting("Cannot open").empty());
  EXPECT_TRUE(driver.isVisible(*screen->toolBarView));
  // The server is still failing here, so this tap checks that a retry which fails brings the
  // notice back and leaves the page hidden.
  ASSERT_TRUE(driver.tap(notice));
  waitForPage(*screen);
  EXPECT_TRUE(driver.findText(notice)) << "said again while the server is away";
  EXPECT_FALSE(driver.isVisible(*screen->webview));
  server().clearFaults();
  // With the fault gone the same tap loads the page, and finishing the load removes the notice and
  // shows the web view again.
  ASSERT_TRUE(driver.tap(notice));
  waitForPage(*screen);
  EXPECT_EQ(screen->webview->pageTitle(), "About Harbour Café");
  EXPECT_FALSE(driver.findText(notice));
  EXPECT_TRUE(driver.isVisible(*screen->webview));
}

TEST_F(WebViewScreenTest, AddressesAreMadeLegalTheSameWayForEveryScheme) {
  struct Case {
    std::string base;
    const char* written;
    const char* loaded;
  };
  // A space becomes %20, an existing %20 stays and does not turn into %2520, and the two bytes of
  // "é" become %C3%A9. The http and https addresses must come out alike.
  const Case cases[] = {
      {server().baseUrl(), "/pages/about us.html", "/pages/about%20us.html"},
      {server().httpsBaseUrl(), "/pages/about us.html", "/pages/about%20us.html"},
      {server().baseUrl(), "/pages/about%20us.html?q=caf\xC3\xA9", "/pages/about%20us.html?q=caf%C3%A9"},
      {server().httpsBaseUrl(), "/pages/about.html", "/pages/about.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    // The cases share page paths, so the log is emptied to make the count of one hold for each
    // case alone.
    server().clearLog();
    auto screen = showTab(Value{{"URL", c.base + c.written}, {"showNavigationBar", "1"}});
    EXPECT_EQ(screen->webview->currentURL(), c.base + c.loaded);
    // The page's own pictures load after it, on their own time: only the page's requests count.
    auto page = platform::percentDecode(std::string(c.loaded).substr(0, std::string(c.loaded).find('?')));
    EXPECT_EQ(server().requestsTo(page).size(), 1u) << "one request: no pre-request, no second connection";
    EXPECT_TRUE(screen->detailData.is_null()) << "nothing is parsed from the page";
    nav->popViewController(false);
  }
}

TEST_F(WebViewScreenTest, OnlyWebPagesLoadInside) {
  struct Case {
    const char* url;
    std::vector<std::string> opened;
  };
  // Here the address is the tab's own, not a tapped link, so the cases show that the first load
  // goes through the same routing. The first three are dropped without a trace; the telephone and
  // text addresses go to the system once each.
  const Case cases[] = {
      {"file:///etc/passwd", {}},
      {"javascript:alert(1)", {}},
      {"ftp://files.example/menu.pdf", {}},
      {"tel:+441632960123", {"tel:+441632960123"}},
      {"sms:+441632960123", {"sms:+441632960123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    platform::Application::shared().clearOpenedUrls();
    auto screen = showTab(Value{{"URL", c.url}, {"showNavigationBar", "1"}});
    // An empty address means the refused request never became the web view's page.
    EXPECT_EQ(screen->webview->currentURL(), "");
    EXPECT_EQ(openedUrls(), c.opened);
    nav->popViewController(false);
  }
}

TEST_F(WebViewScreenTest, OpenInSafariHandsTheAddressOverEachTimeTheTabShows) {
  Value tab = demoWebTab();
  tab["openInSafari"] = "YES";
  auto screen = showTab(tab);
  // Popping and showing the same screen makes it appear twice, and each appearance hands the
  // address over, hence two equal entries below.
  nav->popViewController(false);
  show(screen);
  std::string url = server().baseUrl() + "/pages/about.html";
  EXPECT_EQ(openedUrls(), (std::vector<std::string>{url, url}));
  // The web view is built in this mode too, but it is given nothing to load and the server sees no
  // request.
  EXPECT_EQ(screen->webview->currentURL(), "");
  EXPECT_TRUE(server().requestsTo("/pages/about.html").empty());
}

// A long page (539 KB, and a style sheet) opens without holding the
// screen: it is read, built and laid out on a worker, styled again there
// once its sheet arrives, and the main thread takes each page over laid
// out. A tap on the toolbar while it opens is answered in that turn.
TEST_F(WebViewScreenTest, ATapIsAnsweredWhileALongPageOpens) {
  std::string page = "<html><head><title>Harbour news</title><link rel=stylesheet href='long.css'></head><body>";
  // Adds numbered sections until the text reaches 539 * 1024 = 551936 bytes, which takes several
  // thousand paragraphs.
  for (int i = 0; page.size() < 539 * 1024; ++i)
    page += "<h2>Harbour news " + std::to_string(i) + "</h2><p>The boats leave every hour from the <a href='pier.html'>"
            "east pier</a>; on <b>Sundays</b> the first one sails at ten.</p>";
  page += "</body></html>";
  server().setHandler("/pages/long.html", [page](const zvserver::RecordedRequest&) {
    return std::optional<zvserver::Reply>(zvserver::Reply{200, "text/html; charset=utf-8", page});
  });
  server().setHandler("/pages/long.css", [](const zvserver::RecordedRequest&) {
    return std::optional<zvserver::Reply>(zvserver::Reply{200, "text/css", "p { margin: 0 0 40px }"});
  });
  auto& reads = platform::WebView::pageReads();
  // An ASSERT that fails leaves the test early. The destructor lets the shared read queue run
  // again even then; left suspended, it would hold up the pages of later tests.
  struct Resume {
    ~Resume() { platform::WebView::pageReads().setSuspended(false); }
  } resume;
  auto& loop = platform::RunLoop::main();
  // Turns the main loop until exactly one read is waiting. While the queue is suspended that read
  // cannot start, so the test can look at the state in between for as long as it needs.
  auto readQueued = [&] { return loop.runUntil([&] { return reads.operationCount() == 1; }, zvtest::kWait); };

  // Suspending keeps new reads from starting, and the wait lets one that is already running end,
  // so the count used below starts from nothing.
  reads.setSuspended(true);
  reads.waitUntilAllOperationsAreFinished();
  Value tab = demoWebTab();
  tab["URL"] = server().baseUrl() + "/pages/long.html";
  auto screen = std::make_shared<WebViewController>();
  screen->setPropertiesFromTab(tab);
  // Pushed directly and not through show, which would wait for a page that cannot finish while the
  // queue is held.
  nav->pushViewController(screen, false);
  auto& web = *screen->webview;
  ASSERT_TRUE(readQueued()) << "the page arrived and waits for its worker";
  ASSERT_TRUE(driver.tap("Action").ok);
  EXPECT_FALSE(sheetTitles().empty()) << "the tap was answered in its turn";
  // The page is still unread after the sheet came up, so the tap did not have to wait for it.
  EXPECT_TRUE(web.isLoading());
  EXPECT_EQ(web.htmlPage(), nullptr);

  // The page shows laid out, and styled again once its sheet is here; the
  // next page is held until the first is shown.
  reads.setSuspended(false);
  ASSERT_TRUE(loop.runUntil([&] { return !web.isLoading(); }, zvtest::kWait));
  // Held again at once, so that the restyling after the style sheet arrives can be observed as a
  // step of its own.
  reads.setSuspended(true);
  reads.waitUntilAllOperationsAreFinished();  // its worker may still be returning
  platform::HtmlPage* first = web.htmlPage();
  ASSERT_TRUE(first);
  EXPECT_EQ(web.pageTitle(), "Harbour news");
  // Built and laid out on a thread other than the test's, which is the one turning the main loop.
  EXPECT_NE(first->builtOn(), std::this_thread::get_id());
  EXPECT_NE(first->laidOutOn(), std::this_thread::get_id());
  EXPECT_EQ(first->width(), web.frame().width());
  // Kept as a number because the page object may be replaced once the styled page takes over.
  const double unstyled = first->height();
  ASSERT_TRUE(readQueued()) << "the sheet arrived and the page waits to be styled again";
  EXPECT_EQ(web.htmlPage(), first) << "the page shown stays while the next is built";
  EXPECT_TRUE(web.isLoadingResources());

  reads.setSuspended(false);
  ASSERT_TRUE(loop.runUntil([&] { return !web.isLoadingResources(); }, zvtest::kWait));
  platform::HtmlPage* styled = web.htmlPage();
  ASSERT_TRUE(styled);
  EXPECT_NE(styled->builtOn(), std::this_thread::get_id());
  EXPECT_NE(styled->laidOutOn(), std::this_thread::get_id());
  // The sheet gives each paragraph a 40px bottom margin, and with thousands of paragraphs the
  // growth goes far past 1000.
  EXPECT_GT(styled->height(), unstyled + 1000) << "the sheet's margins";
  // The scroll view has to follow the new height, or the end of the page could not be reached.
  EXPECT_EQ(web.scrollView()->contentSize.height, styled->height());
  EXPECT_EQ(server().requestsTo("/pages/long.css").size(), 1u);
}

TEST_F(WebViewScreenTest, TheBannerMakesRoomWhileTheBrowserShows) {
  struct Case {
    platform::DeviceProfile device;
    const char* showNavigationBar;
    bool ads;
    platform::Rect webFrame;
    double bannerWhileShown, bannerAfter;
  };
  // On a phone with ads the page is 317 high, and hiding the 44-point bar makes it 361. The banner
  // starts at 500: it moves to 320 only when the bar shows, but goes to 361 on leaving either way.
  // Without ads the page fills 416, which is 372 plus the bar's 44, and the banner never moves.
  const Case cases[] = {
      {platform::DeviceProfile::phone(), "1", true, {0, 0, 320, 317}, 320, 361},
      {platform::DeviceProfile::phone(), "0", true, {0, 0, 320, 361}, 500, 361},
      {platform::DeviceProfile::tablet(), "1", true, {0, 0, 768, 867}, 862, 905},
      {platform::DeviceProfile::phone(), "0", false, {0, 0, 320, 416}, 500, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.showNavigationBar) + (c.ads ? " ads" : " no ads"));
    platform::Device::setProfile(c.device);
    // Set before the screen is shown, since viewDidLoad reads the ad switch to size the page.
    setSettings(Value{{"AdWhirlID", c.ads ? "ads-key" : ""}});
    auto shell = std::make_shared<ShellStandIn>(false);
    // The odd x of 10 and the 300 by 50 size are there to show that only the banner's height on
    // the screen changes.
    shell->root->adView = std::make_shared<platform::View>(platform::Rect(10, 500, 300, 50));
    // In place before the push, so the screen can find the root controller and its banner while
    // appearing.
    setAppDelegate(shell);
    auto screen = showTab(Value{{"URL", server().baseUrl() + "/pages/about.html"},
                                {"showNavigationBar", c.showNavigationBar}});
    EXPECT_EQ(screen->webview->frame(), c.webFrame);
    EXPECT_EQ(screen->toolBarView->hidden, std::string(c.showNavigationBar) == "0");
    EXPECT_EQ(shell->root->adView->frame(), platform::Rect(10, c.bannerWhileShown, 300, 50));
    // One hide on showing and one show on leaving: the calls come in pairs, with or without ads.
    EXPECT_EQ(shell->root->hides, 1);
    nav->popViewController(false);
    EXPECT_EQ(shell->root->adView->frame(), platform::Rect(10, c.bannerAfter, 300, 50));
    EXPECT_EQ(shell->root->shows, 1);
    // The shell belongs to this pass alone, so it is taken out before the next case sets its own.
    setAppDelegate(nullptr);
  }
}

TEST_F(WebViewScreenTest, TheShareSheetPromotesTheAppNotThePage) {
  auto profile = platform::DeviceProfile::phone();
  // A phone that cannot send texts, to show that the sheet's buttons do not depend on it.
  profile.canSendText = false;
  platform::Device::setProfile(profile);
  auto screen = showTab(demoWebTab());
  screen->openLinkInSafari(screen->btnShare);
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter",
                                                     "Share by SMS", "Cancel"}))
      << "SMS is offered even where the device cannot send it";
  ASSERT_TRUE(driver.pressAlertButton("Share by SMS"));
  EXPECT_EQ(nav->modalViewController(), nullptr) << "and then does nothing";

  screen->openLinkInSafari(screen->btnShare);
  ASSERT_TRUE(driver.pressAlertButton("Share on Facebook"));
  // The post runs in the background; reading the server's log before it ends could find nothing.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return screen->facebookPostsInFlight() == 0; }, zvtest::kWait));
  auto feed = server().requestsTo("/graph/me/feed");
  ASSERT_EQ(feed.size(), 1u);
  // The app name and store address come from the settings stored in SetUp; nothing of the page
  // showing is in the message.
  EXPECT_EQ(feed[0].formValue("message"),
            "I just checked into Harbour Café using their mobile app, check it out! https://apps.example/harbour");
  // Clears any alert left after the post, so the next button press meets only the new sheet.
  platform::AlertView::discardAll();

  screen->openLinkInSafari(screen->btnShare);
  ASSERT_TRUE(driver.pressAlertButton("Share by Email"));
  // The composer is found on the navigation controller, not on the browser screen, because
  // presenting is routed to the container.
  auto mail = std::dynamic_pointer_cast<platform::MailComposeViewController>(nav->modalViewController());
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->message().subject, "Harbour Café iPhone app");
  // Closed here so that the last check below can tell that no new composer came up.
  mail->cancel();

  // Another sheet of the screen's (tagged 1 or more) triggers nothing.
  platform::ActionSheet other("", nullptr, "Cancel", "", {"Share by Email"});
  other.tag = 1;
  // Index 0 on the share sheet is email, so only the tag keeps a composer from opening.
  screen->didDismissWithButtonIndex(other, 0);
  EXPECT_EQ(nav->modalViewController(), nullptr);
}

TEST_F(WebViewScreenTest, OnATabletTheShareSheetHasNoCancel) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto screen = showTab(demoWebTab());
  screen->openLinkInSafari(screen->btnShare);
  // The order matches the phone's sheet, with Facebook still second, so the same index handling
  // serves both.
  EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Share by Email", "Share on Facebook", "Share on Twitter"}));
  auto sheet = platform::ActionSheet::visibleSheets().back();
  // Dismissing without a choice must open no composer and start no post, even though this sheet
  // lists no cancel button.
  sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex, true);
  EXPECT_EQ(nav->modalViewController(), nullptr);
  EXPECT_EQ(screen->facebookPostsInFlight(), 0u);
}

}  // namespace zv
