/*
 * Drives the loyalty card screen from a written feed to its stored stamp count. Most tests write a
 * feed with one reward, let the loyalty list open that reward's card, then press buttons and type
 * codes through the driver. They check the squares, the progress display, the alerts and the
 * record that LoyaltyDataManager keeps. restart() keeps the stored records but not the screens, so
 * a card must be opened again after it. The last test leaves the screens out and checks the
 * records alone.
 */
#include <gtest/gtest.h>

#include "features/loyalty/LoyaltyDataManager.h"
#include "features/loyalty/LoyaltyTabViewController.h"
#include "features/loyalty/LoyaltyViewController.h"
#include "features/loyalty/LoyaltyScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "testing/Golden.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;
using namespace std::chrono_literals;

// The tab id ties the feed to the tab: openList uses it both for the feed's name and for the
// descriptor's tab_id, and the two must agree.
constexpr int kCardTab = 81;

// The id is a Value, so a test can pass a number, a numeric text or a text that is no number. Each
// code becomes one stamp square, and the card adds a free square after them: {"A1", "B2"} gives
// three squares.
Value reward(Value id, const std::vector<std::string>& codes, const std::string& title = "Free Coffee") {
  Value squares = Value::array();
  for (const auto& c : codes) squares.push_back({{"couponCode", c}});
  return {{"RewardID", std::move(id)}, {"id", "4"}, {"text", title}, {"couponsData", squares}};
}

class LoyaltyCard : public zvtest::FeatureTabs {
 protected:
  // The business name and the screen registration go to the base fixture, which supplies the
  // shell, the driver and the navigation stack used below.
  LoyaltyCard() : FeatureTabs("loyaltytest", LoyaltyScreens::registerScreens) {}
  // The loyalty tab with these rewards; a single reward's card opens by itself.
  std::shared_ptr<LoyaltyTabViewController> openList(const Value& rewards) {
    // The feed has to be in place before open(), which loads the tab from it.
    writeFeed("loyalties", kCardTab, {{"rewardItems", rewards}});
    auto list = open<LoyaltyTabViewController>(
        {{"NavigationController", "YES"}, {"ViewController", "LoyaltyTabViewController"}, {"TabLabel", "Loyalty"}, {"tab_id", std::to_string(kCardTab)}});
    // A single reward's card opens about half a second after the list has loaded, so 600 ms is
    // enough to pass that delay.
    platform::RunLoop::main().advance(600ms);
    settleAll();
    return list;
  }
  // The card of a single reward, opened by the list.
  std::shared_ptr<LoyaltyViewController> openCard(const Value& item) {
    openList(Value::array({item}));
    auto card = std::dynamic_pointer_cast<LoyaltyViewController>(navigation->topViewController());
    // An ASSERT cannot be used in a function that returns a value, so a failed cast is reported
    // here and the null card is still returned. Callers check it before using it.
    EXPECT_TRUE(card) << "the single reward's card opened by itself";
    settleAll();
    return card;
  }
  // Looks the record up in the current shell's database on each call, so it also works after
  // restart(). Returns nullptr when the reward has no record, which tests use to show that nothing
  // was written.
  std::shared_ptr<platform::ManagedObject> record(long long id) {
    auto found = LoyaltyDataManager::sharedInstance().searchObjectsInContext(
        LoyaltyDataManager::kEntity, {{"rewardID", id}}, std::nullopt, true, shell->database()->managedObjectContext());
    return found.empty() ? nullptr : found.back();
  }
  // Walks the tags upwards from 1 until no square answers. The result's length is therefore the
  // number of squares, with the free square as its last entry.
  std::vector<bool> stamped(LoyaltyViewController& card) {
    std::vector<bool> marks;
    for (int tag = 1; auto square = card.squareWithTag(tag); ++tag) marks.push_back(square->stamped);
    return marks;
  }
  // Staff press "Stamp Card", type a code and press "Stamp".
  void stampWith(const std::string& code) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on to
    // its own checks.
    ASSERT_TRUE(driver.tap("Stamp Card").ok);
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"SECRET CODE"});
    ASSERT_TRUE(driver.type(code).ok);
    ASSERT_TRUE(driver.pressAlertButton("Stamp").ok);
    platform::RunLoop::main().advance(1s);
  }
};

// Follows one reward with two codes from an empty card to the free item, with a restart after the
// first stamp and another after redeeming.
TEST_F(LoyaltyCard, StaffCodesStampTheSquaresAndAFullCardGivesTheFreeItemOnceAcrossARestart) {
  const Value item = reward("12", {"A1", "B2"});
  auto card = openCard(item);
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title(), "Coupon");
  // Two codes and the free square make three entries, all unstamped.
  EXPECT_EQ(stamped(*card), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(card->lblPercentComplete->hidden);

  stampWith("A1");
  EXPECT_EQ(stamped(*card), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(record(12));
  // The record's tabID holds the number of stamped squares, here one.
  EXPECT_EQ(record(12)->integerValue("tabID"), 1);
  // One of three squares is 33.3 percent, shown as 33 with the fraction dropped; the bar is two
  // points wide per percent, so 66.
  EXPECT_EQ(card->lblPercentComplete->text, "33");
  EXPECT_EQ(card->progressBarImageView->frame().width(), 66);
  EXPECT_GOLDEN(driver.tree(), "card-one-stamp");

  restart();
  // The earlier card belongs to the screens from before the restart, so a new one is opened from
  // the same reward.
  card = openCard(item);
  ASSERT_TRUE(card);
  EXPECT_EQ(stamped(*card), (std::vector<bool>{true, false, false})) << "the stamp outlived the restart";
  stampWith("B2");
  EXPECT_EQ(stamped(*card), (std::vector<bool>{true, true, false})) << "the free square is never stamped";
  // Two of three squares are stamped, so a card ready to redeem shows 66 and not 100.
  EXPECT_EQ(card->lblPercentComplete->text, "66");

  // With each coded square stamped, the same button asks for confirmation instead of a code.
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(platform::AlertView::visibleAlerts().back()->message, "Are you sure you want to redeem this coupon?");
  ASSERT_TRUE(driver.pressAlertButton("Yes").ok);
  EXPECT_EQ(alertTitles(), std::vector<std::string>{"Congratulations! You can now get one Free Coffee"});
  // Given now: closing the app before OK must not leave the full card to redeem again.
  EXPECT_EQ(record(12)->integerValue("tabID"), 0);
  restart();
  // Redeeming sets the count to 0 and keeps the record, so the lookup still finds it after the
  // restart.
  EXPECT_EQ(record(12)->integerValue("tabID"), 0);

  card = openCard(item);
  EXPECT_EQ(stamped(*card), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(card->progressBarImageView->hidden);
  EXPECT_TRUE(card->digitalBoxImageView->hidden);
  EXPECT_TRUE(card->lblPercentComplete->hidden);
}

// With one code the card has two squares, and a single stamp fills it. The same open card is then
// filled a second time, which shows that it can be collected again after the free item.
TEST_F(LoyaltyCard, CongratulationsOkShowsTheCardEmptyAgain) {
  auto card = openCard(reward(5, {"X"}));
  ASSERT_TRUE(card);
  stampWith("X");
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_TRUE(driver.pressAlertButton("Yes").ok);
  ASSERT_TRUE(driver.pressAlertButton("OK").ok);
  EXPECT_TRUE(alertTitles().empty());
  EXPECT_EQ(stamped(*card), (std::vector<bool>{false, false}));
  EXPECT_TRUE(card->lblPercentComplete->hidden);
  EXPECT_GOLDEN(driver.tree(), "card-empty-after-free-item");
  // Cancel at the confirmation keeps the full card.
  stampWith("X");
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_TRUE(driver.pressAlertButton("Cancel").ok);
  // The count is still 1, the full count for this card, so the free item can still be redeemed
  // later.
  EXPECT_EQ(record(5)->integerValue("tabID"), 1);
}

TEST_F(LoyaltyCard, TheCodeFieldHidesWhatStaffType) {
  auto card = openCard(reward(6, {"SECRET"}));
  ASSERT_TRUE(card);
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_TRUE(driver.type("SECRET").ok);
  ASSERT_TRUE(card->secretCodeField);
  EXPECT_TRUE(card->secretCodeField->secureTextEntry);
  // The closing quote in the search text matters: the prompt's own title, "SECRET CODE", has a
  // space after SECRET and does not match, while a quoted value ending in the typed code would.
  EXPECT_EQ(driver.tree().find("SECRET\""), std::string::npos) << "the typed code shows nowhere";
  EXPECT_GOLDEN(driver.tree(), "card-code-prompt");
  ASSERT_TRUE(driver.pressAlertButton("Cancel").ok);
  // Cancelling with the right code typed writes no record.
  EXPECT_FALSE(record(6));
  // The next prompt starts empty.
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  EXPECT_EQ(card->secretCodeField->text, "");
}

// The first unstamped square expects "ABC". The cases show that the comparison is exact: "abc"
// differs in case, "ABC " has a trailing space, and "XYZ" is a valid code but belongs to the
// second square.
TEST_F(LoyaltyCard, WrongCodesStampNothing) {
  struct Case {
    const char* name;
    std::string typed;
  };
  const Case cases[] = {{"empty", ""}, {"other case", "abc"}, {"the next square's code", "XYZ"}, {"longer", "ABC "}};
  auto card = openCard(reward(7, {"ABC", "XYZ"}));
  ASSERT_TRUE(card);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver.tap("Stamp Card").ok);
    // The empty case presses "Stamp" without typing anything.
    if (!c.typed.empty()) {
      ASSERT_TRUE(driver.type(c.typed).ok);
    }
    ASSERT_TRUE(driver.pressAlertButton("Stamp").ok);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Secret code is wrong"});
    if (c.typed == "XYZ") EXPECT_GOLDEN(driver.tree(), "card-wrong-code");
    // The alert has to be closed before the next case can press "Stamp Card" again.
    ASSERT_TRUE(driver.pressAlertButton("OK").ok);
    // A wrong code does not even create a record with a count of 0.
    EXPECT_FALSE(record(7));
    EXPECT_EQ(stamped(*card), (std::vector<bool>{false, false, false}));
  }
}

// A stored count can exceed the squares when the feed later lists fewer codes. Here 7 is stored
// for a card with three codes.
TEST_F(LoyaltyCard, ACountAboveAShortenedCardCountsAsFull) {
  // The record is written before the card opens, so the card starts from this count.
  ASSERT_TRUE(LoyaltyDataManager::sharedInstance().updateNotesData(
      LoyaltyDataManager::kEntity, std::nullopt, shell->database()->managedObjectContext(),
      {{"rewardID", 9}, {"tagID", "7"}}));
  auto card = openCard(reward(9, {"a", "b", "c"}));
  ASSERT_TRUE(card);
  EXPECT_EQ(stamped(*card), (std::vector<bool>{true, true, true, false}));
  // The 7 is treated as 3, the number of coded squares: three of four squares is 75 percent, and
  // the free square stays unstamped.
  EXPECT_EQ(card->lblPercentComplete->text, "75");
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(platform::AlertView::visibleAlerts().back()->message, "Are you sure you want to redeem this coupon?");
  EXPECT_GOLDEN(driver.tree(), "card-shortened-full-confirm");
}

TEST_F(LoyaltyCard, ARewardWithoutANumericIdCannotBeStamped) {
  // Read by leading digits, both would share record 0 with every other such reward.
  for (const char* id : {"gold", "12abc"}) {
    SCOPED_TRACE(id);
    auto card = openCard(reward(id, {"A1"}));
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->btnStampCoupon->enabled);
    // The tap's own result is not checked, since the button is disabled; what counts is that no
    // prompt appears and no record is made.
    driver.tap("Stamp Card");
    EXPECT_TRUE(alertTitles().empty());
    // Reads the whole entity, because record() needs a number and these ids have none.
    EXPECT_TRUE(LoyaltyDataManager::sharedInstance()
                    .getObjectsFromContext(LoyaltyDataManager::kEntity, std::nullopt, true,
                                           shell->database()->managedObjectContext())
                    .empty());
    if (std::string(id) == "gold") EXPECT_GOLDEN(driver.tree(), "card-no-numeric-id");
    restart();
  }
}

// An empty code list still gives the free square. With no codes to enter, a count of 0 is already
// full, and the first tap leads to the confirmation.
TEST_F(LoyaltyCard, ACardWithNoStampSquaresGoesStraightToTheFreeItem) {
  auto card = openCard(reward(3, {}));
  ASSERT_TRUE(card);
  EXPECT_EQ(stamped(*card), std::vector<bool>{false});
  ASSERT_TRUE(driver.tap("Stamp Card").ok);
  ASSERT_TRUE(driver.pressAlertButton("Yes").ok);
  EXPECT_GOLDEN(driver.tree(), "card-no-squares-free-item");
  ASSERT_TRUE(driver.pressAlertButton("OK").ok);
  // No stamp was ever written for this reward, so its record comes from redeeming alone.
  ASSERT_TRUE(record(3));
  EXPECT_EQ(record(3)->integerValue("tabID"), 0);
}

// Here couponsData is a text and not a list. That differs from an empty list, which would still
// show the free square and allow redeeming.
TEST_F(LoyaltyCard, WithoutASquareListTheCardShowsNoSquaresAndCannotBeStamped) {
  Value item = reward(4, {});
  item["couponsData"] = "none";
  auto card = openCard(item);
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->squareWithTag(1));
  EXPECT_TRUE(card->precentCompleteView->hidden);
  EXPECT_FALSE(card->btnStampCoupon->enabled);
  EXPECT_GOLDEN(driver.tree(), "card-no-square-list");
}

TEST_F(LoyaltyCard, SquaresLieFiveToARowAndAPhoneCardGrowsForAThirdRow) {
  struct Case {
    platform::DeviceProfile device;
    int stampSquares;
    int rows;
    double grownBy;
  };
  // The free square adds one to each count: 4, 5 and 10 codes give 5, 6 and 11 squares, which fill
  // one, two and three rows. Only the phone card grows for the third row, by 49 points, the
  // distance between rows.
  const Case cases[] = {{platform::DeviceProfile::phone(), 4, 1, 0},
                        {platform::DeviceProfile::phone(), 5, 2, 0},
                        {platform::DeviceProfile::phone(), 10, 3, 49},
                        {platform::DeviceProfile::tablet(), 10, 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.stampSquares) + (c.device.idiom == platform::UserInterfaceIdiom::Pad ? " pad" : ""));
    // The profile is set before the card opens, so that the card is laid out for that device.
    platform::Device::setProfile(c.device);
    std::vector<std::string> codes(static_cast<std::size_t>(c.stampSquares), "c");
    auto card = openCard(reward(20, codes));
    ASSERT_TRUE(card);
    const platform::Point first = c.device.idiom == platform::UserInterfaceIdiom::Pad ? platform::Point{271, 115}
                                                                                     : platform::Point{48, 79};
    for (int tag = 1; tag <= c.stampSquares + 1; ++tag) {
      auto square = card->squareWithTag(tag);
      ASSERT_TRUE(square) << tag;
      int index = tag - 1;
      // Columns are 46 points apart and rows 49. On the phone, tag 7 has index 6, so column 1 of
      // row 1: x is 48 + 46 = 94 and y is 79 + 49 = 128.
      EXPECT_EQ(square->frame(), platform::Rect(first.x + index % 5 * 46, first.y + index / 5 * 49, 36, 36));
      EXPECT_EQ(square->couponImageView->tag, tag);
    }
    // The free square has the highest tag, so the next one finds nothing.
    EXPECT_FALSE(card->squareWithTag(c.stampSquares + 2));
    EXPECT_EQ(card->squareWithTag(c.stampSquares + 1)->secretCode, std::nullopt) << "the free square has no code";
    EXPECT_GOLDEN(driver.tree(), "card-squares-" + std::to_string(c.stampSquares) +
                                     (c.device.idiom == platform::UserInterfaceIdiom::Pad ? "-tablet" : "-phone"));
    auto* base = c.device.idiom == platform::UserInterfaceIdiom::Pad ? "LoyaltyViewController-iPad"
                                                                     : "LoyaltyViewController";
    // A second controller with the same layout, never given a reward, supplies the frames from
    // before any growth.
    auto fresh = std::make_shared<LoyaltyViewController>();
    fresh->layoutName = base;
    // Called so that the layout's views exist before their frames are read below.
    fresh->view();
    EXPECT_EQ(card->loyaltyBoxImageView->frame().height(), fresh->loyaltyBoxImageView->frame().height() + c.grownBy);
    EXPECT_EQ(card->precentCompleteView->frame().y(), fresh->precentCompleteView->frame().y() + c.grownBy);
    // Shown again, the card builds one set of squares, not a second.
    driver.goBack();
    // Lets the pop finish before the same card object is pushed again.
    platform::RunLoop::main().advance(1s);
    navigation->pushViewController(card, false);
    settleAll();
    auto again = std::dynamic_pointer_cast<LoyaltyViewController>(navigation->topViewController());
    ASSERT_EQ(again, card);
    int squares = 0;
    for (const auto& v : again->view()->subviews()) squares += std::dynamic_pointer_cast<LoyaltyCouponView>(v) ? 1 : 0;
    // Building the squares again without reusing or removing the first set would double this
    // count, for example 10 instead of 5 with four codes.
    EXPECT_EQ(squares, c.stampSquares + 1);
    restart();
  }
}

// The share is counted over all squares, the free one included: 3 stamps on a card with 9 codes is
// 3 of 10, so the label reads 30 and the bar is 60 wide.
TEST_F(LoyaltyCard, ProgressShowsTheStampedShareOfAllSquares) {
  struct Case {
    int n, s;
    double width;
    const char* label;
    double boxX;
  };
  // In most rows the box stands 5 points right of the bar's end, as in 60 and 65. At 199 of 200
  // squares the bar is 208 wide but the box stands at 204, and the label still reads 99, not 100.
  const Case cases[] = {{9, 3, 60, "30", 65}, {4, 4, 160, "80", 165}, {99, 99, 198, "99", 203},
                        {199, 199, 208, "99", 204}, {2, 1, 66, "33", 71}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.s));
    // Every case uses reward 30. Its record outlives restart(), and this write replaces the count
    // left by the previous case.
    ASSERT_TRUE(LoyaltyDataManager::sharedInstance().updateNotesData(
        LoyaltyDataManager::kEntity, std::nullopt, shell->database()->managedObjectContext(),
        {{"rewardID", 30}, {"tagID", std::to_string(c.s)}}));
    auto card = openCard(reward(30, std::vector<std::string>(static_cast<std::size_t>(c.n), "c")));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->progressBarImageView->frame().width(), c.width);
    EXPECT_EQ(card->lblPercentComplete->text, c.label);
    EXPECT_EQ(card->digitalBoxImageView->frame().x(), c.boxX);
    // The label moves with the box, 5 points in from its left edge.
    EXPECT_EQ(card->lblPercentComplete->frame().x(), c.boxX + 5);
    EXPECT_GOLDEN(driver.tree(), "card-progress-" + std::to_string(c.s) + "-of-" + std::to_string(c.n));
    restart();
  }
}

// Works on a database of its own, without the shell. Ids that mean the same number must end in one
// record, and refused writes must leave none behind.
TEST(LoyaltyRecords, ARewardKeepsOneRecordUnderItsNumericId) {
  ZembraaAppDatabase records;
  auto context = records.managedObjectContext();
  ASSERT_TRUE(context);
  auto& manager = LoyaltyDataManager::sharedInstance();
  auto write = [&](Value id, const char* tag) {
    return manager.updateNotesData(LoyaltyDataManager::kEntity, std::nullopt, context, {{"rewardID", id}, {"tagID", tag}});
  };
  EXPECT_FALSE(manager.rewardRecord("12", context)) << "never stamped: no record";
  EXPECT_TRUE(write("12", "3"));
  // The number 12 finds the record made for the text "12" and replaces its count of 3 with 4.
  EXPECT_TRUE(write(12, "4"));
  // Spaces around the digits are ignored, so this is reward 13.
  EXPECT_TRUE(write(" 13 ", "1"));
  // A count of 0 is valid and is stored like any other.
  EXPECT_TRUE(write(14, "0"));
  // Covers text without digits, text with only leading digits, empty text, a fraction and null;
  // none of them is a whole number.
  for (Value bad : {Value("abc"), Value("12abc"), Value(""), Value(1.5), Value(nullptr)}) EXPECT_FALSE(write(bad, "1"));
  EXPECT_FALSE(write(12, "x")) << "a count must be a number";

  // A second database object reads back what the first one saved.
  ZembraaAppDatabase reopened;
  auto all = manager.getObjectsFromContext(LoyaltyDataManager::kEntity, "rewardID", true,
                                           reopened.managedObjectContext());
  // Five ways of writing ids and counts leave three records. Sorted by rewardID, they are 12, 13
  // and 14, which the indexes below rely on.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->integerValue("rewardID"), 12);
  EXPECT_EQ(all[0]->integerValue("tabID"), 4);
  EXPECT_EQ(all[1]->integerValue("rewardID"), 13);
  EXPECT_EQ(all[2]->integerValue("tabID"), 0);
  manager.deleteAllObjects(LoyaltyDataManager::kEntity, reopened.managedObjectContext());
  // Yet another database is opened, so the check shows that the deletion was saved and not merely
  // made in memory.
  EXPECT_TRUE(manager.getObjectsFromContext(LoyaltyDataManager::kEntity, std::nullopt, true,
                                            ZembraaAppDatabase().managedObjectContext())
                  .empty());
}

}  // namespace
}  // namespace zv
