#include "cmd/zembravaru/DemoBookingServices.h"

#include <ctime>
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

std::size_t DemoBookingServices::bookingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return booked_.size();
}

std::vector<std::string> DemoBookingServices::charges() const {
  std::vector<std::string> out;
  for (const auto& charge : cards_.charges()) out.push_back("card-gateway " + charge.transId + " " + charge.amount);
  return out;
}

std::optional<zvserver::Reply> DemoBookingServices::orders(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon" || request.argument("tk") != kDemoSessionToken) return std::nullopt;
  auto action = request.argument("action");
  std::lock_guard<std::mutex> lock(mutex_);
  if (action == "1") return book(request);
  if (action == "4") {
    // The fixture says the cancel went through; remember it for the lists.
    if (auto id = request.argument("id")) cancelled_.insert(*id);
    return std::nullopt;
  }
  if (action != "2" || (cancelled_.empty() && booked_.empty())) return std::nullopt;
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
  for (const auto& order : booked_)
    if (!cancelled_.count(platform::stringValue(order, "id"))) kept.push_back(order);
  orders = kept;
  return zvserver::Reply{200, "application/json", reply->dump(), true};
}

std::optional<zvserver::Reply> DemoBookingServices::book(const zvserver::RecordedRequest& request) {
  auto field = [&](const char* name) { return request.argument(name).value_or(""); };
  if (field("d").empty() || field("tf").empty() || field("tt").empty()) return std::nullopt;
  // The list shows the service's price, which the booking does not carry: read it from the tab's services.
  std::string cost;
  auto services = platform::parseJson(
      readDemoFixture(fixturesDir_ / "salon" / ("reserv_items@tab_id=" + field("tab_id") + ".json")));
  if (services && services->is_array())
    for (const auto& service : *services)
      if (platform::stringValue(service, "id") == field("i")) cost = platform::stringValue(service, "price");
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char placed[32];
  std::strftime(placed, sizeof placed, "%Y-%m-%d %H:%M:%S", &utc);
  const std::string id = std::to_string(nextId_++);
  booked_.push_back(platform::Value{{"id", id},
                                    {"date", field("d")},
                                    {"time_from", field("tf")},
                                    {"time_to", field("tt")},
                                    {"service_name", field("sn")},
                                    {"placed_on", placed},
                                    {"cost", cost},
                                    {"thumbnail", ""}});
  platform::Value reply = platform::Value::array();
  reply.push_back(platform::Value{{"error", "0"}, {"id", id}});
  return zvserver::Reply{200, "application/json", reply.dump(), true};
}

}  // namespace zvdemo
