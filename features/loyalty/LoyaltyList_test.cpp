/*
 * Tests the loyalty list: its rows, its request, its failure alerts and the cases in which it
 * opens a card without a tap. Each test writes the tab's feed, opens the tab through the fixture
 * and then moves the run loop's time forward by set amounts. Those amounts matter, because a card
 * opens by itself only about half a second after loading.
 */
#include <gtest/gtest.h>

#include "features/loyalty/LoyaltyDataCell.h"
#include "features/loyalty/LoyaltyTabViewController.h"
#include "features/loyalty/LoyaltyViewController.h"
#include "features/loyalty/LoyaltyScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;
using namespace std::chrono_literals;

constexpr int kListTab = 80;

// The id is sent twice, as text in "id" and as a number in "RewardID". Without a background the
// key is left out altogether, not sent empty.
Value rewardRow(int id, const std::string& title, const std::string& background = "") {
  Value row{{"id", std::to_string(id)}, {"RewardID", id}, {"text", title},
            {"couponsData", Value::array({Value{{"couponCode", "c1"}}})}};
  if (!background.empty()) row["background"] = background;
  return row;
}

class LoyaltyList : public zvtest::FeatureTabs {
 protected:
  LoyaltyList() : FeatureTabs("loyaltytest", LoyaltyScreens::registerScreens) {}
  // An itemId other than 0 names the reward the tab should open by itself; 0 names none.
  std::shared_ptr<LoyaltyTabViewController> openTab(const Value& rewards, int itemId = 0) {
    writeFeed("loyalties", kListTab, {{"rewardItems", rewards}});
    return open<LoyaltyTabViewController>({{"NavigationController", "YES"}, {"ViewController", "LoyaltyTabViewController"},
                                           {"TabLabel", "Loyalty"},
                                           {"tab_id", std::to_string(kListTab)},
                                           {"item_id", std::to_string(itemId)}});
  }
  // Gives nullptr while the list, or any other screen, is on top.
  std::shared_ptr<LoyaltyViewController> openedCard() const {
    return std::dynamic_pointer_cast<LoyaltyViewController>(navigation->topViewController());
  }
};

TEST_F(LoyaltyList, ListsTheRewardsInRowsOfAlternatingColoursAndOpensATappedOnesCard) {
  auto list = openTab(Value::array({rewardRow(3, "Free Coffee"), rewardRow(4, "Free Muffin"), rewardRow(5, "Tenth Lunch")}));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->masterTableView->numberOfRowsInSection(0), 3);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<LoyaltyDataCell>(list->masterTableView->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->frame().height(), 60);
    // Rows count from 0 here, so the first row takes the odd colour and the second the even one.
    EXPECT_EQ(cell->contentView()->backgroundColor, row % 2 == 0 ? shell->root->oddRowColour : shell->root->evenRowColour);
  }
  EXPECT_FALSE(list->activityController) << "the overlay is gone";
  EXPECT_GOLDEN(driver.tree(), "list-three-rewards");
  // Two seconds is well past the half-second delay, so with three rewards a card would have opened
  // by now if it were going to.
  platform::RunLoop::main().advance(2s);
  EXPECT_EQ(navigation->topViewController(), list) << "nothing opens by itself";

  ASSERT_TRUE(driver.tap("Free Muffin").ok);
  auto card = openedCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(platform::stringValue(card->rewardItem, "text"), "Free Muffin");
  EXPECT_EQ(card->title(), "Coupon");
}

TEST_F(LoyaltyList, AsksForItsTabAfreshEachTimeAndPullingLoadsAgain) {
  auto list = openTab(Value::array({rewardRow(3, "Free Coffee"), rewardRow(4, "Free Muffin")}));
  ASSERT_TRUE(list);
  auto requests = server->requestsTo("/iphone/loyalties.php");
  ASSERT_EQ(requests.size(), 1u);
  zvserver::NameValues expected{{"app_code", business}, {"tab_id", std::to_string(kListTab)}, {"version", "4"}};
  // Compares the whole query, so an extra or missing parameter fails the test too.
  EXPECT_EQ(requests[0].query, expected);

  // The feed shrinks from two rewards to one, so the row count below shows that the second reply
  // was used.
  writeFeed("loyalties", kListTab, {{"rewardItems", Value::array({rewardRow(3, "Free Coffee")})}});
  list->refreshHeaderDidTriggerRefresh(*list->refreshHeaderView);
  EXPECT_TRUE(list->refreshingDownloadData);
  ASSERT_TRUE(runUntil([&] { return !list->activeDownload; }));
  EXPECT_EQ(server->requestsTo("/iphone/loyalties.php").size(), 2u) << "never from a cache";
  EXPECT_FALSE(list->refreshingDownloadData) << "the pull header closed";
  EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 1);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "list-after-pull");
}

TEST_F(LoyaltyList, AFailedLoadSaysSoAndLeavesTheListEmpty) {
  for (auto fault : {zvserver::Fault::droppedConnection(), zvserver::Fault::httpStatus(500)}) {
    // The fault has to be set before the tab opens, because opening it starts the load.
    server->setFault("/iphone/loyalties.php", fault);
    auto list = openTab(Value::array({rewardRow(3, "Free Coffee")}));
    ASSERT_TRUE(list);
    // The feed does hold a reward; the list is empty because the reply never arrived whole and
    // successful.
    EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(list->activityController);
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->title, "Error");
    EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->message, "There was an error getting data, please try again.");
    EXPECT_GOLDEN(driver.tree(), "list-load-failed");
    ASSERT_TRUE(driver.pressAlertButton("Ok").ok);
    server->clearFaults();
    restart();
  }
  // A reply that holds no list of rewards ({}, an error object, a cut one)
  // is as much a failure; an empty list of them is an answer, said quietly.
  auto list = openTab(Value::array());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  // Both replies are valid JSON but have no rewardItems, and they get the same alert as a failed
  // connection.
  for (const Value& reply : {Value::object(), Value{{"error", "No rewards for this tab"}}}) {
    writeFeed("loyalties", kListTab, reply);
    list->refreshData();
    ASSERT_TRUE(runUntil([&] { return !list->activeDownload; }));
    EXPECT_EQ(list->masterTableView->numberOfRowsInSection(0), 0);
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u) << reply.dump();
    EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->message, "There was an error getting data, please try again.");
    // Closing the alert lets the next pass count exactly one again.
    ASSERT_TRUE(driver.pressAlertButton("Ok").ok);
  }
  server->setFault("/iphone/loyalties.php", zvserver::Fault::truncatedBody());
  list->refreshData();
  ASSERT_TRUE(runUntil([&] { return !list->activeDownload; }));
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u) << "a cut reply";
}

TEST_F(LoyaltyList, ASingleRewardOpensItsCardByItselfHalfASecondLater) {
  auto list = openTab(Value::array({rewardRow(3, "Free Coffee")}));
  ASSERT_TRUE(list);
  // The two steps bracket the delay: nothing has opened at 400 ms, and the card is there at 600
  // ms.
  platform::RunLoop::main().advance(400ms);
  EXPECT_EQ(navigation->topViewController(), list);
  platform::RunLoop::main().advance(200ms);
  ASSERT_TRUE(openedCard());
  EXPECT_TRUE(list->firstTimeInside);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "list-single-reward-card");

  // The placeholder opens nothing, by itself or by a tap.
  restart();
  // The only row has id 0. As a single reward it would otherwise open by itself, so this shows
  // that the id holds it back.
  list = openTab(Value::array({rewardRow(0, "No Loyalty")}));
  platform::RunLoop::main().advance(1s);
  driver.tap("No Loyalty");
  platform::RunLoop::main().advance(1s);
  EXPECT_EQ(navigation->topViewController(), list);
}

TEST_F(LoyaltyList, TheNamedRewardOpensOnceWithTheFirstRewardsBackground) {
  // The tab names reward 7, the second row, which has no background of its own.
  auto list = openTab(Value::array({rewardRow(3, "Free Coffee", urlOf("bg.png")), rewardRow(7, "Free Muffin")}), 7);
  ASSERT_TRUE(list);
  platform::RunLoop::main().advance(600ms);
  auto card = openedCard();
  ASSERT_TRUE(card);
  EXPECT_EQ(platform::stringValue(card->rewardItem, "text"), "Free Muffin");
  // The opened card carries the picture address of the first reward, although it shows the second
  // one's text.
  EXPECT_EQ(platform::stringValue(card->rewardItem, "background"), urlOf("bg.png"));
  // The named id is back to 0 once its card has opened, so the tab no longer names a reward.
  EXPECT_EQ(list->item_id, 0);
  settleAll();
  EXPECT_GOLDEN(driver.tree(), "list-named-reward-card");
  driver.goBack();
  // Reloading the table gives the list another chance to open the card, and a second's wait would
  // show it.
  list->masterTableView->reloadData();
  platform::RunLoop::main().advance(1s);
  EXPECT_EQ(navigation->topViewController(), list) << "it opened once";
}

}  // namespace
}  // namespace zv
