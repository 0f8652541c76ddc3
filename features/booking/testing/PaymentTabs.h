// The salon's reservation tab with the payment gateways' imitations on the
// stand-in (Google Checkout's sandbox under /checkout, Authorize.Net's XML
// API under /authorize-net), the demo user logged in, and the way to the
// pre-payment screen a person takes: the wizard's choices, then Confirm.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "features/booking/BookingPaymentSettings.h"
#include "features/booking/GCNetworkHandler.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationSession.h"
#include "features/booking/ReservationViewController.h"
#include "features/booking/testing/BookingTabs.h"
#include "platform/services/payment/AuthorizeNet.h"
#include "platform/services/payment/PayPal.h"
#include "platform/services/web/WebView.h"
#include "server/AuthorizeNetImitation.h"
#include "server/PaymentImitations.h"

namespace zvtest {

// The payment settings and the gateways' addresses are shared by the whole process, so SetUp
// points them at the local server and TearDown points them away again. A test that needs its
// bookings listed calls keepBookings before openPrePayment, as the wizard's requests should find
// the handler in place.
class PaymentTabs : public BookingTabs {
 protected:
  // The tk part is the token SetUp logs in with; changing one without the other would leave the
  // fixture unmatched by the demo user's requests.
  static constexpr const char* kGatewayFixture = "reserv_payment_gateway@tab_id=602&tk=standin-session-ada";
  static constexpr const char* kAnetPath = "/authorize-net/xml/v1/request.api";

  void SetUp() override {
    BookingTabs::SetUp();
    // shared() hands out a reference to the one settings object, so the copy has to be taken
    // before the first change below.
    savedPayment = zv::BookingPaymentSettings::shared();
    auto& settings = zv::BookingPaymentSettings::shared();
    settings.googleCheckoutSandbox = true;
    settings.googleCheckoutSandboxHost = "127.0.0.1:" + std::to_string(server->httpsPort());
    settings.authorizeNetProduction = false;
    settings.authorizeNetTestEndpoint = server->httpsBaseUrl() + kAnetPath;
    server->mount("/checkout", zvserver::defaultFixturesDir() / "imitations" / "google-checkout");
    // The payment library's service, knowing the salon's application id and account.
    payPal = std::make_unique<zvserver::PaymentImitations>(
        *server, zvserver::PaymentImitations::Merchant{"salon_api1.example", "pw", "sig", "1234567890",
                                                        {"APP-80W284485P519543T"}, {"payments@rosemary.example"}});
    // The Live environment itself is redirected, so code that asks for Live reaches the imitation
    // without knowing it.
    platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live, {payPal->paymentsBase(), payPal->webBase()});
    // kAnetPath begins with this same prefix; the two have to change together or the endpoint set
    // above misses the imitation.
    anet.install(*server, "/authorize-net");
    zv::ReservationSession::logIn(platform::Value{{"token", "standin-session-ada"},
                                                  {"user_info", platform::Value{{"u", "ada@rosemary.example"}}}});
  }
  // SetUp keeps a copy of the payment settings but not of the PayPal addresses, so the real ones
  // are written out here and set after the reset.
  void TearDown() override {
    BookingTabs::TearDown();
    zv::BookingPaymentSettings::shared() = savedPayment;
    zv::GCNetworkHandler::reset();
    platform::AuthNet::reset();
    platform::PayPal::reset();
    platform::PayPal::setEndpoints(platform::PayPalEnvironment::Live,
                                   {"https://svcs.paypal.com/AdaptivePayments", "https://www.paypal.com"});
  }
  // The library's sheet shows the service's approval page; choice is tapped on it.
  bool choosePayPal(const char* choice) {
    // Ready means a sheet exists, its first web view has finished loading and the page text holds
    // "Signed in". The loop returns at that first web view, so later ones are not asked.
    auto shown = [] {
      auto sheet = platform::PayPal::getPayPalInst().sheet();
      // Before the sheet appears the loop runs over an empty list and the answer is false, which
      // makes runUntil go on waiting.
      for (const auto& view : sheet ? sheet->subviews() : std::vector<std::shared_ptr<platform::View>>{})
        if (auto web = std::dynamic_pointer_cast<platform::WebView>(view))
          return !web->isLoading() && web->pageText().find("Signed in") != std::string::npos;
      return false;
    };
    // False here means the page was never ready; nothing has been tapped then.
    if (!runUntil(shown)) return false;
    window->layoutIfNeeded();
    return driver.tap(choice).ok;
  }
  // Confirm on a wizard whose service carries fee: the pre-payment screen.
  std::shared_ptr<zv::PaymentIntegrateViewController> openPrePayment(const char* fee = "15.00",
                                                                    const char* from = "540", const char* to = "570") {
    open<zv::ReservationViewController>(salonTab());
    EXPECT_TRUE(driver.tap("Schedule Reservation"));
    settleAll();
    // A failed EXPECT_TRUE is recorded but does not stop the function, so the null check is what
    // keeps the lines below from using a missing wizard.
    wizard = std::dynamic_pointer_cast<zv::ReservationBookViewController>(top());
    if (!wizard) return nullptr;
    EXPECT_TRUE(driver.tap("1. Select a Location"));
    EXPECT_TRUE(driver.tap("14 Copper Lane Harbourton, NY 10012"));
    // From here the choices are set on the wizard directly instead of being tapped, which lets the
    // caller vary the fee and the times.
    wizard->setService(platform::Value{{"id", "32"}, {"name", "Colour refresh"}, {"price", "85.5"},
                                       {"currency", ""}, {"reserv_fee", fee}});
    wizard->setApptDate({1388415600});
    wizard->setApptTime(platform::Value{{"from", from}, {"to", to}});
    wizard->setBookStep(3);
    // The step was changed from code, so the table has to build its rows again before CONFIRM can
    // be found.
    wizard->bookTableView->reloadData();
    EXPECT_TRUE(driver.tap("CONFIRM"));
    settleAll();
    // Null when Confirm led to some other screen, so callers check the result before using it.
    return std::dynamic_pointer_cast<zv::PaymentIntegrateViewController>(top());
  }
  // The stand-in's booking service keeps what it books and lists it with
  // the upcoming appointments, as the salon's own server does; reply is its
  // answer to a booking post.
  void keepBookings(std::string reply = R"([{"error":"0","id":"7101"}])") {
    // The handler holds this fixture's pointer and its own copy of reply, since it runs long after
    // keepBookings has returned.
    server->setHandler("/iphone/reserv_order.php",
                       [this, reply](const zvserver::RecordedRequest& r) -> std::optional<zvserver::Reply> {
                         // Held for the whole answer, because a booking post appends to booked and
                         // a listing reads it.
                         std::lock_guard<std::mutex> lock(bookedMutex);
                         if (r.argument("action") == "1") {
                           // A plain text search: a reply carrying "error":"1" is still sent back,
                           // but nothing is kept. A space after the colon would also make it miss.
                           if (reply.find("\"error\":\"0\"") != std::string::npos)
                             booked.push_back(platform::Value{{"id", "7101"},
                                                              {"date", r.formValue("d").value_or("")},
                                                              {"time_from", r.formValue("tf").value_or("")},
                                                              {"time_to", r.formValue("tt").value_or("")},
                                                              {"service_name", r.formValue("sn").value_or("")}});
                           return zvserver::Reply{200, "application/json", reply};
                         }
                         // Actions other than 1 and 2 get no reply from this handler.
                         if (r.argument("action") != "2") return std::nullopt;
                         // The list is wrapped as [{"orders":[...]}], and before the first booking
                         // it is [{"orders":[]}].
                         return zvserver::Reply{200, "application/json",
                                                platform::Value::array({platform::Value{{"orders", booked}}}).dump()};
                       });
  }
  // The bookings the wizard sent.
  std::vector<zvserver::RecordedRequest> bookings() const {
    std::vector<zvserver::RecordedRequest> found;
    // Listings go to the same path with another action, so the path alone does not pick out the
    // bookings.
    for (const auto& r : server->requestsTo("/iphone/reserv_order.php"))
      if (r.queryValue("action") == "1") found.push_back(r);
    return found;
  }

  zv::BookingPaymentSettings savedPayment;
  zvserver::AuthorizeNetImitation anet{"standin-anet-login", "standin-anet-transaction-key"};
  std::unique_ptr<zvserver::PaymentImitations> payPal;
  // Set by openPrePayment; null before that, or when the tap did not lead to the wizard.
  std::shared_ptr<zv::ReservationBookViewController> wizard;
  std::mutex bookedMutex;
  platform::Value booked = platform::Value::array();
};

}  // namespace zvtest
