#include "cmd/zembravaru/DemoBookingServices.h"

#include <fstream>
#include <sstream>

#include "features/booking/BookingPaymentSettings.h"
#include "platform/foundation/Value.h"

namespace zvdemo {

namespace {

constexpr const char* kDemoSessionToken = "standin-session-ada";

std::string readDemoFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

DemoBookingServices::DemoBookingServices(zvserver::ContentServer& server, std::filesystem::path fixturesDir)
    : fixturesDir_(std::move(fixturesDir)) {
  server.setHandler("/iphone/reserv_order.php", [this](const zvserver::RecordedRequest& r) { return orders(r); });
  // The payment gateways' sandboxes, imitated on the stand-in's HTTPS side.
  server.mount("/checkout", fixturesDir_ / "imitations" / "google-checkout");
  auto& payment = zv::BookingPaymentSettings::shared();
  payment.payPalEnvironment = platform::PayPalEnvironment::Sandbox;
  payment.googleCheckoutSandbox = true;
  payment.googleCheckoutSandboxHost = "127.0.0.1:" + std::to_string(server.httpsPort());
  cards_.install(server, "/authorize-net");
  payment.authorizeNetProduction = false;
  payment.authorizeNetTestEndpoint = server.httpsBaseUrl() + "/authorize-net/xml/v1/request.api";
}

std::optional<zvserver::Reply> DemoBookingServices::orders(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon" || request.argument("tk") != kDemoSessionToken) return std::nullopt;
  auto action = request.argument("action");
  std::lock_guard<std::mutex> lock(mutex_);
  if (action == "4") {
    // The fixture says the cancel went through; remember it for the lists.
    if (auto id = request.argument("id")) cancelled_.insert(*id);
    return std::nullopt;
  }
  if (action != "2" || cancelled_.empty()) return std::nullopt;
  std::string name = request.argument("order_state") == "0"
                         ? "reserv_order@action=2&order_state=0&tk=standin-session-ada.json"
                         : "reserv_order@action=2&tk=standin-session-ada.json";
  auto reply = platform::parseJson(readDemoFixture(fixturesDir_ / "salon" / name));
  if (!reply || !reply->is_array() || reply->empty() || !(*reply)[0].is_object()) return std::nullopt;
  auto& orders = (*reply)[0]["orders"];
  if (!orders.is_array()) return std::nullopt;
  platform::Value kept = platform::Value::array();
  for (const auto& order : orders)
    if (!cancelled_.count(platform::stringValue(order, "id"))) kept.push_back(order);
  orders = kept;
  return zvserver::Reply{200, "application/json", reply->dump(), true};
}

}  // namespace zvdemo
