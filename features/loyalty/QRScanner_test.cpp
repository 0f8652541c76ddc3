/*
 * Drives the scan screen through the test driver, with a PNG of a QR code standing in for the
 * camera's view, and checks what a scan stores, opens and lists. The fixture writes the tab's feed
 * and a small web page, and its helpers open the tab, aim the camera and carry a scan through to
 * the page it opens. Tests read the stored history from the database and the displayed history
 * from the screen, so that a difference between the two shows up. The run loop's clock is advanced
 * by hand; timing expectations rest on those steps. Tablet tests set the device profile before the
 * tab is opened.
 */
#include <gtest/gtest.h>

#include <regex>

#include "features/loyalty/QRViewController.h"
#include "features/loyalty/LoyaltyScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "framework/helpers/HtmlEscape.h"
#include "framework/screens/DetailTableViewContoller.h"
#include "framework/screens/WebViewController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/services/media/CameraFrameSource.h"
#include "platform/services/testing/QrCodePicture.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;
using namespace std::chrono_literals;

// Used both for the feed that is written and for the tab that is opened; the two must agree for
// the screen to find its feed.
constexpr int kScannerTab = 82;

// Collects what the scanner tests share. The helpers lean on an order: the camera's frames are set
// before a scan is started, and the tab is open before either.
class QRScanner : public zvtest::FeatureTabs {
 protected:
  QRScanner() : FeatureTabs("loyaltytest", LoyaltyScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    // The page a scanned address leads to; the first test waits for its title, "Menu", to know
    // that the load has finished.
    std::ofstream(fixtures.path() / "static" / "menu.html") << "<title>Menu</title><p>Soup of the day</p>";
    writeFeed("qr_reader", kScannerTab, Value::array({Value{{"title", "Scanner"}}}));
  }
  std::shared_ptr<QRViewController> openTab() {
    auto screen = open<QRViewController>(
        {{"NavigationController", "YES"}, {"ViewController", "QRViewController"}, {"TabLabel", "Scanner"}, {"tab_id", std::to_string(kScannerTab)}});
    // Lets work that opening the tab has queued run first, so tests meet the screen with its
    // buttons and history in place.
    platform::RunLoop::main().runUntilIdle();
    return screen;
  }
  // The camera sees a QR code of text.
  void pointCameraAt(const std::string& text) {
    // Counts across all tests of the process, so each picture gets a file name of its own
    // (code1.png, code2.png) and no scan reads a picture left by an earlier one.
    static int n = 0;
    auto file = platform::AppFolders::tmp() / ("code" + std::to_string(++n) + ".png");
    ASSERT_TRUE(platform::writeQrCodePng(file, text)) << "is qrencode installed? (scripts/setup)";
    platform::CameraFrameSource::setFrames({file});
  }
  // The user scans what the camera sees; the screen the scan opened.
  std::shared_ptr<WebViewController> scan(QRViewController& screen) {
    // Expects pointCameraAt to have been called. The tap creates the scanner at once, the 600 ms
    // give it time to read the picture, and the delegate call then closes it and opens the page.
    // The result is nullptr when the top screen is not a web view, so callers assert on it.
    auto tapped = driver.tap("Scan a QR code");
    EXPECT_TRUE(tapped.ok) << tapped.message << driver.tree();
    EXPECT_TRUE(screen.scanner);
    platform::RunLoop::main().advance(600ms);
    settleAll();
    EXPECT_FALSE(screen.scanner) << "the scanner closed";
    return std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  }
  // Asks the database rather than the screen, whose historyRecords is a copy that could be out of
  // step. Without a list the result is empty.
  std::vector<std::string> storedHistory() {
    std::vector<std::string> texts;
    if (auto list = shell->database()->getQRCodeHistoryList())
      for (const auto& r : *list) texts.push_back(r->stringValue("text"));
    return texts;
  }
};

// Follows one scan from the tap to the history row, stopping halfway to look at the open scanner,
// which is why it does not use scan().
TEST_F(QRScanner, AScannedAddressOpensInTheWebViewAndJoinsTheHistory) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  EXPECT_GOLDEN(driver.tree(), "qr-empty");
  const std::string address = server->baseUrl() + "/menu.html";
  pointCameraAt(address);
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  // The hiding of the mini player is posted to the run loop even with no delay, so it has not
  // happened until the loop runs. The clock stays put, which leaves the scanner open for the
  // checks below.
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(shell->presented.size(), 1u);
  EXPECT_EQ(shell->presented[0], screen->scanner);
  EXPECT_EQ(shell->musicBarShown, std::vector<bool>{false}) << "the mini player hides while scanning";
  EXPECT_GOLDEN(driver.tree(), "qr-scanner");
  platform::RunLoop::main().advance(600ms);
  settleAll();
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->strURL, address);
  // The page comes from the fixture's server, so the load is awaited by condition instead of by a
  // fixed time.
  ASSERT_TRUE(runUntil([&] { return page->webview && !page->webview->isLoading() && page->webview->pageTitle() == "Menu"; }));
  EXPECT_EQ(shell->musicBarShown, (std::vector<bool>{false, true}));
  EXPECT_EQ(storedHistory(), std::vector<std::string>{address});

  // Going back makes the scan screen appear again, which reads the history from the database once
  // more.
  driver.goBack();
  settleAll();
  ASSERT_EQ(screen->historyRecords, std::vector<std::string>{address});
  // The server's port changes from run to run.
  EXPECT_GOLDEN(std::regex_replace(driver.tree(), std::regex(":[0-9]+/"), ":PORT/"), "qr-history-one");
}

// Covers both decisions made about a scanned text: whether it gets a scheme put before it, and
// whether it then opens as an address or as plain text.
TEST_F(QRScanner, TextShowsAsWrittenAndOnlyHttpAddressesOpenAsPages) {
  // The stored text is what the history holds after the "www" step; page tells whether that text
  // is expected to open as an address.
  struct Case {
    const char* name;
    std::string scanned;
    std::string stored;
    bool page;
  };
  const Case cases[] = {
      {"www", "www.example.test/menu", "http://www.example.test/menu", true},
      {"capital WWW", "WWW.EXAMPLE.TEST", "WWW.EXAMPLE.TEST", false},
      {"plain", "Hello", "Hello", false},
      {"markup", "<b>Hi</b> & <script>alert(1)</script>", "<b>Hi</b> & <script>alert(1)</script>", false},
      {"http but no address", "httpd keeps the menu", "httpd keeps the menu", false},
      {"https", "https://example.test/", "https://example.test/", true},
  };
  auto screen = openTab();
  ASSERT_TRUE(screen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pointCameraAt(c.scanned);
    auto page = scan(*screen);
    ASSERT_TRUE(page);
    // The list is newest first, so the front entry belongs to the scan just made even though
    // earlier cases have left theirs.
    EXPECT_EQ(storedHistory().front(), c.stored);
    if (c.page) {
      EXPECT_EQ(page->strURL, c.stored);
    } else {
      // An empty address shows that the text took the other path, in which the page is given its
      // HTML directly.
      EXPECT_EQ(page->strURL, "");
      ASSERT_TRUE(page->webview);
      // The two checks belong together: the source must hold the escaped form, and the rendered
      // text must read exactly as scanned. For "<b>Hi</b>" unescaped markup would fail both, since
      // the tags would vanish from the text.
      EXPECT_NE(page->webview->html().find(htmlEscaped(c.stored)), std::string::npos) << page->webview->html();
      EXPECT_NE(page->webview->pageText().find(c.stored), std::string::npos) << "shown as written";
    }
    if (std::string(c.name) == "markup") EXPECT_GOLDEN(platform::Driver(window).tree(), "qr-text-page");
    driver.goBack();
    settleAll();
  }
}

TEST_F(QRScanner, TheHistoryListsNewestFirstKeepsAcrossARestartAndReopensRows) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  for (const char* text : {"first", "second", "third"}) {
    pointCameraAt(text);
    ASSERT_TRUE(scan(*screen));
    driver.goBack();
    // Moves the clock on between scans so the three are not made at one and the same moment, as
    // the test is about their order.
    platform::RunLoop::main().advance(2s);
    settleAll();
  }
  EXPECT_EQ(screen->historyRecords, (std::vector<std::string>{"third", "second", "first"}));
  // After the restart the screen is a new one with an empty list, so the same three texts can come
  // only from what was saved.
  restart();
  screen = openTab();
  EXPECT_EQ(screen->historyRecords, (std::vector<std::string>{"third", "second", "first"}));
  ASSERT_TRUE(driver.tap("second").ok);
  settleAll();
  auto page = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  ASSERT_TRUE(page);
  EXPECT_NE(page->webview->pageText().find("second"), std::string::npos);
  EXPECT_EQ(storedHistory().size(), 3u) << "opening a row stores nothing";
  EXPECT_GOLDEN(driver.tree(), "qr-history-row-page");
}

TEST_F(QRScanner, HelpAndEditStayWithinTheNavigationBar) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  // The rectangles compared below mean something only once the bar and its items have been laid
  // out.
  window->layoutIfNeeded();
  auto bar = navigation->navigationBar();
  auto holder = screen->navigationItem()->rightBarButtonItem->customView;
  ASSERT_TRUE(holder);
  // Both rectangles are converted to the same target, so their edges can be compared although the
  // views sit in different parents.
  platform::Rect inBar = bar->convertRect(bar->bounds(), nullptr);
  platform::Rect held = holder->convertRect(holder->bounds(), nullptr);
  // Anything above the bar's top edge is drawn over the status bar.
  EXPECT_GE(held.minY(), inBar.minY());
  EXPECT_LE(held.maxY(), inBar.maxY());
}

TEST_F(QRScanner, RowsTakeTheirParitysColoursEvenWhenReused) {
  // Fourteen rows are more than the table shows at once, which is what makes it reuse cells when
  // it scrolls.
  for (int i = 0; i < 14; ++i) shell->database()->addQRCodeObject("scan " + std::to_string(i));
  auto screen = openTab();
  ASSERT_TRUE(screen);
  auto& table = *screen->detailTableView;
  // Run once before and once after scrolling. It asks the table for each cell's current row,
  // because a reused cell no longer shows the row it was made for.
  auto check = [&] {
    for (const auto& cell : table.visibleCells()) {
      auto path = table.indexPathForCell(*cell);
      ASSERT_TRUE(path);
      SCOPED_TRACE(path->row);
      ASSERT_TRUE(cell->backgroundView());
      // The first row takes the business's odd-row colours, the next its even-row ones.
      bool first = path->row % 2 == 0;
      EXPECT_EQ(cell->backgroundView()->backgroundColor, first ? root->oddRowColour : root->evenRowColour);
      EXPECT_EQ(cell->textLabel()->textColor, first ? root->oddRowTextColour : root->evenRowTextColour);
    }
  };
  check();
  // Scrolled by an odd number of rows, reused cells move to rows of the other parity.
  table.setContentOffset({0, 44 * 3});
  // Brings the cells in line with the new offset before they are checked again.
  table.layoutIfNeeded();
  check();
  EXPECT_GOLDEN(driver.tree(), "qr-history-scrolled");
}

// Two records with the same text are the hard case, since deletion goes by text: one deleted row
// must take away one record and leave its twin.
TEST_F(QRScanner, RowsAreDeletedOnlyWhileEditingOneRecordAtATime) {
  for (const char* text : {"same", "same", "other"}) {
    shell->database()->addQRCodeObject(text);
    platform::RunLoop::main().advance(1s);
  }
  auto screen = openTab();
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->historyRecords.size(), 3u);
  // Outside editing the screen answers the editing style None, so the table refuses the deletion.
  EXPECT_FALSE(screen->detailTableView->userDeleteRow({0, 1})) << "no swipe to delete";
  EXPECT_EQ(storedHistory().size(), 3u);

  screen->editButton->press();
  EXPECT_EQ(screen->editButton->title, "Done");
  EXPECT_GOLDEN(driver.tree(), "qr-editing");
  ASSERT_EQ(screen->historyRecords, (std::vector<std::string>{"other", "same", "same"}));
  ASSERT_TRUE(screen->detailTableView->userDeleteRow({0, 1}));
  EXPECT_EQ(screen->historyRecords, (std::vector<std::string>{"other", "same"}));
  ASSERT_TRUE(driver.tap("Delete").ok);  // a row's own delete control
  ASSERT_EQ(screen->historyRecords.size(), 1u);
  screen->editButton->press();
  EXPECT_EQ(screen->editButton->title, "Edit");
  // Whichever row the tapped "Delete" belonged to, the row left on the screen must be the record
  // left in the database after the restart.
  auto left = screen->historyRecords;
  restart();
  EXPECT_EQ(storedHistory(), left) << "exactly one record per deleted row";
}

TEST_F(QRScanner, WithoutACameraThereIsNoScanner) {
  ASSERT_FALSE(platform::Device::applySetting("camera=no"));
  auto screen = openTab();
  ASSERT_TRUE(screen);
  // scanCode returns after the alert, before a scanner is made or presented.
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"No Camera"});
  EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->message, "To use QR Coupons you need a camera on your device");
  EXPECT_FALSE(screen->scanner);
  EXPECT_TRUE(shell->presented.empty());
  EXPECT_GOLDEN(driver.tree(), "qr-no-camera");
}

TEST_F(QRScanner, CancellingTheScannerStoresNothing) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  pointCameraAt("never read");
  shell->grid = true;  // a phone's grid layout hides the mini player 2 s after the scanner opens
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  ASSERT_EQ(shell->presented.size(), 1u);
  // A missing frame must pass without a result; the cancel that follows then finds nothing stored.
  screen->scanner->handleFrame(nullptr);
  screen->scanner->cancel();
  // Goes past the moment at which the mini player would have been hidden. A hide task still
  // pending would add a false to the list checked below.
  platform::RunLoop::main().advance(2s);
  settleAll();
  EXPECT_FALSE(screen->scanner);
  EXPECT_EQ(shell->dismissals, 1);
  EXPECT_TRUE(storedHistory().empty());
  EXPECT_EQ(shell->musicBarShown, std::vector<bool>{true}) << "not hidden after the scanner closed";
  EXPECT_GOLDEN(driver.tree(), "qr-scan-cancelled");
}


TEST_F(QRScanner, HelpPushesTheFiveNumberedScanningStepsInTheScreensColours) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  // The tab's own title label, whose style the help list's title takes.
  auto title = std::make_shared<platform::Label>(platform::Rect(0, 0, 200, 44));
  title->textColor = platform::Color::rgba(0.2, 0.4, 0.6);
  title->shadowColor = platform::Color::rgba(0.1, 0.1, 0.1);
  // Put in place before Help is tapped, because the help screen copies the colours of the title it
  // finds at that moment.
  screen->navigationItem()->titleView = title;
  ASSERT_TRUE(driver.tap("Help").ok) << driver.tree();
  platform::RunLoop::main().runUntilIdle();
  auto help = std::dynamic_pointer_cast<DetailTableViewContoller>(navigation->topViewController());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->layoutName, DetailTableViewContoller::kInterfaceFile);
  EXPECT_EQ(help->title(), "Help");
  auto label = std::dynamic_pointer_cast<platform::Label>(help->navigationItem()->titleView);
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text, "Help");
  EXPECT_EQ(label->textColor, title->textColor);
  EXPECT_EQ(label->shadowColor, title->shadowColor);
  window->layoutIfNeeded();
  // The texts must match the screen's own word for word, including the spelling of the last one.
  const std::vector<std::string> steps = {"Find a QR code for this app.", "Make sure you have good lighting.",
                                          "Line up the camera view finder on the code.",
                                          "Wait for the camera to detect the code.",
                                          "The app will display the scaned code."};
  auto& table = *help->masterTableView;
  ASSERT_EQ(table.numberOfRowsInSection(0), 5);
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    auto cell = std::dynamic_pointer_cast<DetailTableViewCell>(table.cellForRowAtIndexPath({0, r}));
    ASSERT_TRUE(cell);
    // Rows count from 0 and the printed steps from 1, so row 0 shows "1" and row 4 shows "5".
    EXPECT_EQ(cell->lblCount->text, std::to_string(r + 1));
    EXPECT_EQ(cell->lblDetail->text, steps[static_cast<std::size_t>(r)]);
    EXPECT_EQ(cell->backgroundView()->backgroundColor, r % 2 == 0 ? root->oddRowColour : root->evenRowColour);
    EXPECT_EQ(cell->lblDetail->textColor, r % 2 == 0 ? root->oddRowTextColour : root->evenRowTextColour);
  }
  EXPECT_GOLDEN(driver.tree(), "qr-help");
  navigation->popViewController(false);
  EXPECT_EQ(navigation->topViewController(), screen) << "back is the scanner tab";
}

TEST_F(QRScanner, HelpGoesToTheGridContainerWhenItTakesIt) {
  auto screen = openTab();
  ASSERT_TRUE(screen);
  // With the grid on, the shell takes the help screen itself and records it in opened, so the
  // navigation stack must stay as it was.
  shell->grid = true;
  ASSERT_TRUE(driver.tap("Help").ok);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(shell->opened.size(), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<DetailTableViewContoller>(shell->opened[0]));
  EXPECT_EQ(navigation->topViewController(), screen) << "not pushed as well";
  EXPECT_GOLDEN(driver.tree(), "qr-help-grid");
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(QRScanner, OnATabletTheScannerOpensInAPopoverThatTheButtonAlsoCloses) {
  // Comes before openTab, since the screen chooses its interface file in its constructor.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto screen = openTab();
  ASSERT_TRUE(screen);
  pointCameraAt("tablet scan");
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  ASSERT_TRUE(screen->popOverController);
  EXPECT_TRUE(screen->popOverController->isPopoverVisible());
  EXPECT_EQ(screen->popOverController->popoverContentSize, (platform::Size{320, 480}));
  EXPECT_TRUE(shell->presented.empty()) << "not modal on a tablet";
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(shell->musicBarShown, std::vector<bool>{false}) << "at once on a tablet";
  EXPECT_GOLDEN(driver.tree(), "qr-tablet-popover");
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  // The tap lands outside the popover, which closes it.
  EXPECT_FALSE(screen->popOverController->isPopoverVisible()) << "a second tap closes it";
  EXPECT_FALSE(screen->scanner);
  EXPECT_EQ(shell->musicBarShown, (std::vector<bool>{false, true})) << "the player comes back as after Cancel";

  // Opens the scanner a third time, now letting it read the code. The single history entry below
  // also proves that the opening closed before stored nothing.
  ASSERT_TRUE(driver.tap("Scan a QR code").ok);
  platform::RunLoop::main().advance(600ms);
  settleAll();
  EXPECT_FALSE(screen->popOverController->isPopoverVisible());
  EXPECT_EQ(storedHistory(), std::vector<std::string>{"tablet scan"});
  EXPECT_TRUE(std::dynamic_pointer_cast<WebViewController>(navigation->topViewController()));
}

TEST_F(QRScanner, OnATabletHelpUsesTheTabletInterfaceFile) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto screen = openTab();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(driver.tap("Help").ok);
  auto help = std::dynamic_pointer_cast<DetailTableViewContoller>(navigation->topViewController());
  ASSERT_TRUE(help);
  EXPECT_EQ(help->layoutName, DetailTableViewContoller::kTabletInterfaceFile);
  // Asking for the view loads it, and the table outlet is needed on the next line.
  help->view();
  EXPECT_EQ(help->masterTableView->numberOfRowsInSection(0), 5);
  EXPECT_GOLDEN(driver.tree(), "qr-help-tablet");
}

}  // namespace
}  // namespace zv
