/*
 * Plays the booking, account and payment side of one business, "salon", for requests that reach
 * the content server. The constructor ties server paths to handlers, and a handler that has no
 * answer of its own returns an empty optional. Signing up issues a token, which the order and
 * gateway handlers later look up to tell a newcomer from the demo user. Booking records a time,
 * and the list of times then leaves it out. The handlers share this state under one mutex; methods
 * ending in Locked expect the caller to hold it. State lives in memory until a folder is named,
 * and is then also written to a JSON file.
 */
#include "cmd/zembravaru/DemoBookingServices.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <fstream>
#include <sstream>

#include "features/booking/BookingPaymentSettings.h"
#include "platform/foundation/Value.h"

namespace zvdemo {

namespace {

// orders() accepts this token as the demo user's, and gateways() builds a fixture's file name from
// it, so it must change together with those file names.
constexpr const char* kDemoSessionToken = "standin-session-ada";
// The demo user of the fixtures, whose address is taken.
constexpr const char* kDemoUser = "ada@rosemary.example";

// The value goes out as the single element of an array, the same shape orders() expects of its
// fixture when it looks at element 0.
zvserver::Reply jsonReply(const platform::Value& first) {
  platform::Value reply = platform::Value::array();
  reply.push_back(first);
  return zvserver::Reply{200, "application/json", reply.dump(), true};
}

// A missing file reads as an empty string rather than an error; callers take that, or the failed
// parse that follows, as having nothing to answer with.
std::string readDemoFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The handlers capture this, so the object has to stay alive and at the same address for as long
// as the server may call them.
DemoBookingServices::DemoBookingServices(zvserver::ContentServer& server, std::filesystem::path fixturesDir)
    : fixturesDir_(std::move(fixturesDir)) {
  server.setHandler("/iphone/reserv_order.php", [this](const zvserver::RecordedRequest& r) { return orders(r); });
  server.setHandler("/iphone/appuser_action.php", [this](const zvserver::RecordedRequest& r) { return accounts(r); });
  server.setHandler("/iphone/livebookings_book.php", [this](const zvserver::RecordedRequest& r) { return table(r); });
  server.setHandler("/iphone/reserv_item_time.php", [this](const zvserver::RecordedRequest& r) { return times(r); });
  server.setHandler("/iphone/reserv_payment_gateway.php",
                    [this](const zvserver::RecordedRequest& r) { return gateways(r); });
  // The payment gateways' sandboxes, imitated on the stand-in's HTTPS side.
  server.mount("/checkout", fixturesDir_ / "imitations" / "google-checkout");
  // These settings are shared by the whole process, so creating this object redirects payments for
  // everything else running in it. The port and base URL are read once here, so the server must
  // already have its final ones.
  auto& payment = zv::BookingPaymentSettings::shared();
  payment.payPalEnvironment = platform::PayPalEnvironment::Sandbox;
  payment.googleCheckoutSandbox = true;
  payment.googleCheckoutSandboxHost = "127.0.0.1:" + std::to_string(server.httpsPort());
  // The prefix given here must stay the start of the endpoint path set below, or card requests
  // miss the imitation.
  cards_.install(server, "/authorize-net");
  payment.authorizeNetProduction = false;
  payment.authorizeNetTestEndpoint = server.httpsBaseUrl() + "/authorize-net/xml/v1/request.api";
}

// Call this once, before requests arrive: what the file holds is appended to the lists in memory,
// not put in their place. Newcomers and their bookings are not in the file and last only for the
// run.
void DemoBookingServices::keepStateIn(const std::filesystem::path& folder) {
  cards_.keepStateIn(folder / "card-gateway.json");
  std::lock_guard<std::mutex> lock(mutex_);
  // Set before the file is read, so a first run, with no file yet, returns early below but still
  // saves here later.
  stateFile_ = folder / "bookings.json";
  auto state = platform::parseJson(readDemoFixture(stateFile_));
  if (!state || !state->is_object()) return;
  // Carrying the counter over keeps a new booking from getting an id used before; if that id were
  // among the cancelled ones, the new booking would be hidden from the lists.
  if (platform::has(*state, "next_id")) nextId_ = static_cast<int>(platform::intValue(*state, "next_id"));
  if (const auto* booked = platform::find(*state, "booked"); booked && booked->is_array())
    for (const auto& b : *booked) booked_.push_back(b);
  if (const auto* tables = platform::find(*state, "tables"); tables && tables->is_array())
    for (const auto& t : *tables) tables_.push_back(t);
  if (const auto* others = platform::find(*state, "others"); others && others->is_array())
    for (const auto& o : *others) othersBooked_.push_back(o);
  if (const auto* cancelled = platform::find(*state, "cancelled"); cancelled && cancelled->is_array())
    for (const auto& c : *cancelled) cancelled_.insert(platform::stringValue(c));
}

// The caller holds mutex_. Does nothing until keepStateIn() has named a file.
void DemoBookingServices::saveLocked() const {
  if (stateFile_.empty()) return;
  platform::Value booked = platform::Value::array(), cancelled = platform::Value::array(),
                  tables = platform::Value::array(), others = platform::Value::array();
  for (const auto& b : booked_) booked.push_back(b);
  for (const auto& o : othersBooked_) others.push_back(o);
  for (const auto& t : tables_) tables.push_back(t);
  for (const auto& c : cancelled_) cancelled.push_back(c);
  // The new state is written beside the old file and renamed over it, so a stop halfway through
  // the writing leaves the previous state whole.
  auto temporary = stateFile_;
  temporary += ".new";
  {
    // The inner block closes the stream, which flushes it, before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << platform::Value{{"next_id", nextId_}, {"booked", booked}, {"cancelled", cancelled}, {"tables", tables},
                          {"others", others}}.dump();
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, stateFile_, ec);
}

// Cancelled bookings still count, because cancelling notes an id and removes nothing: two orders,
// one of them cancelled, and one table give 3.
std::size_t DemoBookingServices::bookingCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::size_t count = booked_.size() + tables_.size() + othersBooked_.size();
  for (const auto& [token, list] : newcomersBooked_) count += list.size();
  return count;
}

// Searches by token and gives the newcomer's mail; the caller holds mutex_. The demo user is not
// kept among the newcomers, so that token finds nothing here.
std::optional<std::string> DemoBookingServices::newcomerOf(const std::optional<std::string>& token) {
  if (!token) return std::nullopt;
  for (const auto& [mail, account] : newcomers_)
    if (account.token == *token) return mail;
  return std::nullopt;
}

std::optional<zvserver::Reply> DemoBookingServices::accounts(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon") return std::nullopt;
  const std::string action = request.argument("action").value_or("");
  const std::string mail = request.argument("u").value_or("");
  std::lock_guard<std::mutex> lock(mutex_);
  // Signing up: an address already in use gets error 1, and a new one is logged in at once with
  // the token in the reply.
  if (action == "7") {
    if (mail.empty()) return std::nullopt;
    if (mail == kDemoUser || newcomers_.count(mail)) return jsonReply(platform::Value{{"error", "1"}});
    Newcomer account;
    account.password = request.argument("p").value_or("");
    // Taken before the account is stored, so the first newcomer gets suffix 1 and the second 2. No
    // account is removed here, so the numbers do not repeat, and a numeric suffix cannot equal the
    // demo user's token.
    account.token = "standin-session-" + std::to_string(newcomers_.size() + 1);
    account.userInfo = platform::Value{{"u", mail},
                                       {"f", request.argument("f").value_or("")},
                                       {"l", request.argument("l").value_or("")},
                                       {"c", request.argument("c").value_or("")}};
    newcomers_[mail] = account;
    return jsonReply(platform::Value{{"error", "0"}, {"token", account.token}, {"user_info", account.userInfo}});
  }
  // Logging in hands back the token from sign-up, so bookings kept under that token show up again.
  // An unknown address, the demo user's included, gets no answer from here.
  if (action == "2") {
    auto it = newcomers_.find(mail);
    if (it == newcomers_.end()) return std::nullopt;
    if (request.argument("p").value_or("") != it->second.password) return jsonReply(platform::Value{{"error", "1"}});
    return jsonReply(platform::Value{{"error", "0"}, {"token", it->second.token}, {"user_info", it->second.userInfo}});
  }
  // Recovery mails a known address; account edits and billing addresses are taken.
  if (action == "4" && newcomers_.count(request.argument("email").value_or(""))) return jsonReply(platform::Value{{"error", "0"}});
  if ((action == "8" || action == "21") && newcomerOf(request.argument("tk"))) return jsonReply(platform::Value{{"error", "0"}});
  return std::nullopt;
}

std::optional<zvserver::Reply> DemoBookingServices::gateways(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon") return std::nullopt;
  {
    // The lock covers just the token look-up; the fixture is read after it is released.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!newcomerOf(request.argument("tk"))) return std::nullopt;
  }
  // The business's gateways do not depend on who pays.
  const std::string text = readDemoFixture(fixturesDir_ / "salon" /
                                           ("reserv_payment_gateway@tab_id=" + request.argument("tab_id").value_or("") +
                                            "&tk=" + kDemoSessionToken + ".json"));
  if (text.empty()) return std::nullopt;
  return zvserver::Reply{200, "application/json", text, true};
}

// One line a charge, made of a fixed word, the transaction id and the amount, as in "card-gateway
// 7 25.00".
std::vector<std::string> DemoBookingServices::charges() const {
  std::vector<std::string> out;
  for (const auto& charge : cards_.charges()) out.push_back("card-gateway " + charge.transId + " " + charge.amount);
  return out;
}

// Action 1 books, 4 cancels and 2 lists. The lock is held to the end, as book(), newcomerOf() and
// saveLocked() rely on it.
std::optional<zvserver::Reply> DemoBookingServices::orders(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon") return std::nullopt;
  auto action = request.argument("action");
  std::lock_guard<std::mutex> lock(mutex_);
  const auto token = request.argument("tk");
  const bool newcomer = newcomerOf(token).has_value();
  // A request without a token also stops here, since an empty optional equals no string. Past this
  // line the token can be dereferenced for a newcomer.
  if (!newcomer && token != kDemoSessionToken) return std::nullopt;
  // A reference, so book() adds straight to the right list; a newcomer's list is created empty on
  // first use.
  auto& booked = newcomer ? newcomersBooked_[*token] : booked_;
  if (action == "1") return book(request, booked);
  if (action == "4") {
    // The fixture says the cancel went through; remember it for the lists.
    if (auto id = request.argument("id")) cancelled_.insert(*id);
    saveLocked();
    return newcomer ? std::optional(jsonReply(platform::Value{{"error", "0"}})) : std::nullopt;
  }
  // With nothing booked or cancelled the demo user's list would equal the fixture, so it is left
  // alone. A newcomer is always answered here, or they would see the demo user's orders.
  if (action != "2" || (!newcomer && cancelled_.empty() && booked_.empty())) return std::nullopt;
  std::string name = request.argument("order_state") == "0"
                         ? "reserv_order@action=2&order_state=0&tk=standin-session-ada.json"
                         : "reserv_order@action=2&tk=standin-session-ada.json";
  // For a newcomer too the fixture supplies the reply around the orders; only the orders inside it
  // are replaced.
  auto reply = platform::parseJson(readDemoFixture(fixturesDir_ / "salon" / name));
  if (!reply || !reply->is_array() || reply->empty() || !(*reply)[0].is_object()) return std::nullopt;
  auto& orders = (*reply)[0]["orders"];
  if (!orders.is_array()) return std::nullopt;
  platform::Value kept = platform::Value::array();
  // A newcomer has only what they booked in the run.
  if (!newcomer)
    for (const auto& order : orders)
      if (!cancelled_.count(platform::stringValue(order, "id"))) kept.push_back(order);
  for (const auto& order : booked)
    if (!cancelled_.count(platform::stringValue(order, "id"))) kept.push_back(order);
  // The service lists by day and start, the nearest first, wherever a booking came from.
  std::stable_sort(kept.begin(), kept.end(), [](const platform::Value& a, const platform::Value& b) {
    // Days compare as text, which follows the calendar only when written year first. Starts
    // compare as numbers: 540 comes before 1020, while as text it would come after. Orders with
    // equal keys keep their place, fixture ones ahead of those booked here.
    auto key = [](const platform::Value& order) {
      return std::make_pair(platform::stringValue(order, "date"),
                            platform::intValue(order, "time_from"));
    };
    return key(a) < key(b);
  });
  // orders refers into the parsed reply, so this assignment is what puts the sorted list into the
  // text sent below.
  orders = kept;
  return zvserver::Reply{200, "application/json", reply->dump(), true};
}

// The caller holds mutex_. Only an exact match of service, day, start and end counts, so with 600
// to 660 booked, 630 to 690 is still free. Cancelling a booking frees its time.
bool DemoBookingServices::takenLocked(const std::string& service, const std::string& day, const std::string& from,
                                      const std::string& to) const {
  auto taken = [&](const std::vector<platform::Value>& list) {
    for (const auto& order : list)
      if (platform::stringValue(order, "item_id") == service && platform::stringValue(order, "date") == day &&
          platform::stringValue(order, "time_from") == from &&
          platform::stringValue(order, "time_to") == to && !cancelled_.count(platform::stringValue(order, "id")))
        return true;
    return false;
  };
  if (taken(booked_) || taken(othersBooked_)) return true;
  for (const auto& [token, list] : newcomersBooked_)
    if (taken(list)) return true;
  return false;
}

// Makes the next complete booking lose its time to someone else, so a client can be shown the
// refusal on demand.
void DemoBookingServices::takeNextTimeForAnother() {
  std::lock_guard<std::mutex> lock(mutex_);
  takeNext_ = true;
}

std::optional<zvserver::Reply> DemoBookingServices::table(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon") return std::nullopt;
  const std::string reply = readDemoFixture(fixturesDir_ / "salon" / "livebookings_book.json");
  // Checked before anything is recorded, so a table is not noted when there is no reply to confirm
  // it with.
  if (reply.empty()) return std::nullopt;
  auto field = [&](const char* name) { return request.argument(name).value_or(""); };
  std::lock_guard<std::mutex> lock(mutex_);
  tables_.push_back(platform::Value{{"locationId", field("locationId")},
                                    {"date", field("date")},
                                    {"time", field("time")},
                                    {"size", field("size")},
                                    {"last_name", field("last_name")}});
  saveLocked();
  return zvserver::Reply{200, "application/json", reply, true};
}

std::optional<zvserver::Reply> DemoBookingServices::times(const zvserver::RecordedRequest& request) {
  if (request.argument("app_code") != "salon") return std::nullopt;
  // The fixture is chosen by tab alone, so each day and service starts from the same slots and
  // differs only by what is taken.
  auto slots = platform::parseJson(readDemoFixture(
      fixturesDir_ / "salon" / ("reserv_item_time@tab_id=" + request.argument("tab_id").value_or("") + ".json")));
  if (!slots || !slots->is_array()) return std::nullopt;
  // A time of the service booked already is no longer offered, to anyone.
  const std::string day = request.argument("date").value_or(""), service = request.argument("id").value_or("");
  platform::Value offered = platform::Value::array();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // With slots 600 to 660 and 660 to 720 and the first booked for service 5, that day offers
    // service 5 only the second and service 6 both. Ends are compared as text with what the
    // booking sent, so a client must send them back unchanged.
    for (const auto& slot : *slots)
      if (!takenLocked(service, day, platform::stringValue(slot, "from"), platform::stringValue(slot, "to")))
        offered.push_back(slot);
  }
  return zvserver::Reply{200, "application/json", offered.dump(), true};
}

// Runs under the lock orders() holds; booked is the list of whoever is booking.
std::optional<zvserver::Reply> DemoBookingServices::book(const zvserver::RecordedRequest& request,
                                                         std::vector<platform::Value>& booked) {
  auto field = [&](const char* name) { return request.argument(name).value_or(""); };
  // Comes before the flag is used below, so an incomplete request does not spend it.
  if (field("d").empty() || field("tf").empty() || field("tt").empty()) return std::nullopt;
  // Reads and clears the flag in one step, so one booking is affected. The time is recorded as
  // another's first, which makes the check below refuse this request and times() stop offering the
  // slot.
  if (std::exchange(takeNext_, false)) {
    othersBooked_.push_back(platform::Value{
        {"item_id", field("i")}, {"date", field("d")}, {"time_from", field("tf")}, {"time_to", field("tt")}});
    saveLocked();
  }
  // The salon books a time once; a second booking of it is refused in its words.
  if (takenLocked(field("i"), field("d"), field("tf"), field("tt"))) {
    platform::Value refused = platform::Value::array();
    refused.push_back(platform::Value{{"error", kSlotTaken}});
    return zvserver::Reply{200, "application/json", refused.dump(), true};
  }
  // The list shows the service's price, which the booking does not carry: read it from the tab's services.
  std::string cost;
  // If the tab's file or the service is not found, cost stays empty and the booking still goes
  // through.
  auto services = platform::parseJson(
      readDemoFixture(fixturesDir_ / "salon" / ("reserv_items@tab_id=" + field("tab_id") + ".json")));
  if (services && services->is_array())
    for (const auto& service : *services)
      if (platform::stringValue(service, "id") == field("i")) cost = platform::stringValue(service, "price");
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // The format fills 19 characters and a terminator, well within 32.
  char placed[32];
  std::strftime(placed, sizeof placed, "%Y-%m-%d %H:%M:%S", &utc);
  // One counter serves the demo user and newcomers alike, which lets a single set of cancelled ids
  // cover all lists.
  const std::string id = std::to_string(nextId_++);
  // The key names matter: orders() filters and sorts by id, date and time_from, and takenLocked()
  // compares item_id, date and both times.
  booked.push_back(platform::Value{{"id", id},
                                   {"date", field("d")},
                                   {"time_from", field("tf")},
                                   {"time_to", field("tt")},
                                   {"service_name", field("sn")},
                                   {"item_id", field("i")},
                                   {"placed_on", placed},
                                   {"cost", cost},
                                   {"thumbnail", ""}});
  // A newcomer's booking is not itself written, but the advanced counter is, so its id is not
  // given out again after a restart.
  saveLocked();
  platform::Value reply = platform::Value::array();
  reply.push_back(platform::Value{{"error", "0"}, {"id", id}});
  return zvserver::Reply{200, "application/json", reply.dump(), true};
}

}  // namespace zvdemo
