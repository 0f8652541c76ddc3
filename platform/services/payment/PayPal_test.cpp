#include "platform/services/payment/PayPal.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace platform {
namespace {

// What a paying screen hears from the library, in order.
class PaymentListener : public PayPalPaymentDelegate, public PayPalDeviceTokenDelegate {
 public:
  void paymentSuccessWithKey(const std::string& payKey) override { events.push_back("success " + payKey); }
  void paymentFailed() override { events.push_back("failed"); }
  void paymentCanceled() override { events.push_back("canceled"); }
  void paymentLibraryExit() override { events.push_back("exit"); }
  PayPalAmounts adjustAmountsForAddress(const PayPalAddress& address, const PayPalAmounts& given) override {
    events.push_back("address " + address.city);
    return given;
  }
  void receivedDeviceReferenceToken(const std::string& token) override { events.push_back("token " + token); }
  void couldNotFetchDeviceReferenceToken() override { events.push_back("no token"); }
  std::vector<std::string> events;
};

PayPalPayment cartPayment() {
  PayPalPayment payment;
  payment.recipient = "seller@shop.example";
  payment.paymentCurrency = "USD";
  payment.description = "Total Items";
  payment.subTotal = "8.00";
  payment.totalTax = "0.80";
  payment.totalShipping = "0.00";
  payment.invoiceItems = {{"8.00", "Total Items"}};
  return payment;
}

class PayPalLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    window->makeKeyAndVisible();
    PayPal::initializeWithAppID("APP-1", PayPalEnvironment::Sandbox);
  }
  std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<PaymentListener> listener = std::make_shared<PaymentListener>();
};

TEST_F(PayPalLibrary, ThePersonsChoiceOnTheSheetIsReportedThenTheExit) {
  struct Case {
    const char* button;
    PayPalPaymentStatus status;
    const char* event;
  };
  const Case cases[] = {
      {PayPal::kPayTitle, PayPalPaymentStatus::Succeeded, "success AP-STANDIN-1"},
      {PayPal::kDeclineTitle, PayPalPaymentStatus::Failed, "failed"},
      {PayPal::kCancelTitle, PayPalPaymentStatus::Canceled, "canceled"},
  };
  auto& library = PayPal::getPayPalInst();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    listener->events.clear();
    ASSERT_TRUE(library.checkoutWithPayment(cartPayment(), listener));
    EXPECT_EQ(library.lastResult(), PayPalPaymentStatus::None);  // none before each checkout's outcome
    Driver driver(window);
    ASSERT_TRUE(driver.findClass("PayPalSheet"));
    EXPECT_TRUE(driver.findText("USD 8.00 + tax 0.80"));
    ASSERT_TRUE(driver.tap(c.button));
    EXPECT_EQ(library.lastResult(), c.status);
    EXPECT_FALSE(driver.findClass("PayPalSheet"));
    EXPECT_EQ(listener->events, (std::vector<std::string>{c.event}));  // the exit is a step of its own
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(listener->events, (std::vector<std::string>{c.event, "exit"}));
  }
}

TEST_F(PayPalLibrary, ShippingAsksForTheAmountsAndOnlyOneSheetShowsAtATime) {
  auto& library = PayPal::getPayPalInst();
  library.shippingEnabled = true;
  library.dynamicAmountUpdateEnabled = true;
  PayPal::setBuyerAddress({"Ann Lee", "2 Mill Lane", "", "Porthaven", "", "TR1", "GB"});
  ASSERT_TRUE(library.checkoutWithPayment(cartPayment(), listener));
  EXPECT_EQ(listener->events, (std::vector<std::string>{"address Porthaven"}));
  EXPECT_FALSE(library.checkoutWithPayment(cartPayment(), listener));
  auto tapped = Driver(window).tap(PayPal::kCancelTitle);
  ASSERT_TRUE(tapped) << tapped.message << "\n" << Driver(window).tree();

  RunLoop::main().runUntilIdle();  // the cancelled checkout's exit

  // Not initialised: no sheet, nothing reported.
  PayPal::reset();
  listener->events.clear();
  EXPECT_FALSE(PayPal::getPayPalInst().checkoutWithPayment(cartPayment(), listener));
  RunLoop::main().runUntilIdle();
  EXPECT_TRUE(listener->events.empty());
}

TEST_F(PayPalLibrary, ADeviceTokenComesOnTheLoopOrItsFailureDoes) {
  auto& library = PayPal::getPayPalInst();
  library.fetchDeviceReferenceTokenWithAppID("APP-1", PayPalEnvironment::Live, listener);
  PayPal::setDeviceTokensAvailable(false);
  library.fetchDeviceReferenceTokenWithAppID("APP-1", PayPalEnvironment::Live, listener);
  EXPECT_TRUE(listener->events.empty());
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(listener->events, (std::vector<std::string>{"token DRT-APP-1", "no token"}));

  // A delegate that went away hears nothing, and a pay button acts on a tap.
  int taps = 0;
  auto button = library.getPayButton([&] { ++taps; });
  button->setFrame(Rect(10, 100, 194, 37));
  window->addSubview(button);
  ASSERT_TRUE(Driver(window).tap("Pay with PayPal"));
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace platform
