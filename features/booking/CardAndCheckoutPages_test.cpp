#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>

#include "features/booking/ANetPaymentViewController.h"
#include "features/booking/BookingFees.h"
#include "features/booking/BookingLaunchSettlement.h"
#include "features/booking/GCheckoutViewController.h"
#include "features/booking/testing/PaymentTabs.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/LaunchTasks.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/services/system/Device.h"
#include "server/ContentServer.h"
#include "testing/Golden.h"
#include "testing/TestEnvironment.h"

namespace zv {
namespace {

using platform::Value;

const char* const kOnlyCardGateway =
    R"([{"gateway_type":"3","gateway_appid":"standin-anet-login","gateway_key":"standin-anet-transaction-key"}])";
const char* const kOnlyCheckoutGateway =
    R"([{"gateway_type":"2","gateway_appid":"1234567890","gateway_key":"standin-gc-merchant-key"}])";
constexpr const char* kApprovedCard = "4007000000027";

class CardPayment : public zvtest::PaymentTabs {
 protected:
  // The card form, reached through the pre-payment screen's button.
  std::shared_ptr<ANetPaymentViewController> openCardForm(const char* fee = "12.5") {
    writeFixture(kGatewayFixture, kOnlyCardGateway);
    payment = openPrePayment(fee);
    if (!payment) return nullptr;
    EXPECT_TRUE(driver.tapView(payment->payButton));
    settleAll();
    return std::dynamic_pointer_cast<ANetPaymentViewController>(top());
  }
  // Taps into field and types text, one character at a time.
  std::string typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
    // Rows below the form's fold are scrolled up to first, as a finger would.
    auto card = std::dynamic_pointer_cast<ANetPaymentViewController>(top());
    bool tapped = static_cast<bool>(driver.tapView(field));
    for (int i = 0; !tapped && card && i < 9; ++i) {
      driver.scroll(card->scrollView, 0, i < 3 ? -120 : 120);
      tapped = static_cast<bool>(driver.tapView(field));
    }
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(driver.type(text));
    return field->text;
  }
  void fillCard(ANetPaymentViewController& card, const std::string& number) {
    card.cardNumber->text.clear();
    typeInto(card.cardNumber, number);
    typeInto(card.expiration_mm, "5");
    typeInto(card.expiration_yy, "30");
    typeInto(card.cardCode, "123");
  }
  // The card filled in and CheckOut tapped; the approved charge's pause passed.
  void payApproved(ANetPaymentViewController& card) {
    fillCard(card, kApprovedCard);
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
    settleAll();
    platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
    settleAll();
  }
  bool tapCheckOut() {
    auto item = top()->navigationItem()->rightBarButtonItem;
    if (!item) return false;
    for (const auto& view : driver.findAllText("CheckOut"))
      return static_cast<bool>(driver.tapView(view));
    return false;
  }
  std::shared_ptr<PaymentIntegrateViewController> payment;
};

TEST_F(CardPayment, TheFieldsTakeOnlyWhatACardHas) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  struct Case {
    std::shared_ptr<platform::TextField> ANetPaymentViewController::*field;
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {&ANetPaymentViewController::cardNumber, "123456789012345678901", "12345678901234567890"},
      {&ANetPaymentViewController::cardCode, "12345", "1234"},
      {&ANetPaymentViewController::expiration_yy, "20301", "2030"},
      {&ANetPaymentViewController::expiration_mm, "13", "1"},
      {&ANetPaymentViewController::expiration_mm, "05", "05"},
      {&ANetPaymentViewController::expiration_mm, "00", "0"},
      {&ANetPaymentViewController::expiration_mm, "10", "10"},
      {&ANetPaymentViewController::expiration_mm, "123", "12"},
      {&ANetPaymentViewController::expiration_mm, "a1", "1"},
      {&ANetPaymentViewController::cardNumber, "4007O0OOO0027", "400700027"},
      {&ANetPaymentViewController::cardCode, "12a", "12"},
      {&ANetPaymentViewController::expiration_yy, "2O30", "230"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto& field = (*card).*(c.field);
    field->text.clear();
    EXPECT_EQ(typeInto(field, c.typed), c.kept);
  }
  card->phoneTextField->text.clear();
  EXPECT_EQ(typeInto(card->phoneTextField, "12345678901"), "123-456-7890");
  EXPECT_EQ(typeInto(card->faxTextField, "5553"), "555-3");
}

TEST_F(CardPayment, BillingRowsStartFromTheSessionsBillingData) {
  ReservationSession::logIn(Value{{"token", "standin-session-ada"},
                                  {"user_info", Value{{"u", "ada@rosemary.example"}}},
                                  {"billing_info", Value{{"first_name", "Ada"},
                                                         {"last_name", "Lovell"},
                                                         {"company", "null"},
                                                         {"address1", "(null)"},
                                                         {"city", "Harbourton"},
                                                         {"phone", "555-333-1122"}}}});
  auto card = openCardForm();
  ASSERT_TRUE(card);
  EXPECT_GOLDEN(driver.tree(), "card-form");
  // The title shows whole between the back button and CheckOut.
  ASSERT_TRUE(card->navigationController());
  auto title = card->navigationController()->navigationBar()->titleLabel();
  ASSERT_TRUE(title);
  EXPECT_LE(title->sizeThatFits(platform::Size{1e6, title->bounds().height()}).width, title->bounds().width());
  EXPECT_EQ(card->firstNameTextField->text, "Ada");
  EXPECT_EQ(card->companyTextField->text, "");
  EXPECT_EQ(card->addressTextField->text, "");
  EXPECT_EQ(card->cityTextField->text, "Harbourton");
  EXPECT_EQ(card->stateTextField->text, "");
}

// A phone in France: the fee screen's amounts and the card form's are in French forms.
TEST_F(CardPayment, TheFeeAndTheCardFormsAmountFollowTheDevicesRegion) {
  ASSERT_FALSE(platform::Device::applySetting("region=fr_FR"));
  writeFixture(kGatewayFixture, kOnlyCardGateway);
  payment = openPrePayment("20");
  ASSERT_TRUE(payment);
  EXPECT_EQ(payment->prepaymentLbl->text, "20,00\u00a0$US");
  EXPECT_GOLDEN(driver.tree(), "pre-payment-french");
  ASSERT_TRUE(driver.tapView(payment->payButton));
  settleAll();
  ASSERT_TRUE(std::dynamic_pointer_cast<ANetPaymentViewController>(top()));
  EXPECT_GOLDEN(driver.tree(), "card-form-french");
}

TEST_F(CardPayment, WithoutASessionRecordTheBillingRowsStartEmpty) {
  writeFixture(kGatewayFixture, kOnlyCardGateway);
  payment = openPrePayment();
  ASSERT_TRUE(payment);
  platform::UserDefaults::standard().removeObjectForKey(ReservationSession::kSessionKey);
  ASSERT_TRUE(driver.tapView(payment->payButton));
  settleAll();
  auto card = std::dynamic_pointer_cast<ANetPaymentViewController>(top());
  ASSERT_TRUE(card);
  EXPECT_EQ(card->firstNameTextField->text, "");
  EXPECT_EQ(card->cityTextField->text, "");
}

TEST_F(CardPayment, AFormThatCannotBeRightNamesTheFieldAndChargesNothing) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  struct Case {
    const char *number, *month, *year, *code, *named;
  };
  const Case cases[] = {{"400700000002", "5", "16", "123", "Card Number"},
                        {"4007000000027", "", "16", "123", "MM"},
                        {"4007000000027", "5", "201", "123", "YY"},
                        {"4007000000027", "5", "16", "12", "Card Code"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    for (const auto& f : {card->cardNumber, card->expiration_mm, card->expiration_yy, card->cardCode}) f->text.clear();
    typeInto(card->cardNumber, c.number);
    if (*c.month) typeInto(card->expiration_mm, c.month);
    typeInto(card->expiration_yy, c.year);
    typeInto(card->cardCode, c.code);
    ASSERT_TRUE(tapCheckOut());
    EXPECT_EQ(alertText(), std::string("Fail|Please correct this field: ") + c.named + "|ok");
    platform::AlertView::discardAll();
  }
  EXPECT_TRUE(server->requestsTo(kAnetPath).empty());
}

TEST_F(CardPayment, ADeclinedCardSaysSoThenAnApprovedOneIsBooked) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, zvserver::AuthorizeNetImitation::kDeclinedCard);
  typeInto(card->firstNameTextField, "Ada");
  typeInto(card->cityTextField, "Harbour & Town");
  typeInto(card->phoneTextField, "5553331122");
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Fail|Purchase transaction fails\nThe card was declined.|ok");
  platform::AlertView::discardAll();
  EXPECT_EQ(top(), card);
  EXPECT_FALSE(payment->payment_success);
  EXPECT_TRUE(payment->paymentTranID.empty());

  server->clearLog();
  card->cardNumber->text.clear();
  typeInto(card->cardNumber, kApprovedCard);
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
  settleAll();
  auto charges = server->requestsTo(kAnetPath);
  ASSERT_EQ(charges.size(), 1u);
  EXPECT_TRUE(charges[0].secure);
  // The invoice number is new for each fee.
  EXPECT_GOLDEN(std::regex_replace(charges[0].body, std::regex("<invoiceNumber>BF[0-9]+</invoiceNumber>"),
                                   "<invoiceNumber>BF-NEW</invoiceNumber>"),
                "card-request");
  // Approved: the indicator turns two seconds, then the wizard books.
  EXPECT_EQ(top(), card);
  platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
  settleAll();
  EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "60000000001");
  EXPECT_EQ(booked[0].formValue("cm"), "3");
  auto billing = server->requestsTo("/iphone/appuser_action.php");
  ASSERT_EQ(billing.size(), 1u);
  EXPECT_EQ(billing[0].formValue("f"), "Ada");
  EXPECT_EQ(billing[0].formValue("ct"), "Harbour & Town");
  EXPECT_EQ(billing[0].formValue("c"), "555-333-1122");
  EXPECT_EQ(billing[0].formValue("a2"), "");
}

TEST_F(CardPayment, TheGatewayRefusesAnExpiredOrMistypedCardAndNothingIsBooked) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  struct Case {
    const char *why, *number, *month, *year, *reason;
  };
  // Each passes the form's own checks; only the gateway knows better, and
  // the alert says what it said.
  const Case cases[] = {{"expired in January 2020", kApprovedCard, "1", "20", "The card has expired."},
                        {"expired last century's way", kApprovedCard, "12", "1999", "The card has expired."},
                        {"wrong check digit", "4007000000028", "5", "30", "The card number is not valid."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (const auto& f : {card->cardNumber, card->expiration_mm, card->expiration_yy, card->cardCode}) f->text.clear();
    typeInto(card->cardNumber, c.number);
    typeInto(card->expiration_mm, c.month);
    typeInto(card->expiration_yy, c.year);
    typeInto(card->cardCode, "123");
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertText(), std::string("Fail|Purchase transaction fails\n") + c.reason + "|ok");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), card);
  }
  EXPECT_EQ(server->requestsTo(kAnetPath).size(), 3u);
  EXPECT_TRUE(anet.charges().empty());
  EXPECT_FALSE(payment->payment_success);
  settleAll();
  EXPECT_TRUE(bookings().empty());
}

// What a relaunch would find: the fees in the defaults file as it is on
// disk now, read past UserDefaults (whose own save at the end of the turn,
// or on its way out, would hide a store that never reached the disk).
std::vector<Value> feesOnDisk(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto stored = platform::parseJson(text);
  std::vector<Value> fees;
  const Value* list = stored ? platform::find(*stored, BookingFees::kDefaultsKey) : nullptr;
  if (list && list->is_array())
    for (const auto& fee : *list) fees.push_back(fee);
  return fees;
}

// Each step of a card fee is on disk before the next can go wrong: the app
// may end as the charge leaves, or while the salon books (its post holds
// the main thread, so nothing saved at the end of the turn has landed).
TEST_F(CardPayment, EachStepOfTheFeeIsOnDiskBeforeTheAppCanEnd) {
  const auto file = platform::UserDefaults::standard().file();
  std::mutex diskMutex;
  std::vector<Value> whenBooked;
  server->setHandler("/iphone/reserv_order.php",
                     [&](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
                       if (r.argument("action") != "1") return std::nullopt;
                       std::lock_guard lock(diskMutex);
                       whenBooked = feesOnDisk(file);
                       return zvserver::Reply{200, "application/json", R"([{"error":"Slot taken"}])"};
                     });
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  ASSERT_TRUE(tapCheckOut());
  // The charge is under way: its invoice number is what a retry after a relaunch must send.
  auto asCharged = feesOnDisk(file);
  ASSERT_EQ(asCharged.size(), 1u);
  EXPECT_FALSE(platform::stringValue(asCharged[0], "invoice").empty());
  EXPECT_TRUE(platform::boolValue(asCharged[0], "charge_unanswered"));
  ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
  settleAll();
  platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
  settleAll();
  ASSERT_EQ(bookings().size(), 1u);
  ASSERT_EQ(anet.charges().size(), 1u);
  {
    // While the salon books: the fee paid, and a post that may have booked.
    std::lock_guard lock(diskMutex);
    ASSERT_EQ(whenBooked.size(), 1u);
    EXPECT_EQ(platform::stringValue(whenBooked[0], "ti"), anet.charges()[0].transId);
    EXPECT_TRUE(platform::boolValue(whenBooked[0], "post_unanswered"));
  }
  // Refused: the fee is kept for the slot.
  auto afterRefusal = feesOnDisk(file);
  ASSERT_EQ(afterRefusal.size(), 1u);
  EXPECT_EQ(platform::stringValue(afterRefusal[0], "ti"), anet.charges()[0].transId);
  EXPECT_EQ(platform::stringValue(afterRefusal[0], "amount"), "12.50");
  EXPECT_FALSE(platform::boolValue(afterRefusal[0], "post_unanswered"));
}

TEST_F(CardPayment, ASecondCheckOutWhilePendingChargesNothingMore) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  server->setFault(kAnetPath, zvserver::Fault::delayed(std::chrono::milliseconds(500)));
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([&] { return !card->isPurchasing() || !platform::AuthNet::getInstance()->isPending(); }));
  ASSERT_TRUE(tapCheckOut());
  settleAll();
  platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
  settleAll();
  EXPECT_EQ(server->requestsTo(kAnetPath).size(), 1u);
  EXPECT_EQ(bookings().size(), 1u);
}

// A charge whose answer was lost is found by its invoice among the
// gateway's unsettled transactions before anything more is charged: the
// buyer may come back with the same card at once, with another card, or
// after the gateway's duplicate window has passed, and the app may have
// ended meanwhile. One charge, one booking, with the first charge's id.
TEST_F(CardPayment, AFeeWhoseChargeWasLostIsFoundByItsInvoiceWhateverTheBuyerDoesNext) {
  struct Case {
    const char* name;
    const char* card;
    std::chrono::seconds later;
    bool relaunch;
  };
  const Case cases[] = {
      {"the same card at once", kApprovedCard, std::chrono::seconds(0), false},
      {"another card", "4111111111111111", std::chrono::seconds(60), false},
      {"another card after a relaunch", "4111111111111111", std::chrono::hours(1), true},
      {"past the duplicate window", kApprovedCard, std::chrono::hours(9), true},
      // Its batch has settled: the charge has left the unsettled list.
      {"the next day", kApprovedCard, std::chrono::hours(25), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keepBookings();
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    const std::size_t before = anet.charges().size();
    auto card = openCardForm();
    ASSERT_TRUE(card);
    fillCard(*card, kApprovedCard);
    // The gateway charges, then the connection drops before its answer.
    server->setFault(kAnetPath, zvserver::Fault::droppedConnection().afterTheAnswer());
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    // Not a failure: the card was charged.
    EXPECT_EQ(alertText(), std::string(ANetPaymentViewController::kNotKnownTitle) + "|" +
                               ANetPaymentViewController::kNotKnownMessage + "|ok");
    platform::AlertView::discardAll();
    ASSERT_EQ(anet.charges().size(), before + 1);
    server->clearFaults();
    anet.agePastCharges(c.later);
    if (c.relaunch) {
      closeTab();
      platform::AuthNet::reset();
      card = openCardForm();
      ASSERT_TRUE(card);
    }
    server->clearLog();
    fillCard(*card, c.card);
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([&] { return !server->requestsTo(kAnetPath).empty(); }));
    ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
    settleAll();
    platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
    settleAll();
    EXPECT_EQ(anet.charges().size(), before + 1);
    auto asked = server->requestsTo(kAnetPath);
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked[0].body.find("<getUnsettledTransactionListRequest"), std::string::npos);
    for (const auto& request : asked)
      EXPECT_EQ(request.body.find("<createTransactionRequest"), std::string::npos) << "asked, not charged";
    auto booked = bookings();
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].formValue("ti"), anet.charges().back().transId);
    EXPECT_TRUE(top()->isKindOf("ReservationViewController"));
    EXPECT_TRUE(BookingFees::all().empty());
    closeTab();
  }
}

// The buyer, told the 9:00 fee is not known, picks 10:00 instead: before
// that fee is charged, the 9:00 charge is asked about. Taken, it pays the
// 10:00 booking; held or not known, nothing more is charged.
TEST_F(CardPayment, AnotherTimeIsPaidOnlyOnceTheOpenFeeOfTheTabIsKnown) {
  struct Case {
    const char* name;
    const char* firstCard;
    bool gatewayAnswers;
    const char* title;  // the alert the second fee screen shows; nullptr: none, booked
  };
  const Case cases[] = {
      {"taken", kApprovedCard, true, PaymentIntegrateViewController::kOtherFeeUsedTitle},
      {"held", zvserver::AuthorizeNetImitation::kHeldCard, true, PaymentIntegrateViewController::kOtherFeeHeldTitle},
      {"gateway silent", kApprovedCard, false, PaymentIntegrateViewController::kOtherFeeNotKnownTitle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keepBookings();
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    server->clearLog();
    const std::size_t before = anet.charges().size();
    auto card = openCardForm();
    ASSERT_TRUE(card);
    fillCard(*card, c.firstCard);
    server->setFault(kAnetPath, zvserver::Fault::droppedConnection().afterTheAnswer());
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    platform::AlertView::discardAll();
    ASSERT_EQ(anet.charges().size(), before + 1);
    server->clearFaults();
    if (!c.gatewayAnswers) server->setFault(kAnetPath, zvserver::Fault::httpStatus(503));
    closeTab();
    // Another time of the same service, the same fee.
    writeFixture(kGatewayFixture, kOnlyCardGateway);
    payment = openPrePayment("12.5", "600", "630");
    ASSERT_TRUE(payment);
    ASSERT_TRUE(driver.tapView(payment->payButton));
    ASSERT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    settleAll();
    EXPECT_EQ(shownAlert()->title, c.title);
    EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
    platform::AlertView::discardAll();
    settleAll();
    EXPECT_EQ(anet.charges().size(), before + 1) << "never a second charge";
    if (c.title == PaymentIntegrateViewController::kOtherFeeUsedTitle) {
      auto posted = bookings();
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].formValue("tf"), "600");
      EXPECT_EQ(posted[0].formValue("ti"), anet.charges().back().transId);
      EXPECT_TRUE(BookingFees::all().empty());
    } else {
      EXPECT_TRUE(bookings().empty());
      EXPECT_FALSE(std::dynamic_pointer_cast<ANetPaymentViewController>(top())) << "no card form";
    }
    server->clearFaults();
    closeTab();
    for (const auto& fee : BookingFees::all()) BookingFees::remove(fee.slot);
  }
}

// The 9:00 fee (12.50) was paid and its booking refused; 10:00 costs 20.00.
// The paid fee cannot pay another amount, nor is it lost: 10:00 is charged
// only when the buyer, told, asks, and 9:00 still books without a charge.
TEST_F(CardPayment, AFeePaidForAnotherAmountStaysItsTimesAndAnotherTimeIsPaidOnlyOnRequest) {
  keepBookings(R"([{"error":"Slot taken"}])");
  auto card = openCardForm();
  ASSERT_TRUE(card);
  payApproved(*card);
  platform::AlertView::discardAll();
  ASSERT_EQ(anet.charges().size(), 1u);
  ASSERT_EQ(bookings().size(), 1u) << "refused";
  closeTab();

  keepBookings();
  writeFixture(kGatewayFixture, kOnlyCardGateway);
  payment = openPrePayment("20", "600", "630");
  ASSERT_TRUE(payment);
  for (const char* answer : {"OK", PaymentIntegrateViewController::kPayThisFeeButton}) {
    SCOPED_TRACE(answer);
    ASSERT_TRUE(driver.tapView(payment->payButton));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    settleAll();
    EXPECT_EQ(shownAlert()->title, PaymentIntegrateViewController::kOtherFeeKeptTitle);
    EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
    ASSERT_TRUE(driver.pressAlertButton(answer));
    settleAll();
    EXPECT_EQ(anet.charges().size(), 1u) << "nothing charged on the alert";
  }
  card = std::dynamic_pointer_cast<ANetPaymentViewController>(top());
  ASSERT_TRUE(card) << "Pay this fee opens the card form";
  payApproved(*card);
  ASSERT_EQ(anet.charges().size(), 2u);
  EXPECT_EQ(anet.charges().back().amount, "20.00");
  auto posted = bookings();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].formValue("tf"), "600");
  EXPECT_EQ(posted[1].formValue("ti"), anet.charges().back().transId);
  closeTab();

  // The kept fee books its own time, nothing charged.
  EXPECT_FALSE(openPrePayment("12.5"));
  posted = bookings();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[2].formValue("tf"), "540");
  EXPECT_EQ(posted[2].formValue("ti"), anet.charges().front().transId);
  EXPECT_EQ(anet.charges().size(), 2u);
  EXPECT_TRUE(BookingFees::all().empty());
}

// A charge lost before it reached the gateway took nothing: the list shows
// no transaction of its invoice, and the next CheckOut charges once.
TEST_F(CardPayment, AChargeThatNeverReachedTheGatewayIsMadeOnceOnTheNextCheckOut) {
  keepBookings();
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  server->setFault(kAnetPath, zvserver::Fault::httpStatus(502));
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(shownAlert()->title, ANetPaymentViewController::kNotKnownTitle);
  platform::AlertView::discardAll();
  EXPECT_TRUE(anet.charges().empty());
  server->clearFaults();
  fillCard(*card, "4111111111111111");
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([&] { return anet.charges().size() == 1u; }));
  ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
  settleAll();
  platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
  settleAll();
  EXPECT_EQ(anet.charges().size(), 1u);
  ASSERT_EQ(bookings().size(), 1u);
  EXPECT_EQ(bookings()[0].formValue("ti"), anet.charges()[0].transId);
}

// A duplicate refusal names a first charge; when the gateway does not say
// what became of it, the fee is not known: not paid, and not charged again.
TEST_F(CardPayment, ADuplicateWhoseFirstChargeCannotBeAskedAboutIsNotKnownNeverPaid) {
  keepBookings();
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  server->setFault(kAnetPath, zvserver::Fault::droppedConnection().afterTheAnswer());
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  platform::AlertView::discardAll();
  server->clearFaults();
  // The first charge is not listed yet when the retry asks (it reached the
  // gateway late); the gateway refuses the retry as a duplicate, then is not
  // reached for the look-up of the first.
  std::atomic<int> asked{0};
  server->setHandler("/authorize-net", [this, &asked](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
    if (r.body.find("<getUnsettledTransactionListRequest") != std::string::npos) {
      auto listed = anet.unsettled();
      const auto from = listed.body.find("<transactions>"), to = listed.body.find("</transactions>");
      listed.body.erase(from + 14, to - from - 14);
      listed.body.replace(listed.body.find("<totalNumInResultSet>") + 21, 1, "0");
      return listed;
    }
    if (r.body.find("<getTransactionDetailsRequest") == std::string::npos) return anet.answer(r);
    ++asked;
    return zvserver::Reply{503, "text/plain", "busy"};
  });
  for (int tap = 0; tap < 2; ++tap) {
    SCOPED_TRACE(tap);
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertText(), std::string(ANetPaymentViewController::kNotKnownTitle) + "|" +
                               ANetPaymentViewController::kDuplicateNotKnownMessage + "|ok");
    platform::AlertView::discardAll();
    platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
    settleAll();
    EXPECT_EQ(top(), card);
    EXPECT_EQ(asked.load(), tap + 1) << "asked again, never charged again";
  }
  EXPECT_EQ(anet.charges().size(), 1u);
  std::size_t purchases = 0;
  for (const auto& r : server->requestsTo(kAnetPath))
    purchases += r.body.find("<createTransactionRequest") != std::string::npos;
  EXPECT_EQ(purchases, 2u) << "the lost charge and the one retry the gateway refused";
  EXPECT_TRUE(bookings().empty());
  auto fees = BookingFees::all();
  ASSERT_EQ(fees.size(), 1u);
  EXPECT_FALSE(fees[0].paid());
}

TEST_F(CardPayment, AChargeHeldForReviewIsNeitherFailedNorChargedAgain) {
  keepBookings();
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, zvserver::AuthorizeNetImitation::kHeldCard);
  for (int tap = 0; tap < 2; ++tap) {
    SCOPED_TRACE(tap);
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertText(), std::string(ANetPaymentViewController::kHeldTitle) + "|" +
                               ANetPaymentViewController::kHeldMessage + "|ok");
    platform::AlertView::discardAll();
    platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
    settleAll();
    EXPECT_EQ(top(), card);
    EXPECT_EQ(anet.charges().size(), 1u) << "a held charge is no reason to pay again";
  }
  auto fees = BookingFees::all();
  ASSERT_EQ(fees.size(), 1u);
  EXPECT_EQ(fees[0].heldTransID, anet.charges()[0].transId);
  EXPECT_FALSE(fees[0].invoiceNumber.empty()) << "the charge keeps its invoice number";
  EXPECT_FALSE(fees[0].paid());
  EXPECT_TRUE(bookings().empty());
  // The review ends in an approval: the next CheckOut finds it paid and books.
  anet.endReviews(true);
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([&] { return !platform::AuthNet::getInstance()->isPending(); }));
  settleAll();
  platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
  settleAll();
  EXPECT_EQ(anet.charges().size(), 1u);
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), anet.charges()[0].transId);
}

// A charge held for review when the app ended is asked about as the app
// starts again: the buyer hears how the review ended, and a fee approved
// meanwhile books that time later without a second charge.
TEST_F(CardPayment, AChargeHeldWhenTheAppEndedIsAskedAboutAtLaunch) {
  for (bool approved : {true, false}) {
    SCOPED_TRACE(approved);
    const std::size_t before = anet.charges().size();
    keepBookings();
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    auto card = openCardForm();
    ASSERT_TRUE(card);
    fillCard(*card, zvserver::AuthorizeNetImitation::kHeldCard);
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertText(), std::string(ANetPaymentViewController::kHeldTitle) + "|" +
                               ANetPaymentViewController::kHeldMessage + "|ok");
    // The app ends; the gateway's review ends meanwhile.
    platform::AlertView::discardAll();
    closeTab();
    platform::AuthNet::reset();
    anet.endReviews(approved);
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_FALSE(BookingLaunchSettlement::running());
    EXPECT_EQ(shownAlert()->title, approved ? BookingLaunchSettlement::kFeePaidTitle
                                            : BookingLaunchSettlement::kFeeNotTakenTitle);
    // The time is named as the region writes a day, not in the server's form.
    EXPECT_NE(shownAlert()->message.find("your Colour refresh on Dec 30, 2013, 9:00 AM"), std::string::npos)
        << shownAlert()->message;
    platform::AlertView::discardAll();
    auto fees = BookingFees::all();
    if (approved) {
      ASSERT_EQ(fees.size(), 1u);
      EXPECT_EQ(fees[0].tranID, anet.charges().back().transId);
      EXPECT_TRUE(fees[0].heldTransID.empty());
      // The same time chosen again books with that fee: no fee screen, no charge.
      payment = openPrePayment("12.5");
      EXPECT_FALSE(payment);
      ASSERT_TRUE(runUntil([&] { return bookings().size() == 1u; }));
      EXPECT_EQ(bookings()[0].formValue("ti"), anet.charges().back().transId);
    } else {
      EXPECT_TRUE(fees.empty()) << "nothing taken: the fee can be paid again";
      EXPECT_TRUE(bookings().empty());
    }
    EXPECT_EQ(anet.charges().size(), before + 1);
    platform::AlertView::discardAll();
    closeTab();
    for (const auto& fee : BookingFees::all()) BookingFees::remove(fee.slot);
    server->clearLog();
  }
}

// A byte now and then never trips the idle time-out; the charge's own
// deadline, on the run loop's clock, ends the wait as "not known".
TEST_F(CardPayment, AChargeWhoseAnswerTricklesEndsAtItsDeadlineAsNotKnown) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  server->setFault(kAnetPath, zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([&] { return anet.charges().size() == 1u; }));
  platform::RunLoop::main().advance(platform::Duration(platform::AuthNet::kDeadlineSeconds - 1));
  settleAll();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  platform::RunLoop::main().advance(platform::Duration(1));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), std::string(ANetPaymentViewController::kNotKnownTitle) + "|" +
                             ANetPaymentViewController::kNotKnownMessage + "|ok");
  EXPECT_FALSE(platform::AuthNet::getInstance()->isPending());
  EXPECT_EQ(top(), card);
  auto fees = BookingFees::all();
  ASSERT_EQ(fees.size(), 1u);
  EXPECT_TRUE(fees[0].chargeUnanswered) << "a retry is the same charge";
  EXPECT_FALSE(fees[0].paid());
  server->clearFaults();
}

TEST_F(CardPayment, AChargeThatCannotBeSentSaysItFailed) {
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  // Card data goes to an https address only: nothing is sent, so nothing can have been charged.
  BookingPaymentSettings::shared().authorizeNetTestEndpoint = server->baseUrl() + kAnetPath;
  ASSERT_TRUE(tapCheckOut());
  settleAll();
  EXPECT_EQ(alertText(), "Fail|Purchase transaction fails|ok");
  EXPECT_TRUE(server->requestsTo(kAnetPath).empty());
  EXPECT_EQ(top(), card);
}

TEST_F(CardPayment, OnlyAnAnswerWhoseEveryFieldSaysPaidBooks) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><createTransactionResponse><messages><resultCode>";
  auto reply = [&](const char* result, const char* code, const char* transId, const char* errors = "") {
    return head + result + "</resultCode></messages><transactionResponse><responseCode>" + code +
           "</responseCode><transId>" + transId + "</transId>" + errors + "</transactionResponse>"
           "</createTransactionResponse>";
  };
  const std::string cases[] = {
      reply("Error", "1", "60000000007"),
      reply("Ok", "1", ""),
      reply("Ok", "1", "0"),
      reply("Ok", "2", "60000000007"),
      // A duplicate names a charge without saying it was approved.
      reply("Error", "3", "60000000007", "<errors><error><errorCode>11</errorCode></error></errors>"),
  };
  auto card = openCardForm();
  ASSERT_TRUE(card);
  fillCard(*card, kApprovedCard);
  for (const auto& xml : cases) {
    SCOPED_TRACE(xml);
    server->setHandler("/authorize-net", [xml](const zvserver::RecordedRequest&) {
      return std::optional<zvserver::Reply>(zvserver::Reply{200, "application/xml", xml});
    });
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertText().rfind("Fail|Purchase transaction fails", 0), 0u) << alertText();
    platform::AlertView::discardAll();
    platform::RunLoop::main().advance(platform::Duration(ANetPaymentViewController::kApprovedPause));
    settleAll();
    EXPECT_EQ(top(), card);
    EXPECT_FALSE(payment->payment_success);
  }
  EXPECT_TRUE(bookings().empty());
}

TEST_F(CardPayment, RepliesAreReadFromTheServicesXml) {
  struct Case {
    std::string xml;
    bool parsed;
    const char* resultCode;
    const char* responseCode;
    const char* transId;
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  const Case cases[] = {
      {"\xEF\xBB\xBF" + head +
           "<createTransactionResponse xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>Ok"
           "</resultCode><message><code>I00001</code><text>Successful.</text></message></messages><transactionResponse>"
           "<responseCode>1</responseCode><authCode>X1</authCode><transId>2149186848</transId></transactionResponse>"
           "</createTransactionResponse>",
       true, "Ok", "1", "2149186848"},
      {head + "<createTransactionResponse><messages><resultCode>Error</resultCode><message><code>E00007</code>"
              "<text>User authentication failed.</text></message></messages></createTransactionResponse>",
       true, "Error", nullptr, nullptr},
      {head + "<ErrorResponse><messages><resultCode>Error</resultCode></messages></ErrorResponse>", false, nullptr,
       nullptr, nullptr},
      {"not xml at all", false, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    auto reply = platform::AuthNetResponse::parse(c.xml);
    ASSERT_EQ(reply.has_value(), c.parsed);
    if (!reply) continue;
    EXPECT_EQ(reply->resultCode, c.resultCode);
    ASSERT_EQ(reply->transactionResponse.has_value(), c.responseCode != nullptr);
    if (!c.responseCode) continue;
    EXPECT_EQ(reply->transactionResponse->responseCode, c.responseCode);
    EXPECT_EQ(reply->transactionResponse->transId, c.transId);
  }
}

// What the gateway says of a charge when asked, by its id or among the
// unsettled transactions by its invoice: only a transaction of the fee's
// own invoice and amount, captured with response code 1, is paid.
TEST_F(CardPayment, ALookedUpChargeIsPaidOnlyWhenItsEveryFieldSaysSo) {
  using State = platform::AuthNetChargeState;
  struct Case {
    const char* name;
    platform::AuthNetTransactionDetails details;
    State byId, byInvoice;
  };
  const Case cases[] = {
      {"approved", {"Ok", "601", "capturedPendingSettlement", "1", "BF1", "15.00"}, State::Approved, State::Approved},
      {"settled", {"Ok", "601", "settledSuccessfully", "1", "BF1", "15.0"}, State::Approved, State::Approved},
      {"captured, code 2", {"Ok", "601", "capturedPendingSettlement", "2", "BF1", "15.00"}, State::NotKnown,
       State::Approved},
      {"another amount", {"Ok", "601", "capturedPendingSettlement", "1", "BF1", "1.50"}, State::NotKnown,
       State::NotKnown},
      // Absent from a list says nothing of the charge: a settled one has
      // left the unsettled list, and is in its batch's.
      {"another invoice", {"Ok", "601", "capturedPendingSettlement", "1", "BF2", "15.00"}, State::NotKnown,
       State::NotListed},
      {"another transaction", {"Ok", "602", "capturedPendingSettlement", "1", "BF1", "15.00"}, State::NotKnown,
       State::Approved},
      {"held", {"Ok", "601", "FDSPendingReview", "4", "BF1", "15.00"}, State::Held, State::Held},
      {"declined", {"Ok", "601", "declined", "2", "BF1", "15.00"}, State::Declined, State::Declined},
      {"no such transaction", {"Error", "", "", "", "", ""}, State::NotKnown, State::NotKnown},
      {"status unheard of", {"Ok", "601", "somethingNew", "1", "BF1", "15.00"}, State::NotKnown, State::NotKnown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::chargeState(c.details, "601", "BF1", "15.00"), c.byId);
    platform::AuthNetUnsettledList list{c.details.resultCode, {c.details}, 1};
    EXPECT_EQ(platform::chargeOfInvoice(list, "BF1", "15.00").state, c.byInvoice);
  }
  EXPECT_EQ(platform::chargeState(std::nullopt, "601", "BF1", "15.00"), State::NotKnown);
  EXPECT_EQ(platform::chargeOfInvoice(std::nullopt, "BF1", "15.00").state, State::NotKnown);
  // An approved charge of the invoice outweighs a declined one, whatever their order.
  platform::AuthNetUnsettledList both{"Ok",
                                      {{"Ok", "700", "declined", "", "BF1", "15.00"},
                                       {"Ok", "701", "capturedPendingSettlement", "", "BF1", "15.00"}},
                                      2};
  auto found = platform::chargeOfInvoice(both, "BF1", "15.00");
  EXPECT_EQ(found.state, State::Approved);
  EXPECT_EQ(found.transId, "701");
  // A list the service says is partial cannot show that nothing was taken.
  platform::AuthNetUnsettledList partial{"Ok", {{"Ok", "700", "capturedPendingSettlement", "", "BF9", "15.00"}}, 1500};
  EXPECT_EQ(platform::chargeOfInvoice(partial, "BF1", "15.00").state, State::NotKnown);
  // The gateway's own reply is read field by field.
  auto read = platform::AuthNetUnsettledList::parse(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><getUnsettledTransactionListResponse "
      "xmlns=\"AnetApi/xml/v1/schema/AnetApiSchema.xsd\"><messages><resultCode>Ok</resultCode></messages><transactions>"
      "<transaction><transId>801</transId><transactionStatus>capturedPendingSettlement</transactionStatus>"
      "<invoiceNumber>BF1</invoiceNumber><settleAmount>15.00</settleAmount></transaction></transactions>"
      "<totalNumInResultSet>1</totalNumInResultSet></getUnsettledTransactionListResponse>");
  ASSERT_TRUE(read);
  found = platform::chargeOfInvoice(read, "BF1", "15.00");
  EXPECT_EQ(found.state, State::Approved);
  EXPECT_EQ(found.transId, "801");
}

// A card fee's answer lost, and the gateway's daily batch settled the
// charge before the app asked (the next day): the charge has left the
// unsettled list and is found in its batch, paid, never "not taken"; when
// the batches cannot be read, the fee is not known, its invoice kept, and
// a later CheckOut finds it there. One charge, one booking.
TEST_F(CardPayment, AChargeSettledInItsBatchIsFoundThereAndNeverTakenAsRefused) {
  struct Case {
    const char* name;
    const char* unread;  // the report the gateway does not answer at launch; nullptr: all answered
    const char* told;
  };
  const Case cases[] = {
      {"the batch answers", nullptr, BookingLaunchSettlement::kFeePaidTitle},
      {"the batch list lost", "<getSettledBatchListRequest", BookingLaunchSettlement::kFeeNotKnownTitle},
      {"the batch's transactions lost", "<getTransactionListRequest", BookingLaunchSettlement::kFeeNotKnownTitle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keepBookings();
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    const std::size_t before = anet.charges().size();
    auto card = openCardForm();
    ASSERT_TRUE(card);
    fillCard(*card, kApprovedCard);
    server->setFault(kAnetPath, zvserver::Fault::droppedConnection().afterTheAnswer());
    ASSERT_TRUE(tapCheckOut());
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    platform::AlertView::discardAll();
    server->clearFaults();
    ASSERT_EQ(anet.charges().size(), before + 1);
    anet.agePastCharges(std::chrono::hours(25));
    if (c.unread)
      server->setHandler("/authorize-net", [this, unread = std::string(c.unread)](const zvserver::RecordedRequest& r) {
        if (r.body.find(unread) != std::string::npos)
          return std::optional<zvserver::Reply>(zvserver::Reply{503, "text/plain", "busy"});
        return std::optional<zvserver::Reply>(anet.answer(r));
      });
    // The app ends and starts again.
    closeTab();
    platform::AuthNet::reset();
    server->clearLog();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_FALSE(BookingLaunchSettlement::running());
    EXPECT_EQ(shownAlert()->title, c.told);
    platform::AlertView::discardAll();
    std::vector<std::string> reports;
    for (const auto& r : server->requestsTo(kAnetPath)) {
      auto from = r.body.find('<', r.body.find("?>") + 2);
      reports.push_back(r.body.substr(from + 1, r.body.find_first_of(" >", from) - from - 1));
    }
    if (!c.unread) {
      EXPECT_EQ(reports, (std::vector<std::string>{"getUnsettledTransactionListRequest", "getSettledBatchListRequest",
                                                   "getTransactionListRequest"}));
    }
    auto fees = BookingFees::all();
    ASSERT_EQ(fees.size(), 1u);
    if (c.unread) {
      EXPECT_FALSE(fees[0].paid());
      EXPECT_FALSE(fees[0].invoiceNumber.empty()) << "kept for the next look-up";
      // The buyer comes back to the same time; the gateway answers now.
      anet.install(*server, "/authorize-net");
      card = openCardForm();
      ASSERT_TRUE(card);
      fillCard(*card, kApprovedCard);
      ASSERT_TRUE(tapCheckOut());
      ASSERT_TRUE(runUntil([&] {
        platform::RunLoop::main().advance(platform::Duration(0.5));
        return bookings().size() == 1u;
      }));
    } else {
      EXPECT_EQ(fees[0].tranID, anet.charges().back().transId);
      // The same time chosen again books with that fee: no fee screen, no charge.
      EXPECT_FALSE(openPrePayment("12.5"));
      ASSERT_TRUE(runUntil([&] { return bookings().size() == 1u; }));
    }
    EXPECT_EQ(bookings()[0].formValue("ti"), anet.charges().back().transId);
    EXPECT_EQ(anet.charges().size(), before + 1) << "never a second charge";
    platform::AlertView::discardAll();
    closeTab();
    for (const auto& fee : BookingFees::all()) BookingFees::remove(fee.slot);
  }
}

class CheckoutPages : public CardPayment {
 protected:
  // The day before the appointments' (Dec 30, 2013): an order's day has not passed.
  static constexpr double kDayBefore = 1388318400;
  void SetUp() override {
    zvtest::manualClock()->set(platform::timePointFromSeconds(kDayBefore));
    CardPayment::SetUp();
  }
  // The 9:00 order placed and charged, its answer dropped: open, not known.
  void loseAnOrder() {
    const std::size_t before = payPal->charges().size();
    auto step = openCheckoutPages();
    ASSERT_TRUE(step);
    server->setFault("/checkout/placeorder", zvserver::Fault::droppedConnection().afterTheAnswer());
    ASSERT_TRUE(driver.tap("Place your order now"));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    platform::AlertView::discardAll();
    server->clearFaults();
    ASSERT_EQ(payPal->charges().size(), before + 1);
    ASSERT_EQ(platform::PaymentRecords::all().size(), 1u);
    closeTab();
  }
  void relaunch() {
    platform::AlertView::discardAll();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    settleAll();
    runUntil([] { return !BookingLaunchSettlement::running(); });
    settleAll();
  }
  std::shared_ptr<GCheckoutViewController> openCheckoutPages() {
    writeFixture(kGatewayFixture, kOnlyCheckoutGateway);
    payment = openPrePayment();
    if (!payment) return nullptr;
    EXPECT_TRUE(driver.tapView(payment->payButton));
    if (!runUntil([&] { return top() != payment; })) return nullptr;
    auto step = std::dynamic_pointer_cast<GCheckoutViewController>(top());
    if (step) runUntil([&] { return !step->webView()->isLoading() && !step->webView()->pageTitle().empty(); });
    settleAll();
    return step;
  }
};

TEST_F(CheckoutPages, PlacingTheOrderHandsTheSerialNumberToTheBookingOnce) {
  auto step = openCheckoutPages();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->startURL, server->httpsBaseUrl() + "/checkout/buy/standin-cart-1");
  EXPECT_GOLDEN(std::regex_replace(driver.tree(), std::regex(":[0-9]+/"), ":PORT/"), "checkout-pages");
  ASSERT_TRUE(driver.tap("Place your order now"));
  EXPECT_TRUE(runUntil([&] { return top()->isKindOf("ReservationViewController"); }));
  settleAll();
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "standin-serial-1");
  EXPECT_EQ(booked[0].formValue("cm"), "2");
  EXPECT_EQ(payPal->charges(), std::vector<std::string>{"google-checkout fee standin-serial-1"});
  EXPECT_TRUE(platform::PaymentRecords::all().empty()) << "the booking holds the paid fee";
}

// The checkout page shows the fee the app sent, named in the buyer's
// language: the service shows the buyer what it was given.
TEST_F(CheckoutPages, ThePageShowsTheFeeAsSentInTheBuyersLanguage) {
  writeFixture(kGatewayFixture, kOnlyCheckoutGateway);
  payment = openPrePayment("12.5");
  ASSERT_TRUE(payment);
  ObjectStore::objectStore().setObject((zvserver::defaultFixturesDir() / "strings" / "fr").string(), kMyBundlePath);
  ASSERT_TRUE(driver.tapView(payment->payButton));
  ASSERT_TRUE(runUntil([&] { return top() != payment; }));
  auto step = std::dynamic_pointer_cast<GCheckoutViewController>(top());
  ASSERT_TRUE(step);
  ASSERT_TRUE(runUntil([&] { return !step->webView()->isLoading() && !step->webView()->pageTitle().empty(); }));
  const auto posted = server->requestsTo("/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/1234567890");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].formValue("shopping-cart.items.item-1.item-name").value_or(""), "Prépaiement");
  EXPECT_EQ(step->webView()->pageText(),
            "Review your order\nPrépaiement (" + posted[0].formValue("shopping-cart.items.item-1.item-description").value_or("?") +
                ")\n1 x 12.50 USD\nTotal: 12.50 USD\nPlace your order now\nCancel and return to the merchant");
}

// The order placed and charged, and its answer dropped: not known, the page
// can be left, and the fee is not paid again, whichever way, until the
// buyer, who has the service's e-mail, says the order was placed.
TEST_F(CheckoutPages, AnOrderWhoseAnswerDropsIsNotKnownAndTheFeeIsNotPaidAgain) {
  auto step = openCheckoutPages();
  ASSERT_TRUE(step);
  server->setFault("/checkout/placeorder", zvserver::Fault::droppedConnection().afterTheAnswer());
  ASSERT_TRUE(driver.tap("Place your order now"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), std::string(GCheckoutViewController::kNotKnownTitle) + "|" +
                             GCheckoutViewController::kNotKnownMessage + "|OK");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  server->clearFaults();
  ASSERT_EQ(payPal->charges().size(), 1u);
  auto records = platform::PaymentRecords::all();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].way, "google_checkout");
  EXPECT_EQ(records[0].state, platform::PaymentState::NotKnown);
  EXPECT_EQ(records[0].amount, "15.00");
  EXPECT_EQ(records[0].subject, payment->feeSubject());
  EXPECT_TRUE(bookings().empty());
  ASSERT_TRUE(driver.goBack()) << "the page can be left";
  settleAll();
  ASSERT_EQ(top(), payment);

  // The next launch names the order, and another time's fee is not charged while it is open.
  closeTab();
  LaunchTasks::reset();
  LaunchTasks::tabsShown();
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  settleAll();
  EXPECT_EQ(shownAlert()->title, BookingLaunchSettlement::kOrderNotKnownTitle);
  EXPECT_NE(shownAlert()->message.find("Colour refresh"), std::string::npos) << shownAlert()->message;
  EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
  platform::AlertView::discardAll();
  auto other = openPrePayment("15.00", "600", "630");
  ASSERT_TRUE(other);
  server->clearLog();
  ASSERT_TRUE(driver.tapView(other->payButton));
  settleAll();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, GCheckoutViewController::kNotKnownTitle);
  EXPECT_NE(shownAlert()->message.find("Colour refresh"), std::string::npos) << shownAlert()->message;
  EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message;
  EXPECT_EQ(top(), other);
  EXPECT_TRUE(server->requestsTo("/checkout/api").empty());
  platform::AlertView::discardAll();
  closeTab();
  payment = openPrePayment();
  ASSERT_TRUE(payment);

  // The pay button again, here and from a fee screen opened anew with
  // another way to pay: the same answer, nothing sent.
  for (const char* gateways : {kOnlyCheckoutGateway, kOnlyCardGateway}) {
    SCOPED_TRACE(gateways);
    if (gateways == kOnlyCardGateway) {
      writeFixture(kGatewayFixture, gateways);
      payment = openPrePayment();
      ASSERT_TRUE(payment);
    }
    server->clearLog();
    ASSERT_TRUE(driver.tapView(payment->payButton));
    settleAll();
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(platform::AlertView::visibleAlerts()[0]->title, GCheckoutViewController::kNotKnownTitle);
    EXPECT_EQ(top(), payment);
    EXPECT_TRUE(server->requestsTo("/checkout/api").empty());
    if (gateways != kOnlyCardGateway) {
      platform::AlertView::discardAll();
      continue;
    }
    ASSERT_TRUE(driver.pressAlertButton(PaymentIntegrateViewController::kOrderPlacedButton));
  }
  settleAll();
  EXPECT_EQ(payPal->charges().size(), 1u);
  EXPECT_TRUE(anet.charges().empty());
  auto booked = bookings();
  ASSERT_EQ(booked.size(), 1u);
  EXPECT_EQ(booked[0].formValue("ti"), "standin-serial-1");
  EXPECT_EQ(booked[0].formValue("cm"), "2");
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
}

// An order not known is ended by the buyer, who has (or has not) the
// checkout service's e-mail: at launch, from the fee screen of its own
// time, or from that of another time of the tab. Placed, its fee books its
// time (or, of the same amount, the time being paid) without a charge; not
// placed, it closes and the payment asked for goes on.
TEST_F(CheckoutPages, AnOrderNotKnownIsEndedByTheBuyersWordWhereverItIsMet) {
  struct Case {
    const char* name;
    const char* where;  // "launch", "same time", "another time"
    const char* button;
  };
  const Case cases[] = {
      {"placed, at launch", "launch", PaymentIntegrateViewController::kOrderPlacedButton},
      {"not placed, at launch", "launch", PaymentIntegrateViewController::kOrderNotPlacedButton},
      {"not placed, its own time", "same time", PaymentIntegrateViewController::kOrderNotPlacedButton},
      {"placed, another time", "another time", PaymentIntegrateViewController::kOrderPlacedButton},
      {"not placed, another time", "another time", PaymentIntegrateViewController::kOrderNotPlacedButton},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keepBookings();
    {
      std::lock_guard<std::mutex> lock(bookedMutex);
      booked = Value::array();
    }
    server->clearLog();
    loseAnOrder();
    const std::size_t charged = payPal->charges().size();
    const std::string serial = platform::PaymentRecords::all().at(0).ref("serial_number");
    const bool placed = c.button == PaymentIntegrateViewController::kOrderPlacedButton;
    const bool otherTime = std::string(c.where) == "another time";
    if (std::string(c.where) == "launch") {
      relaunch();
      ASSERT_TRUE(shownAlert());
      EXPECT_EQ(shownAlert()->title, BookingLaunchSettlement::kOrderNotKnownTitle);
      EXPECT_NE(shownAlert()->message.find("Colour refresh on Dec 30, 2013, 9:00 AM"), std::string::npos)
          << shownAlert()->message;
      ASSERT_TRUE(driver.pressAlertButton(c.button));
      settleAll();
      EXPECT_TRUE(platform::PaymentRecords::all().empty());
      relaunch();
      EXPECT_FALSE(shownAlert()) << "nothing left to tell";
      // The same time again: booked with the order, or paid anew.
      payment = openPrePayment();
      EXPECT_EQ(payment == nullptr, placed);
      if (payment) {
        ASSERT_TRUE(driver.tapView(payment->payButton));
        EXPECT_TRUE(runUntil([&] { return top() != payment; })) << "paid anew";
      }
    } else {
      payment = otherTime ? openPrePayment("15.00", "600", "630") : openPrePayment();
      ASSERT_TRUE(payment);
      server->clearLog();
      ASSERT_TRUE(driver.tapView(payment->payButton));
      settleAll();
      ASSERT_TRUE(shownAlert());
      EXPECT_EQ(shownAlert()->title, GCheckoutViewController::kNotKnownTitle);
      if (otherTime) { EXPECT_NE(shownAlert()->message.find("9:00"), std::string::npos) << shownAlert()->message; }
      EXPECT_TRUE(server->requestsTo("/checkout/api").empty()) << "nothing sent before the answer";
      ASSERT_TRUE(driver.pressAlertButton(c.button));
      settleAll();
      EXPECT_TRUE(platform::PaymentRecords::all().empty());
      if (placed) {
        // The 9:00 fee, the same amount, pays 10:00.
        ASSERT_TRUE(shownAlert());
        EXPECT_EQ(shownAlert()->title, PaymentIntegrateViewController::kOtherFeeUsedTitle);
        platform::AlertView::discardAll();
      } else {
        EXPECT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<GCheckoutViewController>(top()) != nullptr; }))
            << "the payment asked for goes on";
      }
    }
    settleAll();
    auto posted = bookings();
    if (placed) {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].formValue("ti"), serial);
      EXPECT_EQ(posted[0].formValue("cm"), "2");
      EXPECT_EQ(posted[0].formValue("tf"), otherTime ? "600" : "540");
    } else {
      EXPECT_TRUE(posted.empty());
    }
    EXPECT_EQ(payPal->charges().size(), charged) << "nothing charged on the buyer's word";
    platform::AlertView::discardAll();
    closeTab();
    for (const auto& fee : BookingFees::all()) BookingFees::remove(fee.slot);
    for (const auto& record : platform::PaymentRecords::all()) platform::PaymentRecords::close(record.id);
  }
}

// Its day gone by, an order not known can book nothing: the launch ends it
// and says so, and no fee screen of the tab waits on it any more.
TEST_F(CheckoutPages, AnOrderNotKnownWhoseDayHasPassedEndsWithoutBooking) {
  keepBookings();
  loseAnOrder();
  zvtest::manualClock()->moveOnTo(platform::timePointFromSeconds(kDayBefore + 3 * 86400));
  relaunch();
  ASSERT_TRUE(shownAlert());
  EXPECT_EQ(shownAlert()->title, BookingLaunchSettlement::kOrderEndedTitle);
  EXPECT_NE(shownAlert()->message.find("Colour refresh on Dec 30, 2013, 9:00 AM"), std::string::npos)
      << shownAlert()->message;
  platform::AlertView::discardAll();
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
  EXPECT_TRUE(BookingFees::all().empty()) << "never taken as paid";
  EXPECT_TRUE(bookings().empty());
  relaunch();
  EXPECT_FALSE(shownAlert()) << "said once";
}

TEST_F(CheckoutPages, CancellingLeavesThePaymentToTryAgain) {
  auto step = openCheckoutPages();
  ASSERT_TRUE(step);
  ASSERT_TRUE(driver.tap("Cancel and return to the merchant"));
  settleAll();
  EXPECT_EQ(alertText(), "Order canceled|You canceled your order. Touch \"Pay with GoogleCheckOut\" to try again.|OK");
  EXPECT_EQ(top(), payment);
  EXPECT_FALSE(payment->payment_success);
  EXPECT_TRUE(bookings().empty());
}

// With a French strings bundle the payment screens' failures read in French.
TEST_F(CheckoutPages, ThePaymentScreensTextsComeFromTheStringsBundle) {
  // The way to the payment screens is tapped in English, as the bundle has the salon's texts too.
  auto french = [] {
    ObjectStore::objectStore().setObject((zvserver::defaultFixturesDir() / "strings" / "fr").string(), kMyBundlePath);
  };
  auto english = [] {
    ObjectStore::objectStore().setObject((zvserver::defaultFixturesDir() / "strings" / "en").string(), kMyBundlePath);
  };
  auto card = openCardForm();
  ASSERT_TRUE(card);
  french();
  typeInto(card->cardNumber, "4007");
  ASSERT_TRUE(tapCheckOut());
  EXPECT_EQ(alertText(), "Échec|Corrigez ce champ : Numéro de carte|OK");
  platform::AlertView::discardAll();
  fillCard(*card, zvserver::AuthorizeNetImitation::kDeclinedCard);
  ASSERT_TRUE(tapCheckOut());
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Échec|La transaction d'achat a échoué\nLa carte a été refusée.|OK");
  platform::AlertView::discardAll();

  // Google Checkout refuses the cart.
  writeFixture(kGatewayFixture, kOnlyCheckoutGateway);
  server->setHandler("/checkout/api", [](const zvserver::RecordedRequest&) {
    return zvserver::Reply{200, "application/x-www-form-urlencoded", "_type=error&error-message=Refused"};
  });
  english();
  payment = openPrePayment();
  ASSERT_TRUE(payment);
  french();
  ASSERT_TRUE(driver.tapView(payment->payButton));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(alertText(), "Échec du paiement|Refused|OK");
  platform::AlertView::discardAll();

  // Its page cannot be reached.
  server->clearHandlers();
  server->setFault("/checkout/buy/standin-cart-1", zvserver::Fault::droppedConnection());
  ASSERT_TRUE(driver.tapView(payment->payButton));
  ASSERT_TRUE(runUntil([&] { return top() != payment; }));
  auto step = std::dynamic_pointer_cast<GCheckoutViewController>(top());
  ASSERT_TRUE(step);
  EXPECT_TRUE(runUntil([&] { return !step->webView()->isLoading(); }));
  EXPECT_EQ(step->title(), "Échec de la connexion");
}

TEST_F(CheckoutPages, TheWatcherKnowsTheCancelAndTheConfirmationAddresses) {
  using Watched = GCheckoutViewController::Watched;
  const std::string confirm = "https://pay.example:8443/checkout/confirmation";
  const std::string cancel = "http://CancelURL";
  struct Case {
    const char* url;
    Watched watched;
  };
  const Case cases[] = {
      {"", Watched::Load},
      {"https://pay.example:8443/checkout/buy/1", Watched::Load},
      {"https://pay.example:8443/checkout/confirmation?serial-number=1", Watched::Confirmed},
      {"HTTPS://PAY.EXAMPLE:8443/checkout/confirmation", Watched::Confirmed},
      {"http://pay.example:8443/checkout/confirmation", Watched::Load},
      {"https://evil.example/checkout/confirmation", Watched::Load},
      {"https://evil.example/?next=https://pay.example:8443/checkout/confirmation", Watched::Load},
      {"https://pay.example:8443/other?u=/checkout/confirmation", Watched::Load},
      {"https://pay.example:8443/checkout/confirmations", Watched::Load},
      {"http://cancelurl/", Watched::Cancel},
      {"http://CancelURL:80/", Watched::Cancel},
      {"https://pay.example:8443/checkout/confirmation?back=http://CancelURL", Watched::Cancel},
      {"https://pay.example:8443/checkout/buy?x=1:80", Watched::Load},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(GCheckoutViewController::watch(c.url, cancel, confirm), c.watched);
  }
  EXPECT_EQ(GCheckoutViewController::watch("https://pay.example/checkout/confirmation", cancel,
                                           "https://pay.example:443/checkout/confirmation"),
            Watched::Confirmed);
}

}  // namespace
}  // namespace zv
