/*
 * Drives the call-us tab through feeds written for a test server, from the loaded rows to the
 * alert and the links handed to the application. The opened links and visible alerts are shared by
 * the whole process, so the fixture clears the links before each test and discards the alerts
 * after it.
 */
#include "features/contact/CallUsViewController.h"

#include <gtest/gtest.h>

#include <fstream>

#include "features/contact/ContactScreens.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Driver.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

constexpr int kTab = 21;

class CallUsTab : public zvtest::FeatureTabs {
 protected:
  CallUsTab() : FeatureTabs("callustest", ContactScreens::registerScreens) {}
  void SetUp() override {
    FeatureTabs::SetUp();
    platform::Application::shared().clearOpenedUrls();
  }
  void TearDown() override {
    // An alert left unanswered, as the single-number test leaves its last one, would still be
    // visible to the next test.
    platform::AlertView::discardAll();
    FeatureTabs::TearDown();
  }
  std::shared_ptr<CallUsViewController> openTab() {
    return open<CallUsViewController>(tabDescriptor("CallUsViewController", "Call us", kTab));
  }
  static std::shared_ptr<StandardTableCell> cellAt(const std::shared_ptr<CallUsViewController>& tab, int section, int row) {
    return std::dynamic_pointer_cast<StandardTableCell>(tab->masterTableView->cellForRowAtIndexPath({section, row}));
  }
  static std::vector<std::string> opened() {
    std::vector<std::string> urls;
    for (const auto& u : platform::Application::shared().openedUrls()) urls.push_back(u.url);
    return urls;
  }
};

const Value kTwoSections = Value::parse(R"([
  {"title": "Front desk", "phone": "+44 20 7946 0958", "section": "Shop"},
  {"title": "Bakery", "phone": "020 7946 0000", "section": "Shop"},
  {"title": "Night line", "phone": "0800 123 456", "section": "After hours"}
])");

TEST_F(CallUsTab, ListsNumbersBySectionAndDialsTheTappedOneAfterYes) {
  writeFeed("callus_list", kTab, kTwoSections);
  auto tab = openTab();
  EXPECT_GOLDEN(driver.tree(), "callus_list");
  // With three rows nothing is asked until one is tapped.
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

  ASSERT_TRUE(driver.tap("Night line"));
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title, "0800 123 456");
  EXPECT_EQ(alerts[0]->message, "Do you want to call this number?");
  EXPECT_GOLDEN(driver.tree(), "callus_confirm");
  ASSERT_TRUE(driver.tap("Yes"));
  EXPECT_EQ(opened(), std::vector<std::string>{"tel://0800123456"});

  ASSERT_TRUE(driver.tap("Front desk"));
  ASSERT_TRUE(driver.tap("NO"));
  // The count stays at the one link from "Yes"; "NO" adds none.
  EXPECT_EQ(opened().size(), 1u);
}

// A completed load arms the single row's action and the first drawing spends it, so the alert is
// up as soon as the tab has opened.
TEST_F(CallUsTab, ASingleNumberAsksOncePerLoadNotOnEveryRedraw) {
  writeFeed("callus_list", kTab, Value::parse(R"([{"title": "Reception", "phone": "555 0100", "section": "Main"}])"));
  auto tab = openTab();
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->title, "555 0100");
  ASSERT_TRUE(driver.tap("NO"));

  // This draws the row again without a load, so the action stays spent.
  tab->masterTableView->reloadData();
  window->layoutIfNeeded();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

  // A new completed load arms the action again, and the question returns.
  tab->refreshData();
  ASSERT_TRUE(runUntil([&] { return !tab->feedLoad.isLoading(); }));
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
}

// Characters outside the dial set are dropped one by one and the rest closes up: in "(555)
// 010-0199 ext 12" the 12 joins the number, giving 555010019912. The slashes and letters of
// "555/../sms?body=x" go the same way, so text in a feed cannot add a path or query to the link.
TEST_F(CallUsTab, TelephoneLinksKeepDialCharactersOnly) {
  struct Case {
    const char* phone;
    const char* url;
  } cases[] = {
      {"+44 20 7946 0958", "tel://+442079460958"},
      {"(555) 010-0199 ext 12", "tel://555010019912"},
      {"*31#, 555;2", "tel://*31#,555;2"},
      {"555/../sms?body=x", "tel://555"},
      {"call the shop", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CallUsViewController::telephoneURL(c.phone), c.url) << c.phone;
}

TEST_F(CallUsTab, ANumberWithoutDialCharactersOpensNothing) {
  // The second row keeps the list from asking by itself, so the alert answered here comes from the
  // tap.
  writeFeed("callus_list", kTab, Value::parse(R"([{"title": "Ask at the counter", "phone": "ask", "section": "A"},
                             {"title": "Other", "phone": "1", "section": "A"}])"));
  auto tab = openTab();
  ASSERT_TRUE(driver.tap("Ask at the counter"));
  ASSERT_TRUE(driver.tap("Yes"));
  EXPECT_TRUE(opened().empty());
}

TEST_F(CallUsTab, AFailedLoadShowsTheRetryRowAndDialsNothing) {
  server->setFault("/iphone/callus_list.php", zvserver::Fault::httpStatus(500));
  auto tab = openTab();
  EXPECT_TRUE(tab->tableIsEmpty);
  // The good reply is in place and the fault lifted before the retry row is tapped, so the new
  // load can succeed.
  writeFeed("callus_list", kTab, kTwoSections);
  server->clearFaults();
  // While the table counts as empty, a tap is left to the base and never reaches the row's action,
  // so the retry raises no call alert.
  tab->masterTableView->userSelectRow({0, 0});
  ASSERT_TRUE(runUntil([&] { return !tab->tableIsEmpty && !tab->feedLoad.isLoading(); }));
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_TRUE(opened().empty());
}

}  // namespace
}  // namespace zv
