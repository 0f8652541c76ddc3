// The payment services' addresses are settings: by default each service's
// own, and a configured one (environment or settings file) is the one the
// payments reach.
#include "cmd/zembravaru/PaymentServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/GCNetworkHandler.h"
#include "features/shop/GoogleCheckoutViewController.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/ExpressCheckout.h"
#include "platform/services/payment/PayPal.h"
#include "platform/ui/Window.h"
#include "server/ContentServer.h"

namespace {

// Starts a local HTTPS server for each test and lets the real payment clients send to it. The
// addresses under test live in process-wide objects, so whatever a test changes has to be undone
// in TearDown, or the next test would not start from the defaults.
class Payments : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before any applyPaymentServices call, which writes into this shared object.
    savedBooking = zv::BookingPaymentSettings::shared();
    folder = platform::AppFolders::root() / "payment-services";
    std::filesystem::create_directories(folder);
    zvserver::ServerOptions options;
    options.certDir = folder / "ca";
    server = std::make_unique<zvserver::ContentServer>(options);
    ASSERT_TRUE(server->start()) << server->startError();
    // The server's certificate is signed by its own authority, so the clients must be given that
    // authority's file before they can connect over HTTPS.
    platform::UrlConnection::setCaFile(server->caFile().string());
  }
  void TearDown() override {
    platform::ExpressCheckout::reset();
    platform::PayPal::reset();
    // The library's addresses are written back for both environments, since applyPaymentServices
    // overrides both; the test of the defaults reads them again.
    for (auto environment : {platform::PayPalEnvironment::Live, platform::PayPalEnvironment::Sandbox})
      platform::PayPal::setEndpoints(environment, documentedLibrary(environment));
    zv::GCNetworkHandler::reset();
    platform::AuthNet::reset();
    zv::BookingPaymentSettings::shared() = savedBooking;
    zv::GoogleCheckoutViewController::setCheckoutHost(zv::GoogleCheckoutViewController::kDefaultHost);
    platform::UrlConnection::setCaFile("");
    server->stop();
  }
  static platform::PayPal::Endpoints documentedLibrary(platform::PayPalEnvironment environment) {
    if (environment == platform::PayPalEnvironment::Sandbox)
      return {"https://svcs.sandbox.paypal.com/AdaptivePayments", "https://www.sandbox.paypal.com"};
    return {"https://svcs.paypal.com/AdaptivePayments", "https://www.paypal.com"};
  }
  // Loads settings from the given map alone: the lookup passed in stands where the process
  // environment would be read, so variables on the developer's machine do not leak in. The map is
  // taken by value, which lets the settings file's path be added without touching the caller's.
  zv::BuildSettings load(std::map<std::string, std::string> environment, const std::string& file = "") {
    if (!file.empty()) {
      // The stream is a temporary, closed at the end of this statement, so the text is on disk
      // before load reads it.
      std::ofstream(folder / "settings.json") << file;
      environment["ZV_SETTINGS_FILE"] = (folder / "settings.json").string();
    } else {
      // Names a file the fixture never writes. Pointing at settings.json instead could pick up
      // what an earlier load left in the folder.
      environment["ZV_SETTINGS_FILE"] = (folder / "none.json").string();
    }
    return zv::BuildSettings::load([&](const char* name) -> const char* {
      auto it = environment.find(name);
      return it == environment.end() ? nullptr : it->second.c_str();
    });
  }
  // The clients send in the background, so the run loop is kept turning until the server has
  // recorded a request for the path, for 10 seconds at most.
  bool reached(const std::string& path) {
    return platform::RunLoop::main().runUntil([&] { return !server->requestsTo(path).empty(); },
                                              platform::Duration(10));
  }

  std::filesystem::path folder;
  std::unique_ptr<zvserver::ContentServer> server;
  zv::BookingPaymentSettings savedBooking;
};

// One listener serves all three payment clients. Its handlers are empty because the tests judge by
// what the server received, not by how a payment ended.
struct Listener : platform::ExpressCheckoutDelegate, platform::PayPalPaymentDelegate, zv::GoogleCheckoutResponseHandler {
  void expressCheckoutFailed(const platform::Error&) override {}
  void paymentSuccessWithKey(const std::string&) override {}
  void paymentFailed() override {}
  void paymentCanceled() override {}
  void paymentNotKnownWithKey(const std::string&) override {}
  void paymentLibraryExit() override {}
  void googleCheckoutResponseReceived(const std::variant<zv::GCReply, platform::Error>&) override {}
};

TEST_F(Payments, WithoutSettingsEachServiceIsReachedAtItsOwnAddress) {
  // With no address set, every field is written back as it was read, so the checks below see the
  // clients' own defaults.
  zvdemo::applyPaymentServices(load({}));
  EXPECT_EQ(platform::ExpressCheckout::endpoints(platform::PayPalEnvironment::Live).api, "https://api-3t.paypal.com/2.0/");
  EXPECT_EQ(platform::ExpressCheckout::endpoints(platform::PayPalEnvironment::Live).web, "https://www.paypal.com");
  EXPECT_EQ(platform::PayPal::endpoints(platform::PayPalEnvironment::Live).api, "https://svcs.paypal.com/AdaptivePayments");
  EXPECT_TRUE(platform::PayPal::hasService(platform::PayPalEnvironment::Live));
  const auto& booking = zv::BookingPaymentSettings::shared();
  EXPECT_EQ(booking.authorizeNetTestEndpoint, "https://apitest.authorize.net/xml/v1/request.api");
  EXPECT_EQ(booking.authorizeNetProductionEndpoint, "https://api.authorize.net/xml/v1/request.api");
  EXPECT_EQ(booking.googleCheckoutLiveHost, "checkout.google.com");
  EXPECT_EQ(zv::GoogleCheckoutViewController::checkoutHost(), "checkout.google.com");

  // An empty payment library service in the settings file: no service, so no button.
  zvdemo::applyPaymentServices(load({}, R"({"paypal_payments_url": ""})"));
  EXPECT_FALSE(platform::PayPal::hasService(platform::PayPalEnvironment::Live));
  // The library is initialised first, so that the missing button comes from the missing service
  // and not from a missing set-up.
  platform::PayPal::initializeWithAppID("APP-1", platform::PayPalEnvironment::Live);
  EXPECT_FALSE(platform::PayPal::getPayPalInst().getPayButton([] {}));
}

TEST_F(Payments, AConfiguredAddressIsTheOneEachPaymentReaches) {
  const std::string base = server->httpsBaseUrl();
  // This setting is a host and port without a scheme, unlike the others, which are full addresses.
  // The port is known only once the server runs.
  const std::string host = "127.0.0.1:" + std::to_string(server->httpsPort());
  // The environment for three, the settings file for two.
  zvdemo::applyPaymentServices(load({{"ZV_EXPRESS_CHECKOUT_URL", base + "/ec/2.0/"},
                                     {"ZV_PAYPAL_PAYMENTS_URL", base + "/library"},
                                     {"ZV_GOOGLE_CHECKOUT_HOST", host}},
                                    R"({"card_gateway_url": ")" + base + R"(/cards/request.api", "paypal_pages_url": ")" +
                                        base + R"(/pages"})"));
  auto listener = std::make_shared<Listener>();

  auto& express = platform::ExpressCheckout::sharedPayPalECInstance();
  express.setCredentials("user", "password", "signature");
  // The request is empty on purpose: only its arrival at the configured path counts.
  express.setExpressCheckout({}, listener);
  EXPECT_TRUE(reached("/ec/2.0/"));
  // The pages address is read back rather than visited, and for the sandbox, which shows that the
  // override covers more than the live environment.
  EXPECT_EQ(platform::ExpressCheckout::endpoints(platform::PayPalEnvironment::Sandbox).web, base + "/pages");

  auto window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
  window->makeKeyAndVisible();
  platform::PayPal::initializeWithAppID("APP-1", platform::PayPalEnvironment::Live);
  platform::PayPalPayment payment;
  payment.recipient = "seller@example";
  payment.paymentCurrency = "USD";
  payment.subTotal = "1.00";
  // The payment service creates the payment; its approval page is then asked for at the configured pages.
  server->setHandler("/library/Pay", [](const zvserver::RecordedRequest&) {
    return std::optional<zvserver::Reply>(zvserver::Reply{
        200, "application/json",
        R"({"responseEnvelope":{"ack":"Success"},"payKey":"AP-1","paymentExecStatus":"CREATED"})"});
  });
  // One checkout proves two settings: the Pay call goes to the library's address from the
  // environment, and the approval page that follows to the pages address from the file.
  ASSERT_TRUE(platform::PayPal::getPayPalInst().checkoutWithPayment(payment, listener));
  EXPECT_TRUE(reached("/library/Pay"));
  EXPECT_TRUE(reached("/pages/cgi-bin/webscr"));

  // The endpoint comes from the booking settings, as it would for a real booking. Both of its
  // addresses were overridden, so either choice leads to this server.
  auto& cards = platform::AuthNet::authNetWithEnvironment(platform::AuthNetEnvironment::Test,
                                                          zv::BookingPaymentSettings::shared().authorizeNetEndpoint());
  ASSERT_TRUE(cards.purchaseWithRequest({}, [] {}));
  EXPECT_TRUE(reached("/cards/request.api"));

  // The merchant id from the content server stays one segment of the path.
  auto& google = zv::GCNetworkHandler::sharedInstance();
  // The slash and question mark are there to test escaping. Left bare, the question mark would end
  // the path at 12/34 and turn x=1 into a query, and the full path expected below would not be
  // found.
  google.merchantId = "12/34?x=1";
  google.merchantKey = "key";
  google.isSandBox = true;
  google.doGoogleCheckoutWithRequest({}, listener);
  EXPECT_TRUE(reached("/checkout/api/checkout/v2/merchantCheckoutForm/Merchant/12/34?x=1"));
  // The shop keeps its checkout host apart from the booking settings, so it is checked separately.
  EXPECT_EQ(zv::GoogleCheckoutViewController::checkoutHost(), host);
}

}  // namespace
