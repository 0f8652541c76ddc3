/*
 * Tests the parts of the payment library that need no answer from the service: reading amounts,
 * refusing a checkout, and delivering device tokens. The fixture initialises the process-wide
 * library for every library test, and a listener records callbacks as text, so a test can compare
 * both their content and their order after running the main loop.
 */
#include "platform/services/payment/PayPal.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

class PaymentListener : public PayPalPaymentDelegate, public PayPalDeviceTokenDelegate {
 public:
  void paymentSuccessWithKey(const std::string& payKey) override { events.push_back("success " + payKey); }
  void paymentFailed() override { events.push_back("failed"); }
  void paymentCanceled() override { events.push_back("canceled"); }
  void paymentNotKnownWithKey(const std::string& payKey) override { events.push_back("not known " + payKey); }
  void paymentLibraryExit() override { events.push_back("exit"); }
  void receivedDeviceReferenceToken(const std::string& token) override { events.push_back("token " + token); }
  void couldNotFetchDeviceReferenceToken() override { events.push_back("no token"); }
  std::vector<std::string> events;
};

// The subtotal is also the total of the single invoice item, so the two agree: by default 8.00,
// which with 0.80 tax and no shipping makes 8.80.
PayPalPayment cartPayment(const std::string& subTotal = "8.00") {
  PayPalPayment payment;
  payment.recipient = "seller@shop.example";
  payment.paymentCurrency = "USD";
  payment.description = "Total Items";
  payment.subTotal = subTotal;
  payment.totalTax = "0.80";
  payment.totalShipping = "0.00";
  payment.invoiceItems = {{subTotal, "Total Items"}};
  return payment;
}

class PayPalLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    window->makeKeyAndVisible();
    PayPal::initializeWithAppID("APP-1", PayPalEnvironment::Sandbox);
  }
  void TearDown() override {
    PayPal::reset();
    // reset() keeps the endpoints, so a test that empties them would otherwise leave later tests
    // without a service.
    PayPal::setEndpoints(PayPalEnvironment::Sandbox, {"https://svcs.sandbox.paypal.com/AdaptivePayments",
                                                      "https://www.sandbox.paypal.com"});
  }
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  // The library takes its delegates as weak pointers; the fixture's shared pointer keeps the
  // listener alive until the loop has run.
  std::shared_ptr<PaymentListener> listener = std::make_shared<PaymentListener>();
};

TEST(PayPalAmounts, OnlyAmountsOfMoneyAreCents) {
  EXPECT_EQ(payPalCents("8.80"), 880);
  // Extra decimal places pass when they are zeros, whereas "1.005" below is refused.
  EXPECT_EQ(payPalCents("25.000000"), 2500);  // the booking fee printed with six places
  EXPECT_EQ(payPalCents("3"), 300);
  EXPECT_EQ(payPalCents("0.5"), 50);
  // The last text has twenty digits, more than a long long can hold.
  for (const char* bad : {"", "-1.00", "1.005", "1,00", "1.", ".5", "12abc", "99999999999999999999"})
    EXPECT_FALSE(payPalCents(bad)) << bad;
}

TEST_F(PayPalLibrary, WithoutAServiceThereIsNoButtonAndNoCheckout) {
  PayPal::setEndpoints(PayPalEnvironment::Sandbox, {"", ""});
  auto& library = PayPal::getPayPalInst();
  EXPECT_FALSE(library.hasService());
  EXPECT_FALSE(library.getPayButton([] {}));
  EXPECT_FALSE(library.checkoutWithPayment(cartPayment(), listener));
  // Runs anything still queued, so that a late callback would show up in events.
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(listener->events.empty());
  EXPECT_FALSE(Driver(window).findClass("PayPalSheet"));
}

TEST_F(PayPalLibrary, AnAmountThatIsNotMoneyStartsNothing) {
  auto& library = PayPal::getPayPalInst();
  EXPECT_TRUE(library.getPayButton([] {}));
  // The button above proves there is a service, so the refusal comes from the amount.
  EXPECT_FALSE(library.checkoutWithPayment(cartPayment("1e9"), listener));
  EXPECT_FALSE(Driver(window).findClass("PayPalSheet"));
}

TEST_F(PayPalLibrary, ADeviceTokenComesOnTheLoopOrItsFailureDoes) {
  auto& library = PayPal::getPayPalInst();
  library.fetchDeviceReferenceTokenWithAppID("APP-1", PayPalEnvironment::Live, listener);
  // Switched off before the loop delivers the first token, which is still expected: availability
  // counts when the request is made.
  PayPal::setDeviceTokensAvailable(false);
  library.fetchDeviceReferenceTokenWithAppID("APP-1", PayPalEnvironment::Live, listener);
  EXPECT_TRUE(listener->events.empty());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"token DRT-APP-1", "no token"}));
}

}  // namespace
}  // namespace platform
