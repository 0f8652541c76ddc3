/*
 * Drives the loan and tip calculators as a user would: a feed is written for the tab, the screen
 * is opened, fields are tapped and typed into, and the labels are compared with expected texts.
 * Tables of cases run on one open screen where the form can be reused, so they also show that an
 * earlier result does not linger. Golden trees pin the layout in the states where it matters:
 * editing, failed feed, fixed rate, tablet and reset.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "features/home/RepaymentViewController.h"
#include "features/home/TipCalculatorViewController.h"
#include "features/home/HomeScreens.h"
#include "framework/testing/FeatureTabs.h"
#include "platform/services/system/Device.h"
#include "testing/Golden.h"

namespace zv {
namespace {

using platform::Value;

// The feed is written under these numbers while the descriptors below name the tabs as the texts
// "8" and "9"; the two must change together.
constexpr int kLoanTab = 8;
constexpr int kTipTab = 9;

class Calculators : public zvtest::FeatureTabs {
 protected:
  Calculators() : FeatureTabs("hometest", HomeScreens::registerScreens) {}
  // A loan feed item that sets nothing: the form as the app has it.
  std::shared_ptr<RepaymentViewController> openLoan(const Value& item = Value{{"interest", ""}}) {
    // The feed has to be in place before the screen opens. The cast gives null if another class
    // comes up, which the tests catch with ASSERT_TRUE.
    writeFeed("loan", kLoanTab, Value::array({item}));
    return std::dynamic_pointer_cast<RepaymentViewController>(
        open(Value{{"ViewController", "RepaymentViewController"}, {"TabLabel", "Loans"}, {"tab_id", "8"}}));
  }
  std::shared_ptr<TipCalculatorViewController> openTip(const Value& item = Value::object()) {
    writeFeed("tip", kTipTab, Value::array({item}));
    return std::dynamic_pointer_cast<TipCalculatorViewController>(
        open(Value{{"ViewController", "TipCalculatorViewController"}, {"TabLabel", "Tips"}, {"tab_id", "9"}}));
  }
  // Taps the field and types as a person does (through the delegate's veto).
  void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    // A failed ASSERT here leaves only this helper; the calling test carries on and fails at the
    // end.
    ASSERT_TRUE(driver.tapView(field));
    // Cleared directly, so that typing replaces what an earlier case left instead of adding to it.
    field->text.clear();
    ASSERT_TRUE(driver.type(text));
  }
};

// --- loan

TEST_F(Calculators, LoanRepaymentsForTypedFigures) {
  struct Case {
    const char *amount, *years, *rate, *shown;
  };
  // The first row: 6 percent a year is 0.005 a month, over 360 payments. In the fifth, "2.9" years
  // count as 2, so 24 payments at 10/1200 a month give 46.14.
  const Case cases[] = {
      {"200000", "30", "6", "$ 1199.10"},
      {"100000", "15", "5", "$ 790.79"},
      {"10000", "1", "10", "$ 879.16"},
      {"1", "1", "0.001", "$ 0.08"},
      {"1,000", "2.9", "10%", "$ 46.14"},  // a thousand, 2 whole years, 10 percent
      {"12,500.50", "5", "4.5", "$ 233.05"},
      // Out of bounds or unreadable: a hint, never a sum that looks like an answer.
      {"100000000", "10", "5", "Check the amount, term and rate"},
      {"0", "10", "5", "Check the amount, term and rate"},
      {"-5", "10", "5", "Check the amount, term and rate"},
      {"1000", "51", "5", "Check the amount, term and rate"},
      {"1000", "0", "5", "Check the amount, term and rate"},
      {"1000", "10", "0", "Check the amount, term and rate"},
      {"1000", "10", "0.0009", "Check the amount, term and rate"},
      {"1000", "10", "1000.5", "Check the amount, term and rate"},
      {"ten", "10", "5", "Check the amount, term and rate"},
      {"1000", "", "5", "Check the amount, term and rate"},
  };
  auto loan = openLoan();
  ASSERT_TRUE(loan);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + " " + c.years + " " + c.rate);
    typeInto(loan->txtAmount, c.amount);
    typeInto(loan->txtYears, c.years);
    typeInto(loan->txtInterest, c.rate);
    ASSERT_TRUE(driver.tap("Calculate"));
    EXPECT_EQ(loan->lblMonthlyRepayment->text, c.shown);
    // Calculate must also end the editing, not just show the sum.
    EXPECT_FALSE(loan->txtInterest->isFirstResponder());
  }
}

TEST_F(Calculators, LoanAtTheTopOfTheBoundsKeepsEveryDigit) {
  // At these bounds the growth factor is about 1.83 to the power 600, near 10 to the 158th, which
  // a double still holds. The repayment is then almost pure interest, about 83333332.50 a month.
  auto payment = RepaymentViewController::monthlyRepayment(99999999, 50, 1000);
  ASSERT_TRUE(payment);
  double r = 1000.0 / 1200;
  double exact = 99999999.0 * (r + r / (std::pow(1 + r, 600) - 1));
  EXPECT_DOUBLE_EQ(*payment, exact);
}

TEST_F(Calculators, ATapAboveTheFieldsMovesOnFromFieldToField) {
  auto loan = openLoan();
  ASSERT_TRUE(loan);
  ASSERT_TRUE(driver.tapView(loan->txtAmount));
  // 10101 is CalculatorForm::kOverlayTag: the strip appears once a field is being edited.
  ASSERT_TRUE(driver.findTag(10101));
  EXPECT_GOLDEN(driver.tree(), "loan-editing");
  ASSERT_TRUE(driver.tapTag(10101));
  EXPECT_TRUE(loan->txtYears->isFirstResponder());
  ASSERT_TRUE(driver.tapTag(10101));
  EXPECT_TRUE(loan->txtInterest->isFirstResponder());
  // The rate is the last field, so this tap ends the editing and the strip goes away with it.
  ASSERT_TRUE(driver.tapTag(10101));
  EXPECT_FALSE(loan->txtInterest->isFirstResponder());
  EXPECT_FALSE(driver.findTag(10101));
}

TEST_F(Calculators, AFixedRateFromTheFeedCannotBeEdited) {
  struct Case {
    Value item;
    const char* rate;
    bool editable;
  };
  // "readonly" may come as a boolean, as text, as null or not at all; of these only true locks the
  // rate.
  const Case cases[] = {
      {Value{{"interest", "7.5"}, {"readonly", true}}, "7.5", false},
      {Value{{"interest", "4"}, {"readonly", "0"}}, "4", true},
      {Value{{"interest", nullptr}, {"readonly", nullptr}}, "", true},
      {Value::object(), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.dump());
    auto loan = openLoan(c.item);
    ASSERT_TRUE(loan);
    EXPECT_EQ(loan->txtInterest->text, c.rate);
    EXPECT_EQ(loan->txtInterest->enabled, c.editable);
  }
  // The loop ended on the empty item, so the locked form is opened once more for its picture.
  auto loan = openLoan(cases[0].item);
  EXPECT_GOLDEN(driver.tree(), "loan-fixed-rate");
}

// Without its feed the form still works: the notice that says so stands
// above it, every caption and field in sight below, on a phone and on a
// tablet, also after a retry that fails again; once the feed comes the form
// is back where it was, with the feed's rate.
TEST_F(Calculators, ALoanFeedThatFailsIsSaidAboveTheFormAndATapLoadsIt) {
  const std::string notice = "The content could not be loaded.\nTap here to retry";
  for (bool tablet : {false, true}) {
    SCOPED_TRACE(tablet ? "tablet" : "phone");
    // The phone goes first, under the default profile; the tablet profile has to be set before the
    // screen is built.
    if (tablet) platform::Device::setProfile(platform::DeviceProfile::tablet());
    writeFeed("loan", kLoanTab, Value::array({Value{{"interest", "6.5"}}}));
    // The fault is set before opening, so the very first load fails although a good feed is
    // already written.
    server->setFault("/iphone/loan.php", zvserver::Fault::droppedConnection());
    auto loan = open<RepaymentViewController>(tabDescriptor("RepaymentViewController", "Loans", kLoanTab));
    ASSERT_TRUE(loan);
    // The first round checks the failure on opening, the second taps the notice with the fault
    // still set and expects the same layout again.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (attempt == 1) {
        ASSERT_TRUE(driver.tap(notice));
        settleScreen(loan);
      }
      expectClearOf(driver.findText(notice), {"Loan amount:", "Loan term:", "Interest rate:", "Calculate",
                                              "Your monthly repayment will be:"});
      EXPECT_FALSE(driver.coveringView(loan->txtAmount)) << "the amount field takes a tap";
    }
    EXPECT_GOLDEN(tree(), tablet ? "loan-failed-tablet" : "loan-failed");
    // With the fault gone, the same tap now brings the written feed and its rate of 6.5.
    server->clearFaults();
    ASSERT_TRUE(driver.tap(notice));
    settleScreen(loan);
    EXPECT_FALSE(driver.findText(notice));
    EXPECT_EQ(loan->txtInterest->text, "6.5");
    EXPECT_EQ(loan->txtAmount->frame().y(), tablet ? 170 : 20) << "the form back in its place";
    // The tab is closed so that the next round builds a new screen under its own profile.
    closeTab();
  }
}

// --- tip

TEST_F(Calculators, TipSharesForTheCheckPercentageAndPeople) {
  struct Case {
    const char* check;
    double slider;
    int people;
    const char *tip, *total, *tipEach, *each, *percent;
  };
  // In the second row 18 percent of 33.33 is 5.9994, shown as 6.00, and the total 39.3294 over
  // three people gives 13.11. The third shows that the slider's 15.9 is cut to 15, not rounded. In
  // the last the tip is 0.0015, so it and both shares show as zero.
  const Case cases[] = {
      {"50", 15, 2, "$ 7.50", "$ 57.50", "$ 3.75", "$ 28.75", "% 15"},
      {"33.33", 18, 3, "$ 6.00", "$ 39.33", "$ 2.00", "$ 13.11", "% 18"},
      {"100", 15.9, 1, "$ 15.00", "$ 115.00", "$ 15.00", "$ 115.00", "% 15"},
      {"0.01", 15, 6, "$ 0.00", "$ 0.01", "$ 0.00", "$ 0.00", "% 15"},
  };
  auto tip = openTip();
  ASSERT_TRUE(tip);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    // Reset clears the labels, so a row cannot pass on the figures of the one before.
    ASSERT_TRUE(driver.tap("Reset"));
    typeInto(tip->totalCheckTextField, c.check);
    tip->percentSlider->userSetValue(c.slider);
    // Segments count from 0: two people are segment 1.
    tip->segmentedControl->setSelectedSegmentIndex(c.people - 1);
    ASSERT_TRUE(driver.tap("Calculate"));
    EXPECT_EQ(tip->totalTipLabel->text, c.tip);
    EXPECT_EQ(tip->totalAmountLabel->text, c.total);
    EXPECT_EQ(tip->tipEachLabel->text, c.tipEach);
    EXPECT_EQ(tip->totalEachLabel->text, c.each);
    EXPECT_EQ(tip->percentLabel->text, c.percent);
  }
  EXPECT_GOLDEN(driver.tree(), "tip-calculated");
}

TEST_F(Calculators, TipReadsAFieldAlreadyInCurrencyFormAsItsAmount) {
  auto tip = openTip();
  ASSERT_TRUE(tip);
  typeInto(tip->totalCheckTextField, "1234.5");
  ASSERT_TRUE(driver.tap("Calculate"));
  EXPECT_EQ(tip->totalCheckTextField->text, "$1,234.50");
  EXPECT_EQ(tip->totalTipLabel->text, "$ 185.18");  // 185.175, half a cent up
  // Calculate again without touching the field, then a change of people.
  ASSERT_TRUE(driver.tap("Calculate"));
  // The field now holds "$1,234.50", and reading that back must give the same amount, not 1 or 0.
  EXPECT_DOUBLE_EQ(tip->totalCheck, 1234.5);
  EXPECT_EQ(tip->totalCheckTextField->text, "$1,234.50");
  ASSERT_TRUE(driver.tap("2"));
  // Half of the unrounded 185.175 is 92.5875, hence 92.59.
  EXPECT_EQ(tip->tipEachLabel->text, "$ 92.59");

  struct Case {
    const char* text;
    double total;
  };
  // In "3,5" the comma is not followed by three digits, so reading stops at 3. Empty or unreadable
  // text counts as 0 here.
  const Case cases[] = {{"$1,234.50", 1234.5}, {"1,234.50", 1234.5}, {"$7.00", 7},  {"12.5", 12.5},
                        {"999999999999", 999999999999}, {"", 0}, {"abc", 0}, {"3,5", 3}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TipCalculatorViewController::checkTotalFromText(c.text), c.total) << c.text;
}

TEST_F(Calculators, TipKeepsTheUsersDigitsAndAsksAgainForATotalItCannotRead) {
  auto tip = openTip();
  ASSERT_TRUE(tip);
  typeInto(tip->totalCheckTextField, "1,234.50");
  ASSERT_TRUE(driver.tap("Calculate"));
  EXPECT_EQ(tip->totalCheckTextField->text, "$1,234.50");
  // 1234.50 plus 15 percent is 1419.675, again half a cent up.
  EXPECT_EQ(tip->totalAmountLabel->text, "$ 1419.68");

  typeInto(tip->totalCheckTextField, "999999999999");
  ASSERT_TRUE(driver.tap("Calculate"));
  EXPECT_EQ(tip->totalCheckTextField->text, "$999,999,999,999.00");
  EXPECT_EQ(tip->totalAmountLabel->text, "$ 1149999999998.85");
  EXPECT_TRUE(tip->totalAmountLabel->adjustsFontSizeToFitWidth) << "shrunk to fit, not cut";

  // Two points hold no digit: the field is emptied, its placeholder asks for the total, and the
  // sum goes back to its starting text.
  typeInto(tip->totalCheckTextField, "..");
  ASSERT_TRUE(driver.tap("Calculate"));
  EXPECT_EQ(tip->totalCheckTextField->text, "");
  EXPECT_EQ(tip->totalCheckTextField->placeholder, "Enter the bill's total");
  EXPECT_EQ(tip->totalAmountLabel->text, "$0.00");
}

TEST_F(Calculators, OnATabletThePeopleSelectorFitsThePanelAndTheFirstTapAfterTypingCounts) {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto tip = openTip();
  ASSERT_TRUE(tip);
  platform::Rect selector = tip->segmentedControl->frame();
  EXPECT_GE(selector.x(), TipCalculatorViewController::kPadPanelLeft);
  EXPECT_LE(selector.maxX(), TipCalculatorViewController::kPadPanelLeft + 300);
  typeInto(tip->totalCheckTextField, "50");
  // This tap comes while the field is still being edited; it has to end the editing, read 50 and
  // choose two people at once.
  ASSERT_TRUE(driver.tap("2"));
  EXPECT_EQ(tip->tipEachLabel->text, "$ 3.75") << "the tap chose two people and counted the typed total";
  EXPECT_FALSE(tip->totalCheckTextField->isFirstResponder());
  typeInto(tip->totalCheckTextField, "100");
  ASSERT_TRUE(driver.tap("Calculate"));
  // Two people are still chosen, but this label shows the whole tip, 15 percent of 100.
  EXPECT_EQ(tip->totalTipLabel->text, "$ 15.00");
  EXPECT_GOLDEN(driver.tree(), "tip-tablet");
}

TEST_F(Calculators, TheCheckFieldTakesTwelveCharactersAndTheKeyboardBarsKeysTheirOwnRules) {
  auto tip = openTip();
  ASSERT_TRUE(tip);
  auto& field = *tip->totalCheckTextField;
  ASSERT_TRUE(driver.tapView(tip->totalCheckTextField));
  EXPECT_GOLDEN(driver.tree(), "tip-editing");
  ASSERT_TRUE(driver.tap("."));
  EXPECT_EQ(field.text, "") << "no point on an empty text";
  ASSERT_TRUE(driver.type("123456789012"));
  EXPECT_EQ(field.text.size(), 12u);
  driver.type("3");
  EXPECT_EQ(field.text, "123456789012") << "a thirteenth character is refused";
  // The bar's "00" key does not share the typing limit: it is taken at twelve characters, giving
  // fourteen, and refused after that.
  ASSERT_TRUE(driver.tap("00"));
  EXPECT_EQ(field.text, "12345678901200");
  ASSERT_TRUE(driver.tap("00"));
  EXPECT_EQ(field.text.size(), 14u) << "no more zeros past twelve";
  // The text is set directly to test the "." key alone: a second point is refused, a first one
  // after digits is taken.
  field.text = "12.5";
  ASSERT_TRUE(driver.tap("."));
  EXPECT_EQ(field.text, "12.5");
  field.text = "12";
  ASSERT_TRUE(driver.tap("."));
  EXPECT_EQ(field.text, "12.");
}

TEST_F(Calculators, ResetPutsTheFormBack) {
  auto tip = openTip();
  ASSERT_TRUE(tip);
  // Total, percentage and people are all moved off their starting values, so each check below
  // shows that Reset did its part.
  typeInto(tip->totalCheckTextField, "80");
  tip->percentSlider->userSetValue(20);
  ASSERT_TRUE(driver.tap("3"));
  ASSERT_TRUE(driver.tap("Calculate"));
  ASSERT_TRUE(driver.tap("Reset"));
  EXPECT_EQ(tip->totalCheckTextField->text, "");
  EXPECT_EQ(tip->percentSlider->value(), 15);
  EXPECT_EQ(tip->segmentedControl->selectedSegmentIndex(), 0);
  EXPECT_EQ(tip->totalTipLabel->text, "$0.00");
  EXPECT_EQ(tip->percentLabel->text, "% 15");
  EXPECT_GOLDEN(driver.tree(), "tip-reset");
}

}  // namespace
}  // namespace zv
