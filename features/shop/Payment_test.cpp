#include "features/shop/ReviewOrderViewController.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "features/shop/CartCell.h"
#include "features/shop/CartStore.h"
#include "features/shop/ShopMoney.h"
#include "features/shop/CheckOutWebViewController.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "features/shop/NotKnownPayments.h"
#include "features/shop/ProductDescriptionVC.h"
#include "features/shop/ShopLaunchSettlement.h"
#include "features/shop/ShopState.h"
#include "features/shop/TransactionVC.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/LaunchTasks.h"
#include "framework/store/ObjectStore.h"
#include "features/shop/testing/ShopTabs.h"
#include "platform/services/payment/CheckoutAddress.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/payment/PayPalOrderAlert.h"
#include "platform/services/payment/PaymentRecords.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "server/ContentServer.h"
#include "server/PaymentImitations.h"
#include "testing/Golden.h"

namespace zv {
namespace {

const char* const kPaymentGateways =
    R"([{"pgateway_name":"PayPal","pgateway_applicationID":"APP-1","pgateway_username":"seller_api1.example",)"
    R"("pgateway_password":"pw&<1>","pgateway_signature":"sig-1","currency":"USD","currency_sign":"$"},)"
    R"({"pgateway_name":"Google Checkout","merchant_id":"4242","currency":"USD","currency_sign":"$"}])";

std::string paymentStoreReply(const std::string& gateways) {
  return R"({"status":{"id":200},"response":{"Stores":[{"store_name":""}],"PaymentGateways":)" + gateways +
         R"(,"tax":"10"}})";
}

// The text of the first element of that local name (any prefix) at or after
// from in an envelope as sent.
std::string envelopeValue(const std::string& xml, const std::string& name, std::size_t from = 0) {
  static const std::regex element("<(?:[A-Za-z0-9_-]+:)?([A-Za-z0-9_-]+)(?:\\s[^>]*)?>([^<]*)(?=<)");
  for (auto it = std::sregex_iterator(xml.begin() + static_cast<long>(from), xml.end(), element);
       it != std::sregex_iterator(); ++it)
    if ((*it)[1] == name) return (*it)[2];
  return "(absent)";
}

// A tree or page with the stand-in's ports (they change per run) and the
// resource folder (it depends on the clone) written as placeholders.
std::string withStandInPorts(std::string text) {
  static const std::regex port("127\\.0\\.0\\.1:[0-9]+");
  static const std::regex resources("file://[^ \\]]*/resources/");
  return std::regex_replace(std::regex_replace(text, port, "127.0.0.1:PORT"), resources, "file://RESOURCES/");
}

class ShopPaymentTokenListener : public platform::ExpressCheckoutDelegate {
 public:
  void expressCheckoutFailed(const platform::Error& error) override { failure = error.message; }
  void setExpressCheckoutFinished(const std::optional<std::string>& answer) override { token = answer.value_or(""); }
  std::optional<std::string> token;
  std::string failure;
};

class ShopPayment : public zvtest::ShopTabs {
 protected:
  void SetUp() override {
    ShopTabs::SetUp();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
    platform::ExpressCheckout::setEndpoints(platform::PayPalEnvironment::Live,
                                            {imitations->apiEndpoint(), imitations->webBase()});
    platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live, {imitations->paymentsBase(), imitations->webBase()});
    GoogleCheckoutViewController::setCheckoutHost(imitations->checkoutHost());
    GoogleCheckoutViewController::setMerchantCartPage(server->baseUrl() + "/cart");
    writeFixture("cart_get_category@tab_id=7.json", std::string(R"({"status":{"id":200},"response":{"Catagories":[]}})"));
  }
  void TearDown() override {
    platform::AlertView::discardAll();
    platform::PayPal::reset();
    platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live,
                                   {"https://svcs.paypal.com/AdaptivePayments", "https://www.paypal.com"});
    GoogleCheckoutViewController::setCheckoutHost(GoogleCheckoutViewController::kDefaultHost);
    GoogleCheckoutViewController::setMerchantCartPage("");
    ShopTabs::TearDown();
  }

  // Two rows: 2 x "2.50" and 3 x "1".
  static void fillReferenceCart() {
    Product rope;
    rope.Id = "1";
    rope.Name = "Rope \"Manila\" & Co";
    rope.Price = "2.50";
    Product twine;
    twine.Id = "2";
    twine.Name = "Twine";
    twine.Price = "1";
    ASSERT_TRUE(CartStore::insertProductDetail(rope));
    ASSERT_TRUE(CartStore::insertProductDetail(rope));
    ASSERT_TRUE(CartStore::insertProductDetail(twine));
    ASSERT_TRUE(CartStore::updateProduct("2", "3"));
  }
  static std::size_t cartRows() {
    auto cart = CartStore::getProducts();
    return cart ? cart->products.size() : 0;
  }

  // The shop tab shown, then its cart button tapped.
  std::shared_ptr<ReviewOrderViewController> openReview(const std::string& gateways = kPaymentGateways) {
    writeFixture("cart_get_stores@tab_id=7.json", paymentStoreReply(gateways));
    if (!openShop(7)) return nullptr;
    auto badge = driver.findClass("CustomBadge");
    EXPECT_TRUE(badge);
    if (!badge) return nullptr;
    EXPECT_TRUE(driver.tapView(badge->superview()));
    platform::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    return topAs<ReviewOrderViewController>();
  }
  template <class T>
  std::shared_ptr<T> waitForTop() {
    std::shared_ptr<T> found;
    EXPECT_TRUE(runUntil([&] { return (found = std::dynamic_pointer_cast<T>(top())) != nullptr; }));
    return found;
  }
  // A web view's page has arrived and shows.
  bool pageShown(const platform::WebView& web) {
    bool ok = runUntil([&] { return !web.isLoading() && !web.pageText().empty(); });
    platform::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    return ok;
  }
  // PayPal Express tapped on the open review: its checkout page, once shown.
  std::shared_ptr<CheckOutWebViewController> expressCheckoutPage() {
    if (!driver.tap("PayPal Express")) return nullptr;
    auto step = waitForTop<CheckOutWebViewController>();
    return step && pageShown(*step->webview) ? step : nullptr;
  }
  // The library's sheet shows the service's page, and the buyer taps choice there.
  bool chooseOnLibraryPage(const std::string& choice) {
    if (!runUntil([] { return platform::PayPal::getPayPalInst().sheet() != nullptr; })) return false;
    std::shared_ptr<platform::WebView> page;
    for (const auto& view : platform::PayPal::getPayPalInst().sheet()->subviews())
      if (auto web = std::dynamic_pointer_cast<platform::WebView>(view)) page = web;
    return page && pageShown(*page) && driver.tap(choice);
  }
  // Pay with PayPal approved on the service's page, its answer not known, and the
  // sheet closed: the review's alert shows.
  bool closeTheSheetOnAPaymentNotKnown() {
    if (!driver.tap("Pay with PayPal") || !chooseOnLibraryPage("Pay")) return false;
    if (!runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; })) return false;
    return driver.tap(platform::PayPal::kCloseTitle) &&
           runUntil([] { return !platform::AlertView::visibleAlerts().empty(); });
  }
  // The alert showing, or a blank one when none shows: a check that fails
  // then reads a blank title instead of reading past an empty list and
  // ending the whole run.
  static std::shared_ptr<platform::AlertView> onlyAlert() {
    auto alerts = platform::AlertView::visibleAlerts();
    if (!alerts.empty()) return alerts.front();
    return std::make_shared<platform::AlertView>("(no alert)", "", nullptr, "");
  }
  std::string lastApiBody() const {
    auto requests = server->requestsTo("/paypal-api/2.0/");
    return requests.empty() ? "" : requests.back().body;
  }

  // The app ends where it stands: no Close, no goodbye, only what is on
  // disk stays; then it is launched again on the same data.
  void endTheAppAndLaunchAgain() {
    platform::AlertView::discardAll();
    platform::PayPal::reset();
    platform::ExpressCheckout::reset();
    closeTab();
    platform::UserDefaults::resetStandard();
    platform::ExpressCheckout::setEndpoints(platform::PayPalEnvironment::Live,
                                            {imitations->apiEndpoint(), imitations->webBase()});
    platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live, {imitations->paymentsBase(), imitations->webBase()});
  }

  std::shared_ptr<ReviewOrderViewController> orderWhoseAnswerDrops();
  // The next case is another buyer's app: nothing on screen or on record,
  // and services that know nothing of the last one.
  void anotherBuyer() {
    platform::AlertView::discardAll();
    platform::PayPal::reset();
    closeTab();
    for (const auto& record : platform::PaymentRecords::all()) platform::PaymentRecords::close(record.id);
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
  std::unique_ptr<zvserver::PaymentImitations> imitations;
};

TEST_F(ShopPayment, TheLibraryPaysAtTheServiceAndOnlyItsCompletionEmptiesTheCart) {
  using Reply = zvserver::PaymentImitations::LibraryReply;
  struct Case {
    const char* name;
    Reply reply;
    const char* choice;  // on the service's page
    const char* alert;   // nullptr: the transaction completed screen
    std::size_t charges;
  };
  const Case cases[] = {{"Refused", Reply::Refused, nullptr, "Order failed", 0},
                        {"Canceled", Reply::Complete, "Cancel and return to the merchant", "Order canceled", 0},
                        {"Failed", Reply::Failed, "Pay", "Order failed", 0},
                        {"Paid", Reply::Complete, "Pay", nullptr, 1}};
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_EQ(platform::PayPal::getPayPalInst().appId(), "APP-1");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    imitations->libraryReply = c.reply;
    server->clearLog();
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    EXPECT_TRUE(runUntil([&] { return !server->requestsTo("/paypal-payments/Pay").empty(); }));
    const auto pay = server->requestsTo("/paypal-payments/Pay").at(0);
    EXPECT_EQ(pay.header("X-PAYPAL-APPLICATION-ID"), "APP-1");
    auto body = platform::parseJson(pay.body);
    ASSERT_TRUE(body);
    EXPECT_EQ((*body)["receiverList"]["receiver"][0]["email"], "seller_api1.example");
    EXPECT_EQ((*body)["receiverList"]["receiver"][0]["amount"], "8.80");
    EXPECT_EQ((*body)["currencyCode"], "USD");
    EXPECT_EQ((*body)["invoiceData"]["totalTax"], "0.80");
    if (c.choice) {
      ASSERT_TRUE(chooseOnLibraryPage(c.choice));
    }
    EXPECT_TRUE(runUntil([&] { return !platform::PayPal::getPayPalInst().sheet(); }));
    platform::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_EQ(imitations->charges().size(), c.charges);
    if (c.alert) {
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, c.alert);
      ASSERT_TRUE(driver.pressAlertButton("OK"));
      EXPECT_EQ(top(), review);
      EXPECT_EQ(cartRows(), 2u);
    } else {
      auto done = topAs<TransactionVC>();
      ASSERT_TRUE(done);
      EXPECT_EQ(done->title(), "Transcation Completed");
      EXPECT_EQ(cartRows(), 0u);
      EXPECT_EQ(server->requestsTo("/paypal-payments/PaymentDetails").size(), 1u) << "paid is what the service says";
      EXPECT_GOLDEN(driver.tree(), "shop-paid-by-library");
    }
  }
}

TEST_F(ShopPayment, ALibraryPaymentWhoseAnswerIsLostIsNotKnownUntilCheckedAndChargedOnce) {
  fillReferenceCart();
  imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(chooseOnLibraryPage("Pay"));
  EXPECT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  EXPECT_EQ(imitations->charges().size(), 1u);
  // The notice is read whole on a phone, not cut after "do not pay again".
  for (const auto& view : platform::PayPal::getPayPalInst().sheet()->subviews())
    if (auto label = std::dynamic_pointer_cast<platform::Label>(view); label && label->text == platform::PayPal::kNotKnownText) {
      const auto needed = platform::measureText(label->text, label->font, label->bounds().width(),
                                                platform::LineBreakMode::WordWrap, 0);
      EXPECT_LE(needed.height, label->bounds().height());
      EXPECT_NE(label->numberOfLines, 1);
    }
  // The sheet's own buttons: the review behind it has a Cancel of its own.
  for (const auto& view : platform::PayPal::getPayPalInst().sheet()->subviews())
    if (auto button = std::dynamic_pointer_cast<platform::Button>(view)) {
      EXPECT_FALSE(button->titleForState(platform::ControlStateNormal) == platform::PayPal::kCancelTitle &&
                   driver.isVisible(*button))
          << "no cancelling a payment that may be made";
    }
  EXPECT_EQ(cartRows(), 2u);
  ASSERT_TRUE(driver.tap(platform::PayPal::kCheckTitle));
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
}

// The request completes while an e-cheque's transaction is still pending:
// only completed transactions complete the payment, on every Check.
TEST_F(ShopPayment, APendingEchequeStaysNotKnownUntilItsTransactionCompletes) {
  fillReferenceCart();
  imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::EcheckPending;
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(chooseOnLibraryPage("Pay"));
  ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  ASSERT_TRUE(driver.tap(platform::PayPal::kCheckTitle));
  // Still pending at the service: not known again once the answer has come.
  EXPECT_TRUE(runUntil([&]() -> bool {
    return server->requestsTo("/paypal-payments/PaymentDetails").size() == 2u &&
           driver.findText(platform::PayPal::kNotKnownText) != nullptr;
  }));
  EXPECT_FALSE(topAs<TransactionVC>());
  EXPECT_EQ(cartRows(), 2u);
  imitations->clearEcheques();
  ASSERT_TRUE(driver.tap(platform::PayPal::kCheckTitle));
  auto done = waitForTop<TransactionVC>();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->title(), "Transcation Completed");
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
}

// Completed is what the service says of this payment's key: an answer about
// another key says nothing of it, however completed.
TEST_F(ShopPayment, ALibraryAnswerAboutAnotherPayKeyIsNotThisPayment) {
  fillReferenceCart();
  ASSERT_TRUE(openReview());
  server->setHandler("/paypal-payments/PaymentDetails", [](const zvserver::RecordedRequest&) {
    return std::optional<zvserver::Reply>(zvserver::Reply{
        200, "application/json",
        R"({"responseEnvelope":{"ack":"Success"},"payKey":"AP-SOMEONE-ELSE","status":"COMPLETED",)"
        R"("paymentInfoList":{"paymentInfo":[{"transactionId":"X1","transactionStatus":"COMPLETED"}]}})"});
  });
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(chooseOnLibraryPage("Pay"));
  EXPECT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  EXPECT_FALSE(topAs<TransactionVC>());
  EXPECT_EQ(cartRows(), 2u);
}

TEST_F(ShopPayment, ALibrarySheetClosedOnAPaymentNotKnownLeavesACheckAndNoSecondPayment) {
  using Reply = zvserver::PaymentImitations::LibraryReply;
  struct Case {
    const char* name;
    Reply reply;
    bool paid;  // what the check finds
  };
  const Case cases[] = {{"AnswerLost", Reply::DetailsLost, true}, {"Pending", Reply::Pending, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->libraryReply = c.reply;
    auto review = openReview();
    ASSERT_TRUE(review);
    ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    EXPECT_EQ(top(), review);
    EXPECT_EQ(cartRows(), 2u);
    // Paying again through the library asks the same question and sends nothing.
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);

    ASSERT_TRUE(driver.pressAlertButton(platform::PayPalOrderAlert::kCheckButton));
    if (c.paid) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
      EXPECT_EQ(top(), review);
      EXPECT_EQ(cartRows(), 2u);
    }
    EXPECT_EQ(imitations->charges().size(), 1u);
    EXPECT_EQ(server->requestsTo("/paypal-payments/PaymentDetails").size(), 2u) << "one lookup after the sheet";
    platform::AlertView::discardAll();
    closeTab();
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

TEST_F(ShopPayment, ALibraryPaymentNotKnownOutlivesLeavingAndQuittingAndIsCheckedNotPaidAgain) {
  fillReferenceCart();
  imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openReview());
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  // The buyer leaves the review, the app quits, and the same cart is to be paid again.
  ASSERT_TRUE(driver.tap("Cancel"));
  closeTab();
  platform::UserDefaults::standard().synchronize();
  platform::UserDefaults::resetStandard();
  // The review asks the service about the kept payment as it opens, which has completed by now.
  openReview();
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
  EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u);
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
  EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(NotKnownPayments::kDefaultsKey).is_null());
  EXPECT_TRUE(platform::PaymentRecords::all().empty()) << "settled";
}

TEST_F(ShopPayment, ALibraryPaymentNotKnownWhenTheAppEndsIsAskedAboutNotPaidAgain) {
  using Reply = zvserver::PaymentImitations::LibraryReply;
  struct Case {
    const char* name;
    Reply reply;
    bool paid;  // what the question after the relaunch finds
  };
  const Case cases[] = {{"AnswerLost", Reply::DetailsLost, true}, {"Pending", Reply::Pending, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->libraryReply = c.reply;
    ASSERT_TRUE(openReview());
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_TRUE(chooseOnLibraryPage("Pay"));
    ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
    // The sheet shows "not known" when the app ends: Close is never tapped.
    endTheAppAndLaunchAgain();
    // The review asks about the payment as it opens.
    openReview();
    if (c.paid) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      auto review = topAs<ReviewOrderViewController>();
      ASSERT_TRUE(review);
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
      platform::AlertView::discardAll();
      // Pay again: the same question, no new payment.
      ASSERT_TRUE(driver.tap("Pay with PayPal"));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
      EXPECT_EQ(top(), review);
      EXPECT_EQ(cartRows(), 2u);
    }
    EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
    EXPECT_EQ(server->requestsTo("/paypal-payments/Pay").size(), 1u) << "no second payment";
    EXPECT_EQ(imitations->charges().size(), 1u);
    platform::AlertView::discardAll();
    closeTab();
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

TEST_F(ShopPayment, AnExpressCheckoutNotKnownCanBeLeftOrOutliveTheAppAndIsAskedAboutNotPaidAgain) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  struct Case {
    const char* name;
    Reply reply;
    bool endTheApp;  // else the buyer leaves the page with the back button
    bool paid;       // what the question on the next PayPal Express finds
  };
  const Case cases[] = {{"LostThenLeft", Reply::AnswerLost, false, true},
                        {"LostThenEnded", Reply::AnswerLost, true, true},
                        {"PendingThenEnded", Reply::Pending, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->paymentReply = c.reply;
    auto review = openReview();
    ASSERT_TRUE(review);
    auto step = expressCheckoutPage();
    ASSERT_TRUE(step);
    ASSERT_TRUE(driver.tap("Pay Now"));
    EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
    EXPECT_NE(onlyAlert()->message.find("Checkout"), std::string::npos)
        << "the buyer is told where to find it";
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the page can be left";
    EXPECT_EQ(imitations->charges().size(), 1u);
    server->clearLog();
    if (c.endTheApp) {
      // The review asks about the payment as it opens.
      endTheAppAndLaunchAgain();
      openReview();
      if (!c.paid) review = topAs<ReviewOrderViewController>();
    } else {
      ASSERT_TRUE(driver.goBack());
      platform::RunLoop::main().runUntilIdle();
      ASSERT_EQ(top(), review);
      // PayPal Express asks about the payment before any new one.
      ASSERT_TRUE(driver.tap("PayPal Express"));
    }
    if (c.paid) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
      EXPECT_EQ(top(), review);
      EXPECT_EQ(cartRows(), 2u);
    }
    const auto asked = server->requestsTo("/paypal-api/2.0/");
    // The checkout by its token, then its payment's transaction: no new checkout.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].body.find("GetExpressCheckoutDetailsReq"), std::string::npos);
    EXPECT_EQ(envelopeValue(asked[0].body, "Token"), "EC-STANDIN1");
    EXPECT_NE(asked[1].body.find("GetTransactionDetailsReq"), std::string::npos);
    EXPECT_EQ(imitations->charges().size(), 1u);
    platform::AlertView::discardAll();
    closeTab();
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

// A payment left open when the app ended is asked about as the app starts
// again, before any review opens, and the buyer is told how it ended and
// where: a payment that went through ends in its cart's completed order.
TEST_F(ShopPayment, APaymentLeftOpenIsAskedAboutAtLaunchAndTheBuyerTold) {
  using Library = zvserver::PaymentImitations::LibraryReply;
  using Express = zvserver::PaymentImitations::PaymentReply;
  const std::string otherOrder =
      R"(<ebl:PaymentDetails><ebl:OrderTotal currencyID="USD">19.00</ebl:OrderTotal></ebl:PaymentDetails>)";
  struct Case {
    const char* name;
    bool library;
    Library libraryReply;
    Express expressReply;
    bool anotherOrder;  // the token's details name another total
    const char* told;
    platform::PaymentState state;  // the record after the launch
  };
  const Case cases[] = {
      {"LibraryAnswerLost", true, Library::DetailsLost, Express::Complete, false, ShopLaunchSettlement::kPaidTitle,
       platform::PaymentState::Paid},
      {"LibraryPending", true, Library::Pending, Express::Complete, false, ShopLaunchSettlement::kNotKnownTitle,
       platform::PaymentState::NotKnown},
      {"ExpressAnswerLost", false, Library::Complete, Express::AnswerLost, false, ShopLaunchSettlement::kPaidTitle,
       platform::PaymentState::Paid},
      // Taken for another order: said as such, and kept open as not known.
      {"ExpressForAnotherOrder", false, Library::Complete, Express::AnswerLost, true,
       ShopLaunchSettlement::kOtherAmountTitle, platform::PaymentState::NotKnown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->libraryReply = c.libraryReply;
    imitations->paymentReply = c.expressReply;
    ASSERT_TRUE(openReview());
    if (c.library) {
      ASSERT_TRUE(driver.tap("Pay with PayPal"));
      ASSERT_TRUE(chooseOnLibraryPage("Pay"));
      ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
    } else {
      ASSERT_TRUE(expressCheckoutPage());
      ASSERT_TRUE(driver.tap("Pay Now"));
      ASSERT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    }
    if (c.anotherOrder) imitations->answerDetails(otherOrder);
    endTheAppAndLaunchAgain();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_FALSE(ShopLaunchSettlement::running());
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, c.told);
    EXPECT_NE(onlyAlert()->message.find("8.80 USD"), std::string::npos) << onlyAlert()->message;
    auto records = platform::PaymentRecords::all();
    ASSERT_TRUE(driver.pressAlertButton("OK"));
    if (c.state == platform::PaymentState::Paid) {
      // Paid: its goods left the cart as the launch learnt it, and the record went.
      EXPECT_TRUE(records.empty());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(records[0].state, c.state);
      // Where the buyer looks: the cart.
      openReview();
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      EXPECT_EQ(cartRows(), 2u);
    }
    EXPECT_EQ(imitations->charges().size(), 1u);
    platform::AlertView::discardAll();
    closeTab();
    for (const auto& record : platform::PaymentRecords::all()) platform::PaymentRecords::close(record.id);
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

TEST_F(ShopPayment, ABuildWithoutTheLibrarysServiceOffersNoPayPalButton) {
  platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live, {"", ""});
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_FALSE(driver.findText("Pay with PayPal"));
  EXPECT_TRUE(driver.findText("PayPal Express"));
}

TEST_F(ShopPayment, AnAmountTooLargeToRepresentIsRefusedInWordsAndPaysNothing) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  window->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  auto tapped = driver.tapView(cell->txtQuantity);
  ASSERT_TRUE(tapped) << tapped.message;
  ASSERT_TRUE(driver.clearText());
  ASSERT_TRUE(driver.type("99999999999999999999"));
  ASSERT_TRUE(driver.tapView(cell->btnUpdate));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, "Amount too large");
  EXPECT_EQ(onlyAlert()->message, "A cart row holds at most 9999 units.");
  platform::AlertView::discardAll();
  EXPECT_EQ(review->subTotalLabel->text, "$8.00");

  // A cart that holds such a row all the same shows no amount, and no way to pay takes it.
  ASSERT_TRUE(CartStore::updateProduct("1", "99999999999999999999"));
  ASSERT_TRUE(driver.goBack());
  review = openReview();
  ASSERT_TRUE(review);
  EXPECT_EQ(review->subTotalLabel->text, "\u2014");
  EXPECT_EQ(review->totalAmountLabel->text, "\u2014");
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  for (const char* way : {"Pay with PayPal", "PayPal Express", "Fast checkout through Google"}) {
    SCOPED_TRACE(way);
    ASSERT_TRUE(driver.tap(way));
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, "Amount too large");
    platform::AlertView::discardAll();
    EXPECT_EQ(top(), review);
  }
  EXPECT_FALSE(platform::PayPal::getPayPalInst().currentPayment());
  EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty());
  EXPECT_TRUE(server->requestsTo("/api/checkout/v2/checkoutForm/Merchant/4242").empty());
  EXPECT_TRUE(imitations->charges().empty());
  EXPECT_EQ(cartRows(), 2u);
}

TEST_F(ShopPayment, OrderAmountsAreCheckedAgainstTheirBounds) {
  struct Case {
    const char* price;
    const char* quantity;
    bool tooLarge;
    long long orderCents;
  };
  const Case cases[] = {
      {"2.50", "9999", false, 2499750},
      {"2.50", "10000", true, 0},
      {"2.50", "99999999999999999999", true, 0},
      {"9999999999.99", "1", false, 999999999999},
      {"10000000000", "1", true, 0},
      {"99999999999999999999", "1", true, 0},
      {"5000000000", "2", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " x " + c.quantity);
    Product row;
    row.Price = c.price;
    row.quantity = c.quantity;
    auto money = ShopMoney::forProducts({row}, 0);
    EXPECT_EQ(!money.payable(), c.tooLarge);
    EXPECT_EQ(money.orderCents, c.orderCents);
  }
  Product big;
  big.Price = "9999999999.99";
  big.quantity = "1";
  EXPECT_TRUE(ShopMoney::forProducts({big}, 100000).tooLarge) << "the tax takes it past the bound";
}

TEST_F(ShopPayment, ALibraryExitWithoutAResultIsACancellation) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  review->status = 0;  // a success of an earlier checkout
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  EXPECT_EQ(review->status, ReviewOrderViewController::kStatusNone);
  // The library closes without having reported (the world's side).
  review->paymentLibraryExit();
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, "Order canceled");
  EXPECT_EQ(top(), review);
  EXPECT_EQ(cartRows(), 2u);
}

TEST_F(ShopPayment, ExpressCheckoutSendsTheCartThenPaysOnTheReturnAndEmptiesTheCart) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("PayPal Express"));
  auto step = waitForTop<CheckOutWebViewController>();
  ASSERT_TRUE(step);

  const std::string set = server->requestsTo("/paypal-api/2.0/").at(0).body;
  EXPECT_NE(set.find("SetExpressCheckoutReq"), std::string::npos);
  EXPECT_EQ(envelopeValue(set, "Version"), "60.0");
  EXPECT_EQ(envelopeValue(set, "Password"), "pw&amp;&lt;1&gt;");
  EXPECT_EQ(envelopeValue(set, "ReturnURL"), "http://ReturnURL");
  EXPECT_EQ(envelopeValue(set, "CancelURL"), "http://CancelURL");
  EXPECT_EQ(envelopeValue(set, "NoShipping"), "1");
  EXPECT_EQ(envelopeValue(set, "ItemTotal"), "8.00");
  EXPECT_EQ(envelopeValue(set, "TaxTotal"), "0.80");
  EXPECT_EQ(envelopeValue(set, "ShippingTotal"), "0.00");
  EXPECT_EQ(envelopeValue(set, "OrderTotal"), "8.80");
  EXPECT_NE(set.find("<ebl:OrderTotal currencyID=\"USD\">8.80</ebl:OrderTotal>"), std::string::npos);
  EXPECT_EQ(envelopeValue(set, "OrderDescription"), "Total Items");
  const auto second = set.find("PaymentDetailsItem>", set.find("</ebl:PaymentDetailsItem>"));
  EXPECT_EQ(envelopeValue(set, "Name"), "Rope \"Manila\" &amp; Co");
  EXPECT_EQ(envelopeValue(set, "Amount"), "2.50");
  EXPECT_EQ(envelopeValue(set, "Quantity"), "2");
  EXPECT_EQ(envelopeValue(set, "Amount", second), "1.00");
  EXPECT_EQ(envelopeValue(set, "Quantity", second), "3");
  EXPECT_EQ(envelopeValue(set, "Description"), "(absent)") << "cart rows carry no description";

  // The device token arrived before the reply, so the page address carries it.
  EXPECT_EQ(step->startURL, imitations->webBase() +
                                "/cgi-bin/webscr?cmd=_express-checkout-mobile&useraction=commit&token=EC-STANDIN1"
                                "&drt=DRT-APP-1");
  ASSERT_TRUE(pageShown(*step->webview));
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  EXPECT_GOLDEN(withStandInPorts(driver.tree()), "shop-express-checkout-page");
  ASSERT_TRUE(driver.tap("Pay Now"));
  auto done = waitForTop<TransactionVC>();
  ASSERT_TRUE(done);
  const std::string pay = lastApiBody();
  EXPECT_NE(pay.find("DoExpressCheckoutPaymentReq"), std::string::npos);
  EXPECT_EQ(envelopeValue(pay, "PayerID"), zvserver::PaymentImitations::kPayerID);
  EXPECT_EQ(envelopeValue(pay, "PaymentAction"), "Sale");
  EXPECT_EQ(envelopeValue(pay, "Token"), "EC-STANDIN1");
  EXPECT_EQ(envelopeValue(pay, "OrderTotal"), "8.80");
  EXPECT_EQ(envelopeValue(pay, "Amount"), "2.50") << "the app's own order, items and all";
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
}

TEST_F(ShopPayment, CancellingOnThePaymentPageReturnsToTheReviewWithTheCartKept) {
  fillReferenceCart();
  platform::PayPal::setDeviceTokensAvailable(false);
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("PayPal Express"));
  auto step = waitForTop<CheckOutWebViewController>();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->startURL.find("&drt="), std::string::npos) << "no token, no drt";
  ASSERT_TRUE(pageShown(*step->webview));
  ASSERT_TRUE(driver.tap("Cancel and return to the merchant"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(top(), review);
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, "Order canceled");
  // It sends the buyer back to the button they used.
  EXPECT_EQ(onlyAlert()->message,
            "You canceled your order. Touch \"PayPal Express\" to try again.");
  EXPECT_EQ(cartRows(), 2u);
  EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 1u) << "only SetExpressCheckout";
}

TEST_F(ShopPayment, APaymentTheServiceDidNotTakeIsAFailureAndKeepsTheCart) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  struct Case {
    const char* name;
    bool namePayer;
    Reply reply;
    const char* alert;
  };
  // Each answer but the first still carries a transaction id.
  const Case cases[] = {{"NoPayerId", false, Reply::Complete, "Order failed"},
                        {"AckFailure10486", true, Reply::Refused, "Payment failed"},
                        {"AckFailureThoughCompleted", true, Reply::RefusedCompleted, "Payment failed"},
                        {"StatusDenied", true, Reply::Denied, "Payment failed"},
                        {"StatusFailed", true, Reply::Failed, "Payment failed"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->namePayer = c.namePayer;
    imitations->paymentReply = c.reply;
    auto review = openReview();
    ASSERT_TRUE(review);
    auto step = expressCheckoutPage();
    ASSERT_TRUE(step);
    ASSERT_TRUE(driver.tap("Pay Now"));
    EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, c.alert);
    if (c.reply == Reply::Refused) {
      EXPECT_EQ(onlyAlert()->message, CheckOutWebViewController::kFundingRefusedMessage)
          << "10486's own text is for the merchant";
    }
    EXPECT_EQ(onlyAlert()->message.find("Pay with PayPal"), std::string::npos);
    EXPECT_EQ(top(), review);
    EXPECT_FALSE(topAs<TransactionVC>());
    EXPECT_EQ(cartRows(), 2u);
    EXPECT_TRUE(imitations->charges().empty());
    platform::AlertView::discardAll();
    closeTab();
  }
}

TEST_F(ShopPayment, AnExpressCheckoutAnswerForAnotherAmountOrCurrencyIsNotPaidAndKeepsTheCart) {
  struct Case {
    const char *amount, *currency, *shown;
  };
  const Case cases[] = {{"0.01", "USD", "0.01 USD"}, {"8.80", "JPY", "8.80 JPY"}, {"", "USD", "no amount USD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CartStore::clear();
    fillReferenceCart();
    imitations->answerGrossAmount(c.amount, c.currency);
    auto review = openReview();
    ASSERT_TRUE(review);
    auto step = expressCheckoutPage();
    ASSERT_TRUE(step);
    ASSERT_TRUE(driver.tap("Pay Now"));
    EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kOtherAmountTitle);
    EXPECT_EQ(onlyAlert()->message,
              std::string("PayPal reported a payment of ") + c.shown +
                  ", not the 8.80 USD of this order. The shop will sort out the difference: your cart is kept and is "
                  "not paid again from here.");
    if (std::string(c.currency) == "JPY") EXPECT_GOLDEN(withStandInPorts(tree()), "shop-express-other-amount");
    EXPECT_EQ(top(), review);
    EXPECT_FALSE(topAs<TransactionVC>());
    EXPECT_EQ(cartRows(), 2u);
    // Money may have gone, for another amount: the payment stays on record,
    // not known, and the cart is not paid again from the app.
    const auto kept = platform::PaymentRecords::all();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].state, platform::PaymentState::NotKnown);
    platform::AlertView::discardAll();
    closeTab();
    // The next case is another buyer's app.
    platform::PaymentRecords::close(kept[0].id);
  }
}

TEST_F(ShopPayment, ALibraryPaymentCompletedForAnotherAmountOrCurrencyIsNotPaidAndKeepsTheCart) {
  for (const auto& [amount, currency] : {std::pair<const char*, const char*>{"0.01", "USD"}, {"8.80", "JPY"}}) {
    SCOPED_TRACE(std::string(amount) + " " + currency);
    CartStore::clear();
    fillReferenceCart();
    imitations->answerGrossAmount(amount, currency);
    auto review = openReview();
    ASSERT_TRUE(review);
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_TRUE(chooseOnLibraryPage("Pay"));
    // Money was taken, for another amount: said so, never "failed".
    ASSERT_TRUE(runUntil([&] { return driver.findText(platform::PayPal::kOtherAmountText) != nullptr; }));
    ASSERT_TRUE(driver.tap(platform::PayPal::kCloseTitle));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_NE(onlyAlert()->title, "Order failed");
    EXPECT_EQ(top(), review);
    EXPECT_FALSE(topAs<TransactionVC>());
    EXPECT_EQ(cartRows(), 2u);
    const auto kept = platform::PaymentRecords::all();
    ASSERT_EQ(kept.size(), 1u) << "the payment stays on record";
    EXPECT_EQ(kept[0].state, platform::PaymentState::NotKnown);
    // Paying again asks first, finds the other amount again, and pays nothing.
    platform::AlertView::discardAll();
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
    EXPECT_EQ(imitations->charges().size(), 1u);
    anotherBuyer();
  }
}

TEST_F(ShopPayment, ExpressCheckoutPaysTheAppsOwnOrderAndStopsOnDetailsForAnother) {
  // The service's details name a 19.00 rope; the review shows 8.80.
  imitations->answerDetails(
      R"(<ebl:PaymentDetails><ebl:OrderTotal currencyID="USD">19.00</ebl:OrderTotal>)"
      R"(<ebl:ItemTotal currencyID="USD">19.00</ebl:ItemTotal><ebl:ShippingTotal currencyID="USD">0.00</ebl:ShippingTotal>)"
      R"(<ebl:TaxTotal currencyID="USD">0.00</ebl:TaxTotal><ebl:PaymentDetailsItem><ebl:Name>Rope</ebl:Name>)"
      R"(<ebl:Amount currencyID="USD">19.00</ebl:Amount><ebl:Quantity>1</ebl:Quantity></ebl:PaymentDetailsItem>)"
      R"(</ebl:PaymentDetails>)");
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(expressCheckoutPage());
  ASSERT_TRUE(driver.tap("Pay Now"));
  EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, "Payment stopped");
  EXPECT_EQ(onlyAlert()->message, CheckOutWebViewController::kOrderChangedMessage);
  EXPECT_EQ(top(), review);
  EXPECT_EQ(cartRows(), 2u);
  EXPECT_TRUE(imitations->charges().empty());
  EXPECT_EQ(lastApiBody().find("DoExpressCheckoutPaymentReq"), std::string::npos) << "no payment was sent";
}

TEST_F(ShopPayment, ASecondTapWhileThePaymentIsUnderWayDoesNothingAndChargesOnce) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  auto step = expressCheckoutPage();
  ASSERT_TRUE(step);
  imitations->holdPayments(true);
  ASSERT_TRUE(driver.tap("Pay Now"));
  ASSERT_TRUE(runUntil([&] { return imitations->charges().size() == 1; }));  // charged, the answer on its way
  // The buyer taps again, and then Cancel: neither reaches anything.
  ASSERT_TRUE(driver.tap("Pay Now"));
  ASSERT_TRUE(driver.tap("Cancel and return to the merchant"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 3u) << "Set, Get, Do and nothing more";
  EXPECT_EQ(top(), step);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  auto spinner = driver.findClass("ActivityIndicatorView");
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(std::static_pointer_cast<platform::ActivityIndicatorView>(spinner)->isAnimating()) << "it shows the wait";
  // The page is veiled below the spinner: its buttons no longer look as if they would act.
  EXPECT_GOLDEN(withStandInPorts(driver.tree()), "shop-express-payment-under-way");
  imitations->holdPayments(false);
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
  EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 3u);
}

TEST_F(ShopPayment, ARequestFromElsewhereWhileThePaymentIsUnderWayLeavesThePaymentAlone) {
  fillReferenceCart();
  ASSERT_TRUE(openReview());
  auto step = expressCheckoutPage();
  ASSERT_TRUE(step);
  imitations->holdPayments(true);
  ASSERT_TRUE(driver.tap("Pay Now"));
  ASSERT_TRUE(runUntil([&] { return imitations->charges().size() == 1; }));
  // Whoever asks the service something meanwhile is told to wait; cancelling the payment would lose its answer.
  auto other = std::make_shared<ShopPaymentTokenListener>();
  platform::ExpressCheckout::sharedPayPalECInstance().setExpressCheckout({}, other);
  EXPECT_TRUE(runUntil([&] { return !other->failure.empty() || other->token; }));
  EXPECT_EQ(other->failure, "A payment is under way.");
  imitations->holdPayments(false);
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_EQ(imitations->charges().size(), 1u);
  EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 3u);
}

TEST_F(ShopPayment, APaymentWhoseAnswerIsLostIsNotKnownUntilCheckedNeverFailed) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  struct Case {
    const char* name;
    Reply reply;
    bool paid;  // what the check finds
  };
  const Case cases[] = {{"AnswerLost", Reply::AnswerLost, true}, {"Pending", Reply::Pending, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->paymentReply = c.reply;
    auto review = openReview();
    ASSERT_TRUE(review);
    auto step = expressCheckoutPage();
    ASSERT_TRUE(step);
    ASSERT_TRUE(driver.tap("Pay Now"));
    EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
    ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
    EXPECT_EQ(top(), step) << "not back at the review, where paying again would be offered";
    EXPECT_EQ(cartRows(), 2u);
    EXPECT_EQ(imitations->charges().size(), 1u);
    EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 3u);

    ASSERT_TRUE(driver.pressAlertButton(CheckOutWebViewController::kCheckButton));
    if (c.paid) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      // Still pending at the service: still not known, asked again on the next Check.
      EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
      EXPECT_EQ(cartRows(), 2u);
    }
    EXPECT_EQ(imitations->charges().size(), 1u);
    // The checkout, then its transaction: completed says the payment was
    // made, the transaction whether the money was taken.
    EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 5u) << "one lookup, no second payment";
    if (!c.paid) {
      // The e-cheque clears: the next Check finds it taken.
      imitations->clearEcheques();
      ASSERT_TRUE(driver.pressAlertButton(CheckOutWebViewController::kCheckButton));
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
      EXPECT_EQ(imitations->charges().size(), 1u);
    }
    platform::AlertView::discardAll();
    closeTab();
    server->clearLog();
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

// The buyer waits on the page past the token's life, then taps Check: the
// payment is found among the service's transactions of the order's invoice.
TEST_F(ShopPayment, ACheckAfterTheTokenExpiredFindsThePaymentByItsInvoice) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  const std::pair<Reply, bool> cases[] = {{Reply::AnswerLost, true}, {Reply::NoTransaction, false}};
  for (const auto& [reply, paid] : cases) {
    SCOPED_TRACE(paid ? "paid" : "none made");
    CartStore::clear();
    fillReferenceCart();
    imitations->paymentReply = reply;
    ASSERT_TRUE(openReview());
    ASSERT_TRUE(expressCheckoutPage());
    ASSERT_TRUE(driver.tap("Pay Now"));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
    imitations->expireTokens();
    ASSERT_TRUE(driver.pressAlertButton(CheckOutWebViewController::kCheckButton));
    if (paid) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
    } else {
      ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      EXPECT_NE(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
    }
    EXPECT_NE(server->requestsTo("/paypal-api/2.0/").back().body.find("TransactionSearchReq"), std::string::npos);
    EXPECT_EQ(cartRows(), paid ? 0u : 2u);
    EXPECT_TRUE(platform::PaymentRecords::all().empty()) << "settled either way";
    EXPECT_EQ(imitations->charges().size(), paid ? 1u : 0u);
    anotherBuyer();
  }
}

// Charged, and the answer coming a byte now and then, which never trips the
// idle time-out: the request's own deadline, on the run loop's clock, ends
// the wait as not known, on record as such, the cart kept.
TEST_F(ShopPayment, APaymentWhoseAnswerTricklesIsNotKnownAtItsDeadline) {
  struct Case {
    const char* way;
    double deadline;
  };
  const Case cases[] = {{"express_checkout", platform::ExpressCheckout::kDeadlineSeconds},
                        {"library", platform::PayPal::kDeadlineSeconds}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    const bool library = std::string(c.way) == "library";
    CartStore::clear();
    fillReferenceCart();
    auto review = openReview();
    ASSERT_TRUE(review);
    auto notKnownShown = [&] {
      return library ? driver.findText(platform::PayPal::kNotKnownText) != nullptr
                     : !platform::AlertView::visibleAlerts().empty() &&
                           onlyAlert()->title == CheckOutWebViewController::kNotKnownTitle;
    };
    if (library) {
      server->setFault("/paypal-payments/PaymentDetails", zvserver::Fault::trickle(std::chrono::milliseconds(200)));
      ASSERT_TRUE(driver.tap("Pay with PayPal"));
      ASSERT_TRUE(chooseOnLibraryPage("Pay"));
    } else {
      imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::AnswerTrickles;
      ASSERT_TRUE(expressCheckoutPage());
      ASSERT_TRUE(driver.tap("Pay Now"));
    }
    ASSERT_TRUE(runUntil([&] { return imitations->charges().size() == 1u; }));
    platform::RunLoop::main().advance(platform::Duration(c.deadline - 1));
    settleAll();
    EXPECT_FALSE(notKnownShown()) << "still within the deadline";
    platform::RunLoop::main().advance(platform::Duration(1));
    ASSERT_TRUE(runUntil(notKnownShown));
    auto records = platform::PaymentRecords::all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].way, c.way);
    EXPECT_EQ(records[0].state, platform::PaymentState::NotKnown);
    EXPECT_FALSE(topAs<TransactionVC>());
    EXPECT_EQ(cartRows(), 2u);
    EXPECT_EQ(imitations->charges().size(), 1u);
    server->clearFaults();
    platform::AlertView::discardAll();
    closeTab();
    // The next case starts with no payment on record.
    for (const auto& record : platform::PaymentRecords::all()) platform::PaymentRecords::close(record.id);
    imitations = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242"});
  }
}

TEST_F(ShopPayment, APaymentLookedUpForAnotherOrderIsNotTakenForThisOne) {
  fillReferenceCart();
  imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::AnswerLost;
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_TRUE(expressCheckoutPage());
  ASSERT_TRUE(driver.tap("Pay Now"));
  ASSERT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  // The service's record of the token now names a 19.00 order, completed.
  imitations->answerDetails(R"(<ebl:PaymentDetails><ebl:OrderTotal currencyID="USD">19.00</ebl:OrderTotal>)"
                            R"(</ebl:PaymentDetails>)");
  ASSERT_TRUE(driver.pressAlertButton(CheckOutWebViewController::kCheckButton));
  ASSERT_TRUE(runUntil([&] {
    return !platform::AlertView::visibleAlerts().empty() &&
           onlyAlert()->title != CheckOutWebViewController::kNotKnownTitle;
  }));
  EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kOtherAmountTitle);
  EXPECT_EQ(onlyAlert()->message,
            "PayPal reported a payment of 19.00 USD, not the 8.80 USD of this order. The shop will sort out the "
            "difference: your cart is kept and is not paid again from here.");
  EXPECT_EQ(top(), review);
  EXPECT_EQ(cartRows(), 2u);
}

// With a French strings bundle every text of the payment steps is the bundle's.
TEST_F(ShopPayment, ThePaymentStepsTextsComeFromTheStringsBundle) {
  ObjectStore::objectStore().setObject((zvserver::defaultFixturesDir() / "strings" / "fr").string(), kMyBundlePath);
  fillReferenceCart();
  imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::Denied;
  auto review = openReview();
  ASSERT_TRUE(review);
  auto step = expressCheckoutPage();
  ASSERT_TRUE(step);
  EXPECT_EQ(step->title(), "Connexion à PayPal...");
  // Pay Now on a payment the service denies.
  ASSERT_TRUE(driver.tap("Pay Now"));
  EXPECT_TRUE(runUntil([&] { return !platform::AlertView::visibleAlerts().empty(); }));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  auto alert = onlyAlert();
  EXPECT_EQ(alert->title + "|" + alert->message + "|" + alert->buttonTitleAtIndex(0),
            "Échec du paiement|PayPal n'a pas accepté le paiement. Votre panier est conservé.|OK");
  platform::AlertView::discardAll();
  EXPECT_EQ(top(), review);

  // The payment page that cannot be reached.
  server->setFault("/paypal-web/cgi-bin/webscr", zvserver::Fault::droppedConnection());
  ASSERT_TRUE(driver.tap("PayPal Express"));
  step = waitForTop<CheckOutWebViewController>();
  ASSERT_TRUE(step);
  EXPECT_TRUE(runUntil([&] { return !step->webview->isLoading(); }));
  EXPECT_EQ(step->title(), "Échec de la connexion");
  ASSERT_TRUE(driver.goBack());
  server->clearFaults();

  // Express Checkout refused before any page: the review's own alert.
  platform::ExpressCheckout::setEndpoints(platform::PayPalEnvironment::Live,
                                          {server->baseUrl() + "/paypal-api/2.0/", imitations->webBase()});
  ASSERT_TRUE(driver.tap("PayPal Express"));
  EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(onlyAlert()->title, "Échec du paiement");
}

TEST_F(ShopPayment, TheWebStepActsOnlyOnAddressesThatAreTheMarkers) {
  struct Case {
    const char* url;
    const char* target;
    bool leads;
  };
  const Case cases[] = {
      {"http://returnurl/?token=EC-1&PayerID=P", "http://ReturnURL", true},
      {"HTTP://RETURNURL:80/?token=EC-1", "http://ReturnURL", true},
      {"http://ReturnURL", "http://ReturnURL", true},
      {"http://ReturnURL:8080/", "http://ReturnURL", false},
      {"https://ReturnURL/", "http://ReturnURL", false},
      {"https://pay.example/next?to=http://ReturnURL/", "http://ReturnURL", false},
      {"http://ReturnURL.example/", "http://ReturnURL", false},
      {"https://checkout.example:443/view/buy?o=1", "https://checkout.example/view/buy", true},
      {"https://checkout.example/view/buyer", "https://checkout.example/view/buy", false},
      {"https://evil.example/?https://checkout.example/view/buy", "https://checkout.example/view/buy", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::CheckoutAddress::leadsTo(c.url, c.target), c.leads) << c.url;

  // An address of the cancel marker that names the return one too is a cancel.
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  auto step = CheckOutWebViewController::initWithURL("about:blank", ReviewOrderViewController::kReturnURL,
                                                     ReviewOrderViewController::kCancelURL);
  navigation->pushViewController(step, false);
  platform::UrlRequest both;
  both.url = "http://CancelURL/?next=http://ReturnURL/";
  EXPECT_FALSE(step->webView(*step->webview, both, platform::WebViewNavigationType::Other));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, "Order canceled");
  EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty());
}

TEST_F(ShopPayment, TheDeviceTokenIsFetchedOnceAndTheRedirectEncodesIt) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_TRUE(review->reviewOrder());
  EXPECT_TRUE(review->reviewOrder());
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(review->tokenFetchAttempted);
  auto& client = platform::ExpressCheckout::sharedPayPalECInstance();
  EXPECT_EQ(client.deviceReferenceToken, "DRT-APP-1");
  // A token of the world's choosing, encoded; "continue" without commit.
  client.deviceReferenceToken = "a b&c";
  client.userAction = 0;
  EXPECT_EQ(client.redirectURL(), "") << "no token yet";
  client.setCredentials("seller_api1.example", "pw&<1>", "sig-1");
  auto listener = std::make_shared<ShopPaymentTokenListener>();
  client.setExpressCheckout(review->expressCheckoutRequest(), listener);
  EXPECT_TRUE(runUntil([&] { return listener->token.has_value(); }));
  EXPECT_EQ(client.redirectURL(), imitations->webBase() +
                                      "/cgi-bin/webscr?cmd=_express-checkout-mobile&useraction=continue"
                                      "&token=EC-STANDIN1&drt=a%20b%26c");
}

TEST_F(ShopPayment, CredentialsGoOnlyToAnHttpsEndpoint) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  platform::ExpressCheckout::setEndpoints(platform::PayPalEnvironment::Live,
                                          {server->baseUrl() + "/paypal-api/2.0/", imitations->webBase()});
  ASSERT_TRUE(driver.tap("PayPal Express"));
  EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(onlyAlert()->title, "Payment failed");
  EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty()) << "nothing was sent";
}

TEST_F(ShopPayment, AnExpressCheckoutTheServiceRefusesToStartSaysSoAndKeepsTheCart) {
  fillReferenceCart();
  // Credentials the service does not know: its answer carries no token.
  auto review = openReview(R"([{"pgateway_name":"PayPal","pgateway_applicationID":"APP-1","pgateway_username":)"
                           R"("seller_api1.example","pgateway_password":"wrong","pgateway_signature":"sig-1",)"
                           R"("currency":"USD","currency_sign":"$"}])");
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("PayPal Express"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(onlyAlert()->title, "Payment failed");
  EXPECT_EQ(onlyAlert()->message, ReviewOrderViewController::kNotStartedMessage);
  EXPECT_EQ(server->requestsTo("/paypal-api/2.0/").size(), 1u);
  EXPECT_EQ(top(), review);
  EXPECT_EQ(cartRows(), 2u);
}

TEST_F(ShopPayment, ExpressCheckoutWithoutTheApiFieldsSaysPaymentIsNotSetUp) {
  fillReferenceCart();
  auto review = openReview(R"([{"pgateway_name":"PayPal","pgateway_applicationID":"APP-1","currency_sign":"$"}])");
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("PayPal Express"));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->message, ReviewOrderViewController::kNoPaymentMessage);
  EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty());
}

TEST_F(ShopPayment, TheCartFormHoldsOneEscapedGroupOfFieldsPerRow) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_GOLDEN(withStandInPorts(review->createGoogleCheckoutButtonHTML()), "shop-cart-form-html");
  CartStore::clear();
  review->getProducts();
  review->checkoutDetails();
  EXPECT_EQ(review->createGoogleCheckoutButtonHTML(),
            "<form action=\"https://" + imitations->checkoutHost() +
                "/api/checkout/v2/checkoutForm/Merchant/4242\" method=\"POST\" target=\"_top\">"
                "<input name=\"tax_rate\" type=\"hidden\" value=\"0.1\"/><input type=\"image\" name=\"Google Checkout\" alt=\"Fast checkout through\xC2\xA0Google\" "
                "src=\"proceed_btn.png\" height=\"43\" width=\"294\"/>\n</form>");
}

TEST_F(ShopPayment, TheCartFormPostsTheRowsAndTheConfirmationEndsTheOrder) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  ASSERT_FALSE(review->webview->hidden);
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  EXPECT_GOLDEN(withStandInPorts(tree()), "shop-review-payment");
  ASSERT_TRUE(driver.tap("Fast checkout through Google"));
  auto step = waitForTop<GoogleCheckoutViewController>();
  ASSERT_TRUE(step);
  const auto form = imitations->lastCartForm();
  EXPECT_EQ(form, (zvserver::NameValues{{"item_name_1", "Rope \"Manila\" & Co"}, {"item_description_1", ""},
                                        {"item_quantity_1", "2"}, {"item_price_1", "2.50"},
                                        {"item_currency_1", "USD"}, {"item_name_2", "Twine"},
                                        {"item_description_2", ""}, {"item_quantity_2", "3"},
                                        {"item_price_2", "1.00"}, {"item_currency_2", "USD"},
                                        {"tax_rate", "0.1"}}));
  ASSERT_TRUE(pageShown(*step->webview));
  EXPECT_EQ(server->requestsTo("/view/buy").size(), 1u) << "the buy page loads once, full screen";
  EXPECT_FALSE(step->activityController) << "the overlay went with the load";
  EXPECT_GOLDEN(withStandInPorts(driver.tree()), "shop-google-buy-page");
  // Placing the order charges it, and the service then redirects to its confirmation.
  ASSERT_TRUE(driver.tap("Place your order now"));
  EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->message, "Transaction Process Completed");
  EXPECT_TRUE(topAs<TransactionVC>());
  EXPECT_TRUE(server->requestsTo("/m/confirmation").empty()) << "the confirmation page is never loaded";
  EXPECT_EQ(cartRows(), 0u);
  // The goods and the tax the review shows, as every other way to pay charges
  // them, and as the buy page said before the order was placed.
  EXPECT_EQ(imitations->charges(), std::vector<std::string>{"google-checkout 1 8.80"});
}

// The reference cart ordered on the checkout pages, the order's answer
// dropped; back on the review.
std::shared_ptr<ReviewOrderViewController> ShopPayment::orderWhoseAnswerDrops() {
  fillReferenceCart();
  auto review = openReview();
  if (!review) return nullptr;
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  if (!driver.tap("Fast checkout through Google")) return nullptr;
  auto step = waitForTop<GoogleCheckoutViewController>();
  if (!step || !pageShown(*step->webview)) return nullptr;
  server->setFault("/m/placeorder", zvserver::Fault::droppedConnection().afterTheAnswer());
  if (!driver.tap("Place your order now")) return nullptr;
  EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, GoogleCheckoutViewController::kNotKnownTitle);
  if (!driver.pressAlertButton("OK")) return nullptr;
  EXPECT_EQ(imitations->charges().size(), 1u);
  server->clearFaults();
  EXPECT_FALSE(navigation->isNavigationBarHidden()) << "the page can be left";
  if (!driver.goBack()) return nullptr;
  platform::RunLoop::main().runUntilIdle();
  return top() == review ? review : nullptr;
}

// The order placed and charged, and its answer dropped: not known, the page
// can be left, and the cart is not paid again, here or after the app ends.
TEST_F(ShopPayment, ACartOrderWhoseAnswerDropsIsNotKnownAndNotPaidAgain) {
  auto review = orderWhoseAnswerDrops();
  ASSERT_TRUE(review);
  for (bool relaunched : {false, true}) {
    SCOPED_TRACE(relaunched);
    if (relaunched) {
      endTheAppAndLaunchAgain();
      review = openReview();
      ASSERT_TRUE(review);
      // The review says so as it opens.
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, GoogleCheckoutViewController::kNotKnownTitle);
      platform::AlertView::discardAll();
      EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
      window->layoutIfNeeded();
    }
    for (const char* way : {"Fast checkout through Google", "PayPal Express", "Pay with PayPal"}) {
      SCOPED_TRACE(way);
      server->clearLog();
      ASSERT_TRUE(driver.tap(way));
      EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, GoogleCheckoutViewController::kNotKnownTitle);
      platform::AlertView::discardAll();
      EXPECT_EQ(top(), review);
      EXPECT_TRUE(server->requestsTo("/api/checkout/v2/checkoutForm/Merchant").empty());
      EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty());
      EXPECT_TRUE(server->requestsTo("/paypal-payments/Pay").empty());
    }
  }
  EXPECT_EQ(cartRows(), 2u);
  // The buyer has the service's e-mail: the order ends as placed, and nothing more is charged.
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  ASSERT_TRUE(driver.pressAlertButton(ReviewOrderViewController::kOrderPlacedButton));
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_EQ(cartRows(), 0u);
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
  EXPECT_EQ(imitations->charges().size(), 1u);
}

TEST_F(ShopPayment, ACartOrderNotKnownThatTheBuyerSaysWasNotPlacedCanBePaidAgain) {
  auto review = orderWhoseAnswerDrops();
  ASSERT_TRUE(review);
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_NE(onlyAlert()->message.find("may have been placed"), std::string::npos) << onlyAlert()->message;
  EXPECT_NE(onlyAlert()->message.find("charged twice"), std::string::npos) << "the risk is said";
  ASSERT_TRUE(driver.pressAlertButton(ReviewOrderViewController::kOrderNotPlacedButton));
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
  ASSERT_TRUE(driver.tap("Pay with PayPal"));
  ASSERT_TRUE(chooseOnLibraryPage("Pay"));
  ASSERT_TRUE(waitForTop<TransactionVC>());
  EXPECT_EQ(imitations->charges().size(), 2u) << "the buyer chose to pay again";
}

// The order placed and charged, and its answer coming a byte now and then:
// the page's own deadline, on the run loop's clock, ends the wait as not
// known, with the order on record as such.
TEST_F(ShopPayment, ACartOrderWhoseAnswerTricklesIsNotKnownAtThePagesDeadline) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap("Fast checkout through Google"));
  auto step = waitForTop<GoogleCheckoutViewController>();
  ASSERT_TRUE(step);
  ASSERT_TRUE(pageShown(*step->webview));
  server->setFault("/m/placeorder", zvserver::Fault::trickle(std::chrono::milliseconds(200)));
  ASSERT_TRUE(driver.tap("Place your order now"));
  ASSERT_TRUE(runUntil([&] { return imitations->charges().size() == 1u; }));
  platform::RunLoop::main().advance(platform::WebView::kPageDeadline - platform::Duration(1));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty()) << "still within the deadline";
  platform::RunLoop::main().advance(platform::Duration(1));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(onlyAlert()->title, GoogleCheckoutViewController::kNotKnownTitle);
  EXPECT_EQ(onlyAlert()->message, GoogleCheckoutViewController::kNotKnownMessage);
  auto records = platform::PaymentRecords::all();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].way, "google_checkout");
  EXPECT_EQ(records[0].state, platform::PaymentState::NotKnown);
  EXPECT_EQ(records[0].amount, "8.80");
  ASSERT_TRUE(driver.pressAlertButton("OK"));
  server->clearFaults();
  EXPECT_EQ(top(), step);
  EXPECT_EQ(cartRows(), 2u);
  EXPECT_EQ(imitations->charges().size(), 1u);
}

TEST_F(ShopPayment, TheMerchantIdStaysOneSegmentOfTheCartFormsAddress) {
  const std::string merchant = "12/34?x=1";
  imitations = std::make_unique<zvserver::PaymentImitations>(
      *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", merchant});
  fillReferenceCart();
  auto review = openReview(R"([{"pgateway_name":"Google Checkout","merchant_id":")" + merchant +
                           R"(","currency":"USD","currency_sign":"$"}])");
  ASSERT_TRUE(review);
  platform::AlertView::discardAll();  // no PayPal record: payment not set up
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap("Fast checkout through Google"));
  ASSERT_TRUE(waitForTop<GoogleCheckoutViewController>()) << "the service knows the merchant";
  auto posts = server->requestsTo("/api/checkout/v2/checkoutForm/Merchant/" + merchant);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_TRUE(posts[0].query.empty());
}

TEST_F(ShopPayment, TheMerchantsCartPageLeadsBackToTheReview) {
  fillReferenceCart();
  auto review = openReview();
  ASSERT_TRUE(review);
  EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
  window->layoutIfNeeded();
  ASSERT_TRUE(driver.tap("Fast checkout through Google"));
  auto step = waitForTop<GoogleCheckoutViewController>();
  ASSERT_TRUE(step);
  ASSERT_TRUE(pageShown(*step->webview));
  ASSERT_TRUE(driver.tap("Edit cart"));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(top(), review);
  EXPECT_EQ(cartRows(), 2u);
}

// What a buyer meets for each catalogue price: the product list's and the
// page's price, whether Add to Cart takes it, and, for a cart holding it
// (as a cart kept from before may), the review's amounts and what each of
// the three ways to pay sends. Not for sale: nothing is sent anywhere.
TEST_F(ShopPayment, EveryPriceIsReadExactlyAndEachWayToPaySendsTheCentsShown) {
  struct Case {
    const char* price;
    const char* line;  // list row, page and cart row
    const char *subtotal, *tax, *total;
    const char *library, *expressItem, *expressOrder, *formPrice;  // nullptr: not for sale
  };
  const char* const kNo = "Not for sale";
  const char* const kNone = "\u2014";
  const Case cases[] = {
      {"2.50", "$2.50", "$2.50", "$0.25", "$2.75", "2.75", "2.50", "2.75", "2.50"},
      {" 3.10 ", "$3.10", "$3.10", "$0.31", "$3.41", "3.41", "3.10", "3.41", "3.10"},
      {"1,000.00", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"1e309", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"abc", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"nan", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"0", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"0.001", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"-5", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"2.005", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
      {"19.9999", kNo, kNone, kNone, kNone, nullptr, nullptr, nullptr, nullptr},
  };
  writeFixture("cart_get_category@tab_id=7.json",
               std::string(R"({"status":{"id":200},"response":{"Catagories":[{"catid":"4","catname":"Rigging"}]}})"));
  writeFixture("cart_get_stores@tab_id=7.json", paymentStoreReply(kPaymentGateways));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("price \"") + c.price + "\"");
    CartStore::clear();
    server->clearLog();
    platform::Value product{{"product_id", "1"}, {"product_name", "Rope"}, {"product_prize", c.price}};
    writeFixture("cart_get_product@tab_id=7&cat_id=4.json",
                 platform::Value{{"status", {{"id", 200}}}, {"response", {{"Products", platform::Value::array({product})}}}});
    auto shop = openShop(7);
    ASSERT_TRUE(shop);
    ASSERT_TRUE(runUntil([&] { return !shop->tableData.empty() && !shop->loading_; }));
    window->layoutIfNeeded();
    ASSERT_TRUE(driver.tap("Rigging"));
    ASSERT_TRUE(runUntil([&] { return driver.findText("Rope") != nullptr; }));
    settleAll();
    EXPECT_TRUE(driver.findText(c.line)) << "the list row";
    ASSERT_TRUE(driver.tap("Rope"));
    window->layoutIfNeeded();
    auto page = topAs<ProductDescriptionVC>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->lblPrice->text, c.line);
    if (!c.library && std::string(c.price) == "abc") EXPECT_GOLDEN(tree(), "shop-product-not-for-sale");
    driver.tap("Add to Cart");
    if (c.library) {
      ASSERT_TRUE(driver.pressAlertButton("OK"));
      EXPECT_EQ(cartRows(), 1u);
    } else {
      EXPECT_FALSE(page->btnAddCart->enabled);
      page->addToCart();  // however it is reached
      ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
      EXPECT_EQ(onlyAlert()->title, "Not for sale");
      platform::AlertView::discardAll();
      EXPECT_EQ(cartRows(), 0u);
      Product kept;
      kept.Id = "1";
      kept.Name = "Rope";
      kept.Price = c.price;
      ASSERT_TRUE(CartStore::insertProductDetail(kept));
    }
    closeTab();

    auto review = openReview();
    ASSERT_TRUE(review);
    EXPECT_TRUE(runUntil([&] { return !review->webview->isLoading() && !review->webview->isLoadingResources(); }));
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<CartCell>(review->tblView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lblPrice->text, c.line);
    EXPECT_EQ(review->subTotalLabel->text, c.subtotal);
    EXPECT_EQ(review->taxAmountLabel->text, c.tax);
    EXPECT_EQ(review->totalAmountLabel->text, c.total);
    if (!c.library && std::string(c.price) == "abc") EXPECT_GOLDEN(withStandInPorts(tree()), "shop-review-not-for-sale");
    if (!c.library) {
      for (const char* way : {"Pay with PayPal", "PayPal Express", "Fast checkout through Google"}) {
        SCOPED_TRACE(way);
        ASSERT_TRUE(driver.tap(way));
        platform::RunLoop::main().runUntilIdle();
        ASSERT_EQ(platform::AlertView::visibleAlerts().size(), 1u);
        EXPECT_EQ(onlyAlert()->title, "Cannot be paid");
        EXPECT_EQ(onlyAlert()->message,
                  "An item in the cart has no price it can be sold at. Remove it to pay for the rest.");
        platform::AlertView::discardAll();
        EXPECT_EQ(top(), review);
      }
      EXPECT_TRUE(server->requestsTo("/paypal-payments/Pay").empty());
      EXPECT_TRUE(server->requestsTo("/paypal-api/2.0/").empty());
      EXPECT_TRUE(server->requestsTo("/api/checkout/v2/checkoutForm/Merchant/4242").empty());
    } else {
      ASSERT_TRUE(driver.tap("Pay with PayPal"));
      ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/paypal-payments/Pay").empty(); }));
      auto body = platform::parseJson(server->requestsTo("/paypal-payments/Pay").at(0).body);
      ASSERT_TRUE(body);
      EXPECT_EQ((*body)["receiverList"]["receiver"][0]["amount"], c.library);
      ASSERT_TRUE(chooseOnLibraryPage("Cancel and return to the merchant"));
      ASSERT_TRUE(runUntil([] { return !platform::PayPal::getPayPalInst().sheet(); }));
      platform::RunLoop::main().runUntilIdle();
      platform::AlertView::discardAll();

      auto step = expressCheckoutPage();
      ASSERT_TRUE(step);
      const std::string set = server->requestsTo("/paypal-api/2.0/").at(0).body;
      EXPECT_EQ(envelopeValue(set, "Amount"), c.expressItem);
      EXPECT_EQ(envelopeValue(set, "ItemTotal"), c.expressItem);
      EXPECT_EQ(envelopeValue(set, "OrderTotal"), c.expressOrder);
      ASSERT_TRUE(driver.tap("Cancel and return to the merchant"));
      platform::RunLoop::main().runUntilIdle();
      platform::AlertView::discardAll();
      EXPECT_EQ(top(), review);
      window->layoutIfNeeded();

      ASSERT_TRUE(driver.tap("Fast checkout through Google"));
      ASSERT_TRUE(waitForTop<GoogleCheckoutViewController>());
      const auto form = imitations->lastCartForm();
      EXPECT_EQ(form, (zvserver::NameValues{{"item_name_1", "Rope"}, {"item_description_1", ""},
                                            {"item_quantity_1", "1"}, {"item_price_1", c.formPrice},
                                            {"item_currency_1", "USD"}, {"tax_rate", "0.1"}}));
    }
    EXPECT_TRUE(imitations->charges().empty());
    EXPECT_EQ(cartRows(), 1u);
    platform::AlertView::discardAll();
    closeTab();
  }
}

// Two shop tabs of one business, each with its own merchant and tax: goods
// added in each are reviewed and paid in their own tab only, to that tab's
// merchant, and paying one tab leaves the other's goods in the cart.
TEST_F(ShopPayment, EachShopTabReviewsAndPaysOnlyItsOwnGoodsToItsOwnMerchant) {
  imitations = std::make_unique<zvserver::PaymentImitations>(
      *server, zvserver::PaymentImitations::Merchant{"seller_api1.example", "pw&<1>", "sig-1", "4242", {},
                                                     {"seller_api1.example", "outfitter_api1.example"}});
  struct Shop {
    int tab;
    const char *merchant, *tax, *category, *product, *price;
  };
  const Shop shops[] = {{7, "seller_api1.example", "10", "Rigging", "Rope", "2.50"},
                        {8, "outfitter_api1.example", "8.25", "Jackets", "Jacket", "40.00"}};
  for (const auto& shop : shops) {
    const std::string tab = std::to_string(shop.tab);
    writeFixture("cart_get_stores@tab_id=" + tab + ".json",
                 std::string(R"({"status":{"id":200},"response":{"Stores":[{"store_name":""}],"PaymentGateways":[)"
                             R"({"pgateway_name":"PayPal","pgateway_applicationID":"APP-1","pgateway_username":")") +
                     shop.merchant + R"(","currency":"USD","currency_sign":"$"}],"tax":")" + shop.tax + R"("}})");
    writeFixture("cart_get_category@tab_id=" + tab + ".json",
                 std::string(R"({"status":{"id":200},"response":{"Catagories":[{"catid":"4","catname":")") +
                     shop.category + R"("}]}})");
    writeFixture("cart_get_product@tab_id=" + tab + "&cat_id=4.json",
                 std::string(R"({"status":{"id":200},"response":{"Products":[{"product_id":"1","product_name":")") +
                     shop.product + R"(","product_prize":")" + shop.price + R"("}]}})");
  }
  // The same product id in both shops, added from each shop's own page.
  auto addFromPage = [&](const Shop& shop, int times) {
    auto tabShown = openShop(shop.tab);
    ASSERT_TRUE(tabShown);
    ASSERT_TRUE(runUntil([&] { return !tabShown->tableData.empty() && !tabShown->loading_; }));
    window->layoutIfNeeded();
    ASSERT_TRUE(driver.tap(shop.category));
    ASSERT_TRUE(runUntil([&] { return driver.findText(shop.product) != nullptr; }));
    settleAll();
    ASSERT_TRUE(driver.tap(shop.product));
    for (int i = 0; i < times; ++i) {
      ASSERT_TRUE(driver.tap("Add to Cart"));
      ASSERT_TRUE(driver.pressAlertButton("OK"));
    }
    closeTab();
  };
  addFromPage(shops[0], 2);
  addFromPage(shops[1], 1);
  ASSERT_EQ(cartRows(), 2u);

  struct Paid {
    const char *rows, *total, *charge;
  };
  const Paid paid[] = {{"SUBTOTAL (2 ITEMS)", "$5.50", "5.50 to seller_api1.example"},
                       {"SUBTOTAL (1 ITEMS)", "$43.30", "43.30 to outfitter_api1.example"}};
  // Both tabs kept as the tab bar keeps them, the other shop's store loaded
  // last: the first tab's cart is reviewed without its store loading again.
  struct Kept {
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::NavigationController> navigation;
  };
  std::vector<Kept> kept;
  for (const auto& shop : shops) {
    ASSERT_TRUE(openShop(shop.tab));
    kept.push_back({window, navigation});
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(shops[i].category);
    window = kept[i].window;
    navigation = kept[i].navigation;
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    driver = platform::Driver(window);
    auto badge = driver.findClass("CustomBadge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(driver.findText("1")) << "the badge counts this shop's row alone";
    ASSERT_TRUE(driver.tapView(badge->superview()));
    platform::RunLoop::main().runUntilIdle();
    window->layoutIfNeeded();
    auto review = topAs<ReviewOrderViewController>();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->products.size(), 1u);
    EXPECT_EQ(review->products[0].Name, shops[i].product);
    EXPECT_EQ(review->amountLabel->text, paid[i].rows);
    EXPECT_EQ(review->totalAmountLabel->text, paid[i].total);
    if (i == 0) EXPECT_GOLDEN(withStandInPorts(tree()), "shop-review-own-tab");
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_TRUE(chooseOnLibraryPage("Pay"));
    ASSERT_TRUE(waitForTop<TransactionVC>());
    ASSERT_EQ(imitations->charges().size(), static_cast<std::size_t>(i + 1));
    const std::string charge = imitations->charges().back();
    EXPECT_EQ(charge.substr(charge.find(' ', charge.find(' ') + 1) + 1), paid[i].charge);
    EXPECT_EQ(cartRows(), 1u - static_cast<std::size_t>(i)) << "the other shop's goods stay";
    closeTab();
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Overwrites the root page of the store's table or index name with bytes
// that mean nothing, leaving the header and the schema sound.
void damagePage(const std::filesystem::path& store, const char* name) {
  sqlite3* db = nullptr;
  long long root = 0, pageSize = 0;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_schema "
                                   "WHERE name = ?", -1, &stmt, nullptr), SQLITE_OK);
  sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    root = sqlite3_column_int64(stmt, 0);
    pageSize = sqlite3_column_int64(stmt, 1);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  ASSERT_GT(root, 1);
  std::fstream file(store, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp((root - 1) * pageSize);
  const std::string junk(static_cast<std::size_t>(pageSize), '\xff');
  file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  ASSERT_TRUE(file.good());
}

class ShopPaymentRecordsOnDisk : public ShopPayment {
 protected:
  static std::filesystem::path preferencesFile() { return platform::AppFolders::preferences() / "defaults.json"; }
  static std::filesystem::path storeFile() {
    return platform::AppFolders::documents() / platform::PaymentRecords::kFileName;
  }
  // The library's payment approved and its answer pending: on record, not known.
  void payAndLeaveItNotKnown() {
    CartStore::clear();
    fillReferenceCart();
    imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::Pending;
    ASSERT_TRUE(openReview());
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    ASSERT_TRUE(chooseOnLibraryPage("Pay"));
    ASSERT_TRUE(runUntil([&]() -> bool { return driver.findText(platform::PayPal::kNotKnownText) != nullptr; }));
  }
  // The review asks as it opens and still does not know; Pay again asks, and pays nothing.
  void reviewAndPayAgain() {
    openReview();
    EXPECT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    platform::AlertView::discardAll();
    ASSERT_TRUE(driver.tap("Pay with PayPal"));
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    EXPECT_FALSE(platform::PayPal::getPayPalInst().sheet());
    EXPECT_EQ(imitations->charges().size(), 1u);
    EXPECT_EQ(cartRows(), 2u);
  }
  // The launch as the buyer meets it: the settlement to its end, its alert showing.
  std::shared_ptr<platform::AlertView> launchAndItsAlert() {
    platform::AlertView::discardAll();
    LaunchTasks::reset();
    LaunchTasks::tabsShown();
    platform::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(runUntil([] { return !ShopLaunchSettlement::running(); }));
    platform::RunLoop::main().runUntilIdle();
    if (window) window->layoutIfNeeded();
    auto alerts = platform::AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.front();
  }
  // The launch's alert, or "(none)".
  std::string launchAlert() {
    std::string title = launchAndItsAlert() ? onlyAlert()->title : "(none)";
    platform::AlertView::discardAll();
    return title;
  }
};

TEST_F(ShopPaymentRecordsOnDisk, APaymentOnRecordOutlivesADamagedPreferencesFile) {
  const std::pair<const char*, std::function<std::string(std::string)>> damages[] = {
      {"Cut", [](std::string text) { return text.substr(0, text.size() / 2); }},
      {"Garbled", [](std::string text) { return std::regex_replace(text, std::regex("\""), "'"); }},
      {"Emptied", [](std::string) { return std::string(); }}};
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    payAndLeaveItNotKnown();
    endTheAppAndLaunchAgain();
    const std::string text = readFile(preferencesFile());
    zvtest::writeFile(preferencesFile(), damage(text));
    platform::UserDefaults::resetStandard();
    ASSERT_TRUE(platform::UserDefaults::standard().loadError());
    // The launch fetches the business's settings again; nothing brings payments back.
    const auto settings = platform::Value::parse(text);
    for (const auto& [key, value] : settings.items())
      platform::UserDefaults::standard().setObject(key, value);
    reviewAndPayAgain();
    ASSERT_EQ(platform::PaymentRecords::all().size(), 1u);
    anotherBuyer();
  }
}

TEST_F(ShopPaymentRecordsOnDisk, RecordsAnEarlierVersionKeptInThePreferencesMoveOverOnce) {
  payAndLeaveItNotKnown();
  endTheAppAndLaunchAgain();
  // As an earlier version left it: the record in the preferences, no store.
  auto record = platform::PaymentRecords::all().at(0);
  std::filesystem::remove(storeFile());
  auto prefs = platform::Value::parse(readFile(preferencesFile()));
  prefs["payment_records"] = platform::Value::array(
      {{{"id", record.id}, {"way", record.way}, {"merchant", record.merchant}, {"amount", record.amount},
        {"currency", record.currency}, {"subject", record.subject}, {"state", "not_known"},
        {"refs", {{"pay_key", record.ref("pay_key")}}}}});
  zvtest::writeFile(preferencesFile(), prefs.dump());
  platform::UserDefaults::resetStandard();

  reviewAndPayAgain();
  auto moved = platform::PaymentRecords::all();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].id, record.id);
  EXPECT_EQ(moved[0].ref("pay_key"), record.ref("pay_key"));
  EXPECT_EQ(moved[0].amount, "8.80");
  platform::UserDefaults::standard().synchronize();
  EXPECT_EQ(readFile(preferencesFile()).find("payment_records"), std::string::npos);
}

TEST_F(ShopPaymentRecordsOnDisk, AStoreWrittenBeforeGoodsWereKeptStillGuardsItsRecordsGoods) {
  payAndLeaveItNotKnown();
  endTheAppAndLaunchAgain();
  // As the version before kept it: no goods column; the subject names the rows.
  const auto record = platform::PaymentRecords::all().at(0);
  std::filesystem::remove(storeFile());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
  const std::string old =
      "CREATE TABLE PaymentRecord (seq INTEGER PRIMARY KEY AUTOINCREMENT, id TEXT NOT NULL UNIQUE, way TEXT, "
      "merchant TEXT, amount TEXT, currency TEXT, subject TEXT, state TEXT, refs TEXT);"
      "CREATE TABLE Meta (key TEXT PRIMARY KEY, value TEXT);"
      "INSERT INTO PaymentRecord (id, way, merchant, amount, currency, subject, state, refs) VALUES ('" +
      record.id + "', 'library', '" + record.merchant + "', '8.80', 'USD', '" + record.subject +
      "', 'not_known', '{\"pay_key\": \"" + record.ref("pay_key") + "\"}');";
  ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  reviewAndPayAgain();
  auto kept = platform::PaymentRecords::all();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].goods.empty());
  // The store gained the column: a new record keeps its goods.
  const auto added = platform::PaymentRecords::open(platform::kLibraryWay, "m", "1.00", "USD", "shop:7:9x2;200", {{"9", 2}});
  ASSERT_FALSE(added.id.empty());
  EXPECT_EQ(platform::PaymentRecords::find(added.id)->goods, (std::vector<std::pair<std::string, long long>>{{"9", 2}}));
}

TEST_F(ShopPaymentRecordsOnDisk, ALaunchOfABuyerWhoNeverPaidWritesNoStore) {
  // Every launch reads the records; a store made and synced for nothing costs every cold start.
  EXPECT_EQ(launchAlert(), "(none)");
  EXPECT_FALSE(std::filesystem::exists(storeFile()));
  payAndLeaveItNotKnown();
  EXPECT_TRUE(std::filesystem::exists(storeFile()));
  EXPECT_EQ(platform::PaymentRecords::all().size(), 1u);
}

TEST_F(ShopPaymentRecordsOnDisk, RecordsThatCannotBeReadAreToldOnceAtLaunchAndPaymentsGoOn) {
  const std::pair<const char*, std::function<void()>> damages[] = {
      {"StoreGarbled", [] { zvtest::writeFile(storeFile(), std::string(4096, 'x')); }},
      {"EarlierRecordsOfTheWrongType",
       [] {
         std::filesystem::remove(storeFile());
         zvtest::writeFile(preferencesFile(), R"({"payment_records": "P1-2"})");
       }},
      {"PreferencesUnreadableBeforeTheMove",
       [] {
         std::filesystem::remove(storeFile());
         zvtest::writeFile(preferencesFile(), R"({"payment_records": [{"id": "P1-2", "way")");
       }},
      // A sound header and schema over a page that no longer reads: opened as
      // it stands, it would show no record and say nothing.
      {"PageDamaged", [] { damagePage(storeFile(), "PaymentRecordSubject"); }},
      {"StoreEmptied", [] { std::filesystem::resize_file(storeFile(), 0); }},
      // Cut inside its header, or just after it: SQLite would open either as a new store.
      {"StoreCutInItsHeader", [] { std::filesystem::resize_file(storeFile(), 1); }},
      {"StoreCutAfterItsHeader", [] { std::filesystem::resize_file(storeFile(), 100); }}};
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    EXPECT_EQ(launchAlert(), "(none)");
    endTheAppAndLaunchAgain();
    const auto settings = platform::Value::parse(readFile(preferencesFile()));
    damage();
    platform::UserDefaults::resetStandard();
    // The launch fetches the business's settings again.
    for (const auto& [key, value] : settings.items())
      if (!platform::UserDefaults::standard().hasKey(key)) platform::UserDefaults::standard().setObject(key, value);
    EXPECT_EQ(launchAlert(), ShopLaunchSettlement::kLostTitle);
    EXPECT_EQ(launchAlert(), "(none)") << "told once";
    // A new payment is recorded in a store that works.
    payAndLeaveItNotKnown();
    ASSERT_EQ(platform::PaymentRecords::all().size(), 1u);
    EXPECT_EQ(imitations->charges().size(), 1u);
    anotherBuyer();
  }
  std::size_t aside = 0;
  for (const auto& name : platform::files::list(platform::AppFolders::documents()))
    if (name.rfind(std::string(platform::PaymentRecords::kFileName) + ".unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 5u) << "each unreadable store is kept for a look";
}

// A store emptied to nothing (a crashed copy, a full disk) held a payment
// that may have been made: it is told as a damaged store is, and kept
// aside, never opened as a new store that knows of no payment.
TEST_F(ShopPaymentRecordsOnDisk, AnEmptiedStoreIsToldAsDamagedNotOpenedAsNew) {
  payAndLeaveItNotKnown();
  endTheAppAndLaunchAgain();
  std::filesystem::resize_file(storeFile(), 0);
  EXPECT_EQ(launchAlert(), ShopLaunchSettlement::kLostTitle);
  EXPECT_EQ(launchAlert(), "(none)") << "told once";
  std::size_t emptyAside = 0;
  for (const auto& name : platform::files::list(platform::AppFolders::documents()))
    if (name.rfind(std::string(platform::PaymentRecords::kFileName) + ".unreadable-", 0) == 0 &&
        std::filesystem::file_size(platform::AppFolders::documents() / name) == 0)
      ++emptyAside;
  EXPECT_EQ(emptyAside, 1u);
  EXPECT_EQ(imitations->charges().size(), 1u) << "the launch charged nothing";
}

// A payment whose references no longer read (its text damaged in a sound
// store) may have been sent: never closed as never approved, it is asked by
// what it still has, the invoice id Express Checkout was sent, its own id.
TEST_F(ShopPaymentRecordsOnDisk, APaymentWhoseReferencesNoLongerReadIsAskedByItsInvoice) {
  struct Case {
    const char* name;
    bool charged;       // paid and its answer lost; else the buyer left on the checkout page
    const char* told;   // by the launch
    std::size_t kept;   // records left after it
    std::size_t rows;   // cart rows left
  };
  const Case cases[] = {{"Charged", true, ShopLaunchSettlement::kPaidTitle, 0, 0},
                        {"LeftOnTheCheckoutPage", false, ShopLaunchSettlement::kNotKnownTitle, 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    ASSERT_TRUE(openReview());
    ASSERT_TRUE(expressCheckoutPage());
    if (c.charged) {
      imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::AnswerLost;
      ASSERT_TRUE(driver.tap("Pay Now"));
      ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::Complete;
    }
    endTheAppAndLaunchAgain();
    const auto records = platform::PaymentRecords::all();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_FALSE(records[0].ref("token").empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE PaymentRecord SET refs = '{\"token\": \"EC-'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(platform::PaymentRecords::all().at(0).refsUnreadable);
    server->clearLog();

    EXPECT_EQ(launchAlert(), c.told);
    const auto asked = server->requestsTo("/paypal-api/2.0/");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].body.find("TransactionSearchReq"), std::string::npos);
    EXPECT_EQ(envelopeValue(asked[0].body, "InvoiceID"), records[0].id);
    const auto left = platform::PaymentRecords::all();
    ASSERT_EQ(left.size(), c.kept);
    if (!left.empty()) {
      EXPECT_TRUE(left[0].refsUnreadable) << "still not known at the next launch";
    }
    EXPECT_EQ(cartRows(), c.rows);
    EXPECT_EQ(imitations->charges().size(), c.charged ? 1u : 0u);
    anotherBuyer();
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The amount of each charge, in order.
std::vector<std::string> chargedAmounts(const std::vector<std::string>& charges) {
  std::vector<std::string> amounts;
  static const std::regex amount("^(?:paypal-library|express-checkout) \\S+ ([0-9.]+)");
  for (const auto& charge : charges) {
    std::smatch m;
    amounts.push_back(std::regex_search(charge, m, amount) ? m[1].str() : charge);
  }
  return amounts;
}

class ShopPaymentGuardsItsGoods : public ShopPayment {
 protected:
  // The buyer's change to the reference cart (rope 2 x 2.50, twine 3 x 1) after its payment.
  enum class Change { AddAnItem, RaiseAQuantity, RemoveAnItem };
  static void change(Change c) {
    switch (c) {
      case Change::AddAnItem: {
        Product chart;
        chart.Id = "3";
        chart.Name = "Estuary Chart";
        chart.Price = "4";
        ASSERT_TRUE(CartStore::insertProductDetail(chart));
        return;
      }
      case Change::RaiseAQuantity: ASSERT_TRUE(CartStore::updateProduct("2", "5")); return;
      case Change::RemoveAnItem: ASSERT_TRUE(CartStore::removeProduct("1")); return;
    }
  }
  // The reference cart paid by way, its answer lost: not known.
  void payAndLoseTheAnswer(bool library) {
    CartStore::clear();
    fillReferenceCart();
    ASSERT_TRUE(openReview());
    if (library) {
      imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
      ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
    } else {
      imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::AnswerLost;
      ASSERT_TRUE(expressCheckoutPage());
      ASSERT_TRUE(driver.tap("Pay Now"));
      ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    }
    EXPECT_EQ(onlyAlert()->title, library ? platform::PayPalOrderAlert::kNotKnownTitle
                                          : CheckOutWebViewController::kNotKnownTitle);
    platform::AlertView::discardAll();
    // The service answers again from here on.
    imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::Complete;
    imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::Complete;
  }
  // Pay tapped on the review by way, to its end.
  void pay(bool library) {
    if (library) {
      ASSERT_TRUE(driver.tap("Pay with PayPal"));
      if (!runUntil([] { return platform::PayPal::getPayPalInst().sheet() != nullptr ||
                                !platform::AlertView::visibleAlerts().empty(); }))
        return;
      if (platform::PayPal::getPayPalInst().sheet()) { ASSERT_TRUE(chooseOnLibraryPage("Pay")); }
    } else {
      ASSERT_TRUE(driver.tap("PayPal Express"));
      platform::RunLoop::main().runUntilIdle();
      if (!runUntil([&] { return topAs<CheckOutWebViewController>() || topAs<TransactionVC>() ||
                                 !platform::AlertView::visibleAlerts().empty(); }))
        return;
      if (auto step = topAs<CheckOutWebViewController>()) {
        ASSERT_TRUE(pageShown(*step->webview));
        ASSERT_TRUE(driver.tap("Pay Now"));
      }
    }
    runUntil([&] { return topAs<TransactionVC>() || !platform::AlertView::visibleAlerts().empty(); });
  }
};

TEST_F(ShopPaymentGuardsItsGoods, AGoodWhosePaymentWasNotKnownIsNeverPaidTwiceWhateverTheCartBecomes) {
  struct Case {
    const char* name;
    bool library;
    Change change;
    bool relaunch;
    std::vector<std::string> charged;  // the first payment, then what is left
  };
  const Case cases[] = {
      {"LibraryAddAnItem", true, Change::AddAnItem, false, {"8.80", "4.40"}},
      {"LibraryRaiseAQuantity", true, Change::RaiseAQuantity, false, {"8.80", "2.20"}},
      {"LibraryRemoveAnItem", true, Change::RemoveAnItem, false, {"8.80"}},
      {"LibraryAddAnItemAfterARelaunch", true, Change::AddAnItem, true, {"8.80", "4.40"}},
      {"ExpressAddAnItem", false, Change::AddAnItem, false, {"8.80", "4.40"}},
      {"ExpressRaiseAQuantity", false, Change::RaiseAQuantity, false, {"8.80", "2.20"}},
      {"ExpressRemoveAnItem", false, Change::RemoveAnItem, false, {"8.80"}},
      {"ExpressAddAnItemAfterARelaunch", false, Change::AddAnItem, true, {"8.80", "4.40"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    payAndLoseTheAnswer(c.library);
    if (c.relaunch) {
      endTheAppAndLaunchAgain();
      // The launch finds it paid: its goods leave the cart there and then.
      LaunchTasks::reset();
      LaunchTasks::tabsShown();
      ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
      EXPECT_EQ(onlyAlert()->title, ShopLaunchSettlement::kPaidTitle);
      platform::AlertView::discardAll();
      EXPECT_EQ(cartRows(), 0u);
    } else {
      closeTab();
    }
    change(c.change);
    // The shop's own look-up may find the payment paid and empty the cart
    // between the change and the tap on the cart: the tap then says the cart
    // is empty, and nothing is left to pay.
    if (cartRows() > 0 && (openReview() || cartRows() > 0)) {
      ASSERT_TRUE(topAs<ReviewOrderViewController>());
      if (!c.relaunch) {
        // The review asks as it opens: paid, so its goods leave the cart; the rest waits for the buyer.
        ASSERT_TRUE(runUntil([&] { return topAs<TransactionVC>() || !platform::AlertView::visibleAlerts().empty(); }));
        if (!topAs<TransactionVC>()) { EXPECT_EQ(onlyAlert()->title, ReviewOrderViewController::kPaidPartTitle); }
        platform::AlertView::discardAll();
      }
      if (!topAs<TransactionVC>()) pay(c.library);
    }
    EXPECT_EQ(chargedAmounts(imitations->charges()), c.charged);
    EXPECT_EQ(cartRows(), 0u);
    EXPECT_TRUE(platform::PaymentRecords::all().empty());
    anotherBuyer();
  }
}

TEST_F(ShopPaymentGuardsItsGoods, WhileAPaymentStaysNotKnownItsGoodsShowItAndNoWayPaysThem) {
  CartStore::clear();
  fillReferenceCart();
  imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::Pending;
  ASSERT_TRUE(openReview());
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  platform::AlertView::discardAll();
  closeTab();
  change(Change::AddAnItem);
  ASSERT_TRUE(openReview());
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
  platform::AlertView::discardAll();
  EXPECT_GOLDEN(withStandInPorts(tree()), "shop-review-goods-not-known");
  for (bool library : {true, false}) {
    pay(library);
    EXPECT_EQ(onlyAlert()->title, platform::PayPalOrderAlert::kNotKnownTitle);
    platform::AlertView::discardAll();
  }
  EXPECT_EQ(imitations->charges().size(), 1u);
  EXPECT_EQ(cartRows(), 3u);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(ShopPayment, AnExpressCheckoutAnswerThatRefusesNothingIsNotKnownAndAskedAboutNotPaidAgain) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  struct Case {
    const char* name;
    Reply reply;
    bool charged;  // what asking the service then finds
  };
  const Case cases[] = {{"SoapFault", Reply::Fault, true},
                        {"EmptyBody", Reply::EmptyBody, true},
                        {"NoAck", Reply::NoAck, true},
                        {"SuccessWithoutATransaction", Reply::NoTransaction, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->paymentReply = c.reply;
    auto review = openReview();
    ASSERT_TRUE(review);
    ASSERT_TRUE(expressCheckoutPage());
    ASSERT_TRUE(driver.tap("Pay Now"));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(onlyAlert()->title, CheckOutWebViewController::kNotKnownTitle);
    auto records = platform::PaymentRecords::all();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, platform::PaymentState::NotKnown);
    platform::AlertView::discardAll();
    ASSERT_TRUE(driver.goBack());
    platform::RunLoop::main().runUntilIdle();
    ASSERT_EQ(top(), review);
    // PayPal Express again asks first: paid ends the order, nothing taken lets the new checkout go.
    ASSERT_TRUE(driver.tap("PayPal Express"));
    if (c.charged) {
      ASSERT_TRUE(waitForTop<TransactionVC>());
      EXPECT_EQ(cartRows(), 0u);
    } else {
      ASSERT_TRUE(waitForTop<CheckOutWebViewController>());
      EXPECT_EQ(cartRows(), 2u);
    }
    EXPECT_EQ(imitations->charges().size(), c.charged ? 1u : 0u);
    anotherBuyer();
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

class ShopLaunchSettles : public ShopPaymentRecordsOnDisk {
 protected:
  // A record an earlier run left for one good of tab 7's cart.
  static platform::PaymentRecord leftOpen(const char* way, const std::string& good, long long tab = 7) {
    auto record = platform::PaymentRecords::open(way, "seller_api1.example", "1.00", "USD",
                                                 "shop:" + std::to_string(tab) + ":" + good + "x1;100", {{good, 1}});
    EXPECT_FALSE(record.id.empty());
    return record;
  }
};

// Three hundred records in one launch: those no service need be asked
// about settle at once, the rest are asked one by one; the alert names a
// few and counts the rest, and stays within the phone's screen.
TEST_F(ShopLaunchSettles, ManyPaymentsLeftOpenSettleInOneLaunchAndTheAlertFitsTheScreen) {
  writeFixture("cart_get_stores@tab_id=7.json", paymentStoreReply(kPaymentGateways));
  ASSERT_TRUE(openShop(7));
  {
    platform::PaymentRecords::Batch batch;
    for (int i = 0; i < 300; ++i) {
      // A cart order (told with the longest words); never approved; asked,
      // and not known to the service; paid, its good not in the cart.
      const auto record =
          leftOpen(i % 4 == 0 ? platform::kGoogleCheckoutWay : platform::kLibraryWay, std::to_string(1000 + i));
      if (i % 4 == 2) platform::PaymentRecords::setRef(record.id, "pay_key", "AP-UNKNOWN" + std::to_string(i));
      if (i % 4 == 3) platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
    }
  }
  auto alert = launchAndItsAlert();
  ASSERT_TRUE(alert);
  const auto left = platform::PaymentRecords::all();
  ASSERT_EQ(left.size(), 150u) << "the never approved and the paid ones are settled";
  EXPECT_EQ(server->requestsTo("/paypal-payments/PaymentDetails").size(), 75u) << "each asked once";
  EXPECT_NE(alert->message.find("And 223 more payments"), std::string::npos) << alert->message;
  EXPECT_LE(alert->contentBox()->frame().maxY(), window->bounds().height());
  EXPECT_GOLDEN(tree(), "shop-launch-many-payments");
}

// A record of a shop tab the app no longer has: no cart of it can be
// reviewed, so the launch tells it once, and Forget ends it.
TEST_F(ShopLaunchSettles, APaymentOfAShopNoLongerInTheAppIsToldOnceAndForgetEndsIt) {
  // The shop tab the app has now; tab 7's records are an earlier list's.
  writeFixture("cart_get_stores@tab_id=7.json", paymentStoreReply(kPaymentGateways));
  writeFixture("cart_get_stores@tab_id=9.json", paymentStoreReply(kPaymentGateways));
  writeFixture("cart_get_category@tab_id=9.json", std::string(R"({"status":{"id":200},"response":{"Catagories":[]}})"));
  ASSERT_TRUE(openShop(9));
  platform::UserDefaults::standard().setObject(
      "tabs", platform::Value::array({{{"tab_id", 9}, {"TabLabel", "Gifts"}}}));
  struct Case {
    const char* name;
    const char* way;
    const char* button;
    bool kept;
  };
  const Case cases[] = {{"LibraryKept", platform::kLibraryWay, "OK", true},
                        {"LibraryForgotten", platform::kLibraryWay, ShopLaunchSettlement::kForgetButton, false},
                        {"CartOrderForgotten", platform::kGoogleCheckoutWay, ShopLaunchSettlement::kForgetButton, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = leftOpen(c.way, "1");
    platform::PaymentRecords::setRef(record.id, "pay_key", "AP-UNKNOWN");
    auto alert = launchAndItsAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, ShopLaunchSettlement::kNotKnownTitle);
    EXPECT_NE(alert->message.find("1.00 USD went through is not known, and its shop is no longer in the app"),
              std::string::npos)
        << alert->message;
    if (std::string(c.name) == "LibraryKept") EXPECT_GOLDEN(tree(), "shop-launch-gone-tab");
    ASSERT_TRUE(driver.pressAlertButton(c.button));
    EXPECT_EQ(platform::PaymentRecords::all().size(), c.kept ? 1u : 0u);
    EXPECT_FALSE(launchAndItsAlert()) << "told once";
    for (const auto& r : platform::PaymentRecords::all()) platform::PaymentRecords::close(r.id);
  }
}

// Set and Do carry the record's id as the invoice id; a token that has
// expired by the next launch is settled by the service's transactions of
// that invoice: paid, or none made and the buyer may pay.
TEST_F(ShopLaunchSettles, AnExpressCheckoutWhoseTokenExpiredIsFoundByItsInvoice) {
  using Reply = zvserver::PaymentImitations::PaymentReply;
  struct Case {
    const char* name;
    Reply reply;
    const char* told;
    std::size_t charges;  // after the buyer pays what is left
  };
  const Case cases[] = {{"FoundPaid", Reply::AnswerLost, ShopLaunchSettlement::kPaidTitle, 1},
                        {"FoundNone", Reply::NoTransaction, ShopLaunchSettlement::kRefusedTitle, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CartStore::clear();
    fillReferenceCart();
    imitations->paymentReply = c.reply;
    ASSERT_TRUE(openReview());
    ASSERT_TRUE(expressCheckoutPage());
    ASSERT_TRUE(driver.tap("Pay Now"));
    ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
    const auto records = platform::PaymentRecords::all();
    ASSERT_EQ(records.size(), 1u);
    for (const char* operation : {"SetExpressCheckoutReq", "DoExpressCheckoutPaymentReq"}) {
      std::string sent;
      for (const auto& request : server->requestsTo("/paypal-api/2.0/"))
        if (request.body.find(operation) != std::string::npos) sent = request.body;
      EXPECT_EQ(envelopeValue(sent, "InvoiceID"), records[0].id) << operation;
    }
    imitations->paymentReply = Reply::Complete;
    imitations->expireTokens();
    endTheAppAndLaunchAgain();
    auto alert = launchAndItsAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, c.told) << alert->message;
    const auto searched = server->requestsTo("/paypal-api/2.0/").back().body;
    EXPECT_NE(searched.find("TransactionSearchReq"), std::string::npos);
    EXPECT_EQ(envelopeValue(searched, "InvoiceID"), records[0].id);
    EXPECT_TRUE(platform::PaymentRecords::all().empty());
    platform::AlertView::discardAll();
    // Nothing was paid: the buyer pays the cart, once.
    if (cartRows() > 0) {
      ASSERT_TRUE(openReview());
      ASSERT_TRUE(expressCheckoutPage());
      ASSERT_TRUE(driver.tap("Pay Now"));
      ASSERT_TRUE(waitForTop<TransactionVC>());
    }
    EXPECT_EQ(cartRows(), 0u);
    EXPECT_EQ(imitations->charges().size(), c.charges);
    anotherBuyer();
  }
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// The launch's settlement of paid records, in a process of its own that
// runs it to its end; false when it did not end.
bool settleInAChild(pid_t& child) {
  child = fork();
  if (child == 0) {
    ShopLaunchSettlement::start();
    const bool ended =
        platform::RunLoop::main().runUntil([] { return !ShopLaunchSettlement::running(); }, platform::Duration(60.0));
    ::_exit(ended ? 0 : 1);
  }
  return child > 0;
}

// Rows of tab 7 of that quantity, read behind the store's back (as another
// process reads them); -1 while the file is busy.
int rowsOfQuantity(const char* quantity) {
  sqlite3* db = nullptr;
  int count = -1;
  if (sqlite3_open_v2(CartStore::databasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from Product where quantity = ?", -1, &stmt, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, quantity, -1, SQLITE_STATIC);
      if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return count;
}

// The app killed after a paid record's units left the cart and before the
// record was closed: the next launch closes it without taking its units
// again, so a unit of the same product the buyer added since stays. The
// launch runs in child processes (the one killed, then the next launch) so
// that this process's threads never meet a fork.
TEST(ShopLaunchKilled, PaidUnitsLeaveTheCartOnceWhereverTheAppIsEnded) {
  constexpr int kPaid = 300;
  bool killedBetween = false;
  for (int round = 0; round < 8 && !killedBetween; ++round) {
    SCOPED_TRACE(round);
    platform::AppFolders::setRoot(platform::AppFolders::root().parent_path() / ("round-" + std::to_string(round)));
    platform::UserDefaults::resetStandard();
    ASSERT_TRUE(CartStore::getProducts());
    {
      // Every other record paid for one unit of a row that holds two (one
      // added since); the rest never sent for approval.
      platform::PaymentRecords::Batch batch;
      std::string rows = "begin;";
      for (int i = 0; i < 2 * kPaid; ++i) {
        const std::string good = std::to_string(1000 + i);
        auto record = platform::PaymentRecords::open(platform::kLibraryWay, "seller", "1.00", "USD",
                                                     "shop:7:" + good + "x1;100", {{good, 1}});
        if (i % 2 == 0) continue;
        platform::PaymentRecords::setState(record.id, platform::PaymentState::Paid);
        rows += "insert into Product (Id, Name, Price, quantity, tabId) values ('" + good + "', 'Rope', '1.00', '2', '7');";
      }
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(CartStore::databasePath().c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, (rows + "commit;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    pid_t child = 0;
    ASSERT_TRUE(settleInAChild(child));
    // Killed the moment the cart shows a unit gone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (rowsOfQuantity("1") <= 0 && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const auto open = platform::PaymentRecords::all().size();
    killedBetween = WIFSIGNALED(status) && open > 0 && rowsOfQuantity("1") > 0;

    ASSERT_TRUE(settleInAChild(child));
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(platform::PaymentRecords::all().empty());
    EXPECT_EQ(rowsOfQuantity("1"), kPaid) << "each paid unit left once, what was added since stayed";
    EXPECT_EQ(rowsOfQuantity("2"), 0);
  }
  EXPECT_TRUE(killedBetween) << "no round ended the app between the cart's change and the records' closing";
}

// The review opened while the launch is still asking Express Checkout about
// a payment: both ask through the one client, the review's request takes the
// place of the launch's, and the launch hears that its own was cancelled
// rather than nothing, so it ends (the payment still not known to it) and
// its alert shows, instead of waiting for good.
TEST_F(ShopLaunchSettles, ALaunchWhoseExpressRequestAnotherScreenReplacedStillEnds) {
  CartStore::clear();
  fillReferenceCart();
  imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::AnswerLost;
  ASSERT_TRUE(openReview());
  ASSERT_TRUE(expressCheckoutPage());
  ASSERT_TRUE(driver.tap("Pay Now"));
  ASSERT_TRUE(runUntil([] { return !platform::AlertView::visibleAlerts().empty(); }));
  imitations->paymentReply = zvserver::PaymentImitations::PaymentReply::Complete;
  endTheAppAndLaunchAgain();
  server->clearLog();

  // Each answer of the service comes a moment late, so the launch's is still on its way.
  server->setFault("/paypal-api/2.0/", zvserver::Fault::delayed(std::chrono::milliseconds(300)));
  LaunchTasks::reset();
  LaunchTasks::tabsShown();
  ASSERT_TRUE(runUntil([&] { return !server->requestsTo("/paypal-api/2.0/").empty(); }));
  ASSERT_TRUE(ShopLaunchSettlement::running());
  ASSERT_TRUE(openReview());
  EXPECT_TRUE(runUntil([] { return !ShopLaunchSettlement::running(); })) << "the launch waits for good";
  server->clearFaults();
  EXPECT_TRUE(runUntil([] { return CartStore::getBadgeValue() == 0; })) << "the review found it paid";
  EXPECT_EQ(imitations->charges().size(), 1u);
  // A question to the service still on its way when the app is ended holds
  // its asker until it is answered: it is let in before the test ends.
  settleWorkUnderWay();
}

// The launch finds a payment paid and its units leave the cart; the app is
// ended the moment they have left, before the record is closed (the files
// as they stand then are what a kill leaves). The record is on disk as paid
// by then, so the next launch says it went through and closes it without
// asking the service (silent now) and without taking a unit twice.
TEST_F(ShopLaunchSettles, APaymentFoundPaidIsOnDiskAsPaidBeforeItsUnitsLeaveTheCart) {
  CartStore::clear();
  fillReferenceCart();
  imitations->libraryReply = zvserver::PaymentImitations::LibraryReply::DetailsLost;
  ASSERT_TRUE(openReview());
  ASSERT_TRUE(closeTheSheetOnAPaymentNotKnown());
  platform::AlertView::discardAll();
  // One more rope added since, not paid.
  ASSERT_TRUE(CartStore::updateProduct("1", "3"));
  endTheAppAndLaunchAgain();

  const std::filesystem::path files[] = {storeFile(), CartStore::databasePath()};
  LaunchTasks::reset();
  LaunchTasks::tabsShown();
  // The twine's row gone: the paid units have left the cart.
  ASSERT_TRUE(runUntil([] { return rowsOfQuantity("3") == 0; }));
  ASSERT_EQ(platform::PaymentRecords::all().size(), 1u) << "ended before the record was closed";
  for (const auto& file : files) {
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-journal"));
    std::filesystem::copy_file(file, file.string() + ".at-the-kill", std::filesystem::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(runUntil([] { return !ShopLaunchSettlement::running(); }));
  endTheAppAndLaunchAgain();
  for (const auto& file : files) std::filesystem::rename(file.string() + ".at-the-kill", file);

  server->setFault("/paypal-payments/PaymentDetails", zvserver::Fault::droppedConnection());
  server->clearLog();
  EXPECT_EQ(launchAlert(), ShopLaunchSettlement::kPaidTitle);
  EXPECT_TRUE(server->requestsTo("/paypal-payments/PaymentDetails").empty());
  EXPECT_TRUE(platform::PaymentRecords::all().empty());
  const auto cart = CartStore::getProducts();
  ASSERT_TRUE(cart);
  ASSERT_EQ(cart->products.size(), 1u);
  EXPECT_EQ(cart->products[0].Id, "1");
  EXPECT_EQ(cart->products[0].quantity, "1") << "the rope added since stays";
  EXPECT_EQ(imitations->charges().size(), 1u);
}

}  // namespace
}  // namespace zv
