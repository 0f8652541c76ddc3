/*
 * Shows the stored restaurant choice for a last look, posts it as a booking and tells the guest
 * how that ended. Choices are read from user defaults whenever they are needed, so the screen, the
 * posted body and the kept record come from one source. A tap runs book(), then after a delay
 * doBooking(), which posts through postBooking(). Before sending, the booking is written to a list
 * in user defaults and it leaves that list only once a clear answer arrives. While an entry
 * remains, guarding() holds back further posts for the same tab_id and date until the guest says
 * it was not booked or its day has passed.
 */
#include "features/restaurant/RestaurantConfirmViewController.h"

#include "features/restaurant/RestaurantWizard.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "framework/shell/LaunchTasks.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace zv {

using platform::Rect;
using platform::Value;
namespace keys = restaurant;

namespace {

// Builds the view in code and fills the controller's outlets on the way. If the owner is another
// kind of responder, it gets a bare white view and no outlet is set, which is why the controller
// tests its outlets for null before use.
std::shared_ptr<platform::View> buildRestaurantConfirm(platform::Responder& owner) {
  Rect frame = restaurant::screenFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* screen = dynamic_cast<RestaurantConfirmViewController*>(&owner);
  if (!screen) return view;
  // Centres a 300 point column: a frame 320 wide gives left = 10.
  double left = (frame.width() - 300) / 2;
  screen->imgBackground = restaurant::backgroundView(frame);
  view->addSubview(screen->imgBackground);
  screen->lbl_ConfirmDetails = restaurant::caption(Rect(left, 12, 300, 34), 24, true);
  screen->lbl_ConfirmDetails->textAlignment = platform::TextAlignment::Center;
  view->addSubview(screen->lbl_ConfirmDetails);
  std::shared_ptr<platform::Label>* captions[] = {&screen->lbl_Name, &screen->lbl_Area, &screen->lbl_Date,
                                                  &screen->lbl_Table};
  // Must stay in the same order as captions, because the loop pairs the two arrays by index.
  std::shared_ptr<platform::Label>* values[] = {&screen->lblName, &screen->lblArea, &screen->lblDate, &screen->lblTable};
  for (int i = 0; i < 4; ++i) {
    // Rows start at 56, 92, 128 and 164. The last one ends at 194, clear of the button at 210; a
    // fifth row would start at 200 and run into it.
    double y = 56 + 36.0 * i;
    *captions[i] = restaurant::caption(Rect(left, y, 80, 30), 15, true);
    *values[i] = restaurant::caption(Rect(left + 80, y, 220, 30), 15);
    view->addSubview(*captions[i]);
    view->addSubview(*values[i]);
  }
  screen->btnBook = restaurant::mainButton(Rect((frame.width() - 200) / 2, 210, 200, 40));
  view->addSubview(screen->btnBook);
  screen->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  screen->activityIndicator->setFrame(Rect((frame.width() - 20) / 2, 262, 20, 20));
  screen->activityIndicator->hidesWhenStopped = true;
  view->addSubview(screen->activityIndicator);
  return view;
}

// Only the value is percent-encoded, so an "&" or "=" typed by the guest cannot split the form
// body. The name goes in as it stands and must already be plain form text.
std::string formField(const char* name, const std::string& value) {
  return std::string(name) + "=" + platform::percentEncodeQueryComponent(value);
}

}  // namespace

RestaurantConfirmViewController::RestaurantConfirmViewController(std::string layout)
    : platform::ViewController(std::move(layout)) {}

// Phone and pad share one builder, which takes its measures from the screen frame. This has to run
// before either layout is asked for from the registry.
void RestaurantConfirmViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kPhoneInterfaceFile, buildRestaurantConfirm);
  registry.add(kPadInterfaceFile, buildRestaurantConfirm);
}

void RestaurantConfirmViewController::viewDidLoad() {
  const std::pair<std::shared_ptr<platform::Label>, const char*> captions[] = {{lbl_Name, "Name"},
                                                                               {lbl_Area, "Area"},
                                                                               {lbl_Date, "Date"},
                                                                               {lbl_Table, "Table"},
                                                                               {lbl_ConfirmDetails, "Confirm Details"}};
  // The captions double as keys for localizedString, so changing an English word here also changes
  // which translation is looked up.
  for (const auto& [label, text] : captions)
    if (label) label->text = localizedString(text);
  if (lblName) lblName->text = keys::stored(keys::kFirstname) + " " + keys::stored(keys::kSurname);
  if (lblArea) lblArea->text = keys::stored(keys::kArea);
  if (lblDate) lblDate->text = keys::mediumDate(keys::bookingDate());
  if (lblTable)
    lblTable->text =
        fillPlaceholders(localizedString("%@ people %@"), {keys::stored(keys::kPartySize), keys::stored(keys::kTime)});
  if (!btnBook) return;
  btnBook->setTitle(localizedString("Book"));
  // The screen holds the button and the button holds this handler. A strong pointer in the capture
  // would close that circle and keep the screen alive for good.
  std::weak_ptr<RestaurantConfirmViewController> weak = sharedAs<RestaurantConfirmViewController>();
  btnBook->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->book();
  });
}

// Reads the same stored choices as bookingIdentity(), so the entry kept in user defaults describes
// the booking that is posted. A field that tells one table from another belongs in both.
std::string RestaurantConfirmViewController::bookingBody() const {
  const std::string fields[] = {
      formField("app_code", platform::UserDefaults::standard().stringForKey("appCode")),
      "tab_id=" + std::to_string(tab_id),
      formField("sessionId", keys::stored(keys::kSessionID)),
      formField("date", keys::bookingDay()),
      formField("time", keys::stored(keys::kTime)),
      formField("size", keys::stored(keys::kPartySize)),
      formField("locationId", keys::stored(keys::kLocationID)),
      formField("correlationData", keys::stored(keys::kTimeID)),
      formField("first_name", keys::stored(keys::kFirstname)),
      formField("last_name", keys::stored(keys::kSurname)),
      formField("email", keys::stored(keys::kEmail)),
      formField("mobile", keys::stored(keys::kPhone)),
  };
  std::string body;
  // Puts "&" before each field but the first, giving "app_code=...&tab_id=...&sessionId=..." with
  // none at either end.
  for (const auto& field : fields) body += (body.empty() ? "" : "&") + field;
  return body;
}

void RestaurantConfirmViewController::book() {
  // Nothing is posted while a table of that restaurant and day may be booked.
  if (auto guard = guarding()) {
    showNotKnown(*guard);
    return;
  }
  // Disabled at once, so a second tap during the delay cannot queue a second doBooking().
  if (btnBook) btnBook->enabled = false;
  if (activityIndicator) activityIndicator->startAnimating();
  std::weak_ptr<RestaurantConfirmViewController> weak = sharedAs<RestaurantConfirmViewController>();
  // doBooking() blocks the main run loop while it waits for the answer. Returning to the loop
  // first lets the disabled button and the spinner be drawn. If the screen is gone when the delay
  // ends, the weak pointer is empty and nothing is posted.
  platform::RunLoop::main().postAfter(platform::Duration(kBookingDelay), [weak] {
    if (auto self = weak.lock()) self->doBooking();
  });
}

// The value under which a booking is kept and found again. Entries are compared whole, so a new
// key here would stop entries already stored from matching. The guest's name, e-mail and phone are
// left out and so do not reach the kept list.
Value RestaurantConfirmViewController::bookingIdentity() const {
  return Value{{"tab_id", tab_id},
               {"locationId", keys::stored(keys::kLocationID)},
               {"sessionId", keys::stored(keys::kSessionID)},
               {"date", keys::bookingDay()},
               {"time", keys::stored(keys::kTime)},
               {"size", keys::stored(keys::kPartySize)}};
}

// Returns the kept booking that stands in the way of the current choice, or nullopt when posting
// is allowed. An exact match wins over another booking with the same tab_id and date, and
// showNotKnown() words its message by which of the two it gets.
std::optional<Value> RestaurantConfirmViewController::guarding() const {
  Value kept = platform::UserDefaults::standard().objectForKey(kNotKnownKey);
  const Value identity = bookingIdentity();
  if (!kept.is_array()) return std::nullopt;
  // This very table first, so that its own words are said.
  for (const auto& booking : kept)
    if (booking == identity) return booking;
  // The restaurant may hold any table of that day: another time, party or area.
  for (const auto& booking : kept)
    if (booking.is_object() && booking.value("tab_id", Value()) == identity.value("tab_id", Value()) &&
        platform::stringValue(booking, "date") == platform::stringValue(identity, "date"))
      return booking;
  return std::nullopt;
}

// Adds or removes one booking in the kept list. Equal entries are dropped first in both cases, so
// a booking is never listed twice: with A and B kept, keep(A, true) leaves B, A and keep(A, false)
// leaves B. An empty list removes the key altogether.
void RestaurantConfirmViewController::keep(const Value& identity, bool keep) {
  auto& defaults = platform::UserDefaults::standard();
  Value kept = defaults.objectForKey(kNotKnownKey);
  Value list = Value::array();
  if (kept.is_array())
    for (const auto& booking : kept)
      if (booking != identity) list.push_back(booking);
  if (keep) list.push_back(identity);
  if (list.empty())
    defaults.removeObjectForKey(kNotKnownKey);
  else
    defaults.setObject(kNotKnownKey, list);
  // On disk before the post leaves: an app ended meanwhile still knows it.
  defaults.synchronize();
}

// Posts the booking and blocks until the answer or the timeout. The caller must read sent along
// with the result: nullopt with NotSent means nothing left the device, nullopt with NotKnown means
// the restaurant may have booked, and a record comes only with Answered, whether it confirms or
// refuses.
std::optional<Value> RestaurantConfirmViewController::postBooking(Sent& sent) {
  sent = Sent::NotSent;
  platform::UrlRequest request;
  request.url = BuildSettings::current().secureURL("/iphone/livebookings_book.php");
  // The booking carries the guest's name, e-mail and phone: never in clear.
  auto address = platform::Url::parse(request.url);
  // Leaves before sent changes and before anything is kept, so the guest may simply try again.
  if (!address || address->scheme != "https") {
    platform::logWarning("The booking was not sent: the content server's secure address is not https");
    return std::nullopt;
  }
  request.method = "POST";
  request.setHeader("Content-Type", "application/x-www-form-urlencoded");
  request.body = bookingBody();
  request.timeout = bookingTimeout;
  // From here on the restaurant may book, whatever becomes of the answer.
  sent = Sent::NotKnown;
  keep(bookingIdentity(), true);
  auto result = platform::UrlConnection::sendSynchronousRequest(request, bookingTimeout);
  if (result.error || !result.response) {
    platform::logWarning("The booking's answer did not come: " +
                         (result.error ? result.error->message : std::string("no reply")));
    return std::nullopt;
  }
  const int status = result.response->statusCode;
  auto reply = ContentRequest::parseReply(result.data);
  const Value* record = reply ? ContentRequest::answerRecord(*reply) : nullptr;
  // The restaurant refused, in its list or with an error object in its
  // place, and with a client-error status too: it read the booking and said
  // no. A server error or any other page leaves the booking not known.
  const bool refused = record && refuses(*record);
  // Status 200 passes, 409 passes only with an error in the record, and 500 does not pass even
  // with one. Returning here leaves sent at NotKnown and the booking in the kept list.
  if (!platform::isSuccessStatus(status) && !(status >= 400 && status <= 499 && refused)) {
    platform::logWarning("The booking was answered with status " + std::to_string(status));
    return std::nullopt;
  }
  // A success has to come as a list of records; a lone object is accepted only when it carries an
  // error. Anything else proves neither a booking nor a refusal.
  if (!record || (!reply->is_array() && !refused)) {
    platform::logWarning("The booking's reply is not a list of records");
    return std::nullopt;
  }
  sent = Sent::Answered;
  // The answer settles the matter, so the guard is lifted for a refusal as well as a confirmation.
  // The identity must equal the one kept before the post, or the entry would stay.
  keep(bookingIdentity(), false);
  return *record;
}

// A record with "error": null counts as no refusal, the same as one without the key.
bool RestaurantConfirmViewController::refuses(const Value& record) {
  const Value* error = platform::find(record, "error");
  return error && !error->is_null();
}

// Runs after the delay set in book() and turns the outcome of postBooking() into one alert: not
// known, not sent, refused or confirmed. The order of the tests matters, since the record may be
// read only after both cases without a reply have returned.
void RestaurantConfirmViewController::doBooking() {
  // A booking that may have been made holds back every table of its restaurant and day.
  if (auto guard = guarding()) {
    if (activityIndicator) activityIndicator->stopAnimating();
    if (btnBook) btnBook->enabled = true;
    showNotKnown(*guard);
    return;
  }
  Sent sent = Sent::NotSent;
  auto reply = postBooking(sent);
  if (activityIndicator) activityIndicator->stopAnimating();
  if (!reply && sent == Sent::NotKnown) {
    // Book stays live, but a tap names this booking instead of posting a second.
    if (btnBook) btnBook->enabled = true;
    showNotKnown(bookingIdentity());
    return;
  }
  if (!reply) {
    // Nothing was sent: say so, and let the guest try again.
    if (btnBook) btnBook->enabled = true;
    std::make_shared<platform::AlertView>(localizedString("Error"), localizedString("Connection Error"), nullptr,
                                          localizedString("Okay"))
        ->show();
    return;
  }
  if (refuses(*reply)) {
    // The restaurant's own words; a bare code tells the guest nothing.
    std::string words = ContentRequest::refusalWords(*platform::find(*reply, "error"));
    if (words.empty()) words = localizedString(kRefusedMessage);
    std::make_shared<platform::AlertView>(localizedString("Error"), words, nullptr, localizedString("Okay"))
        ->show();
    return;
  }
  auto alert = std::make_shared<platform::AlertView>(
      localizedString("Success"),
      "Confirmation Number: " + keys::wireText(reply->value("confirmation_number", Value())) +
          "\nReservationID: " + keys::wireText(reply->value("reservation_id", Value())),
      weakAs<platform::AlertViewDelegate>().lock(), localizedString("Thanks"));
  // didDismissWithButtonIndex() tells the alerts apart by this tag; without it the screen would
  // not return to the root after a success.
  alert->tag = kSuccessTag;
  alert->show();
}

namespace {

// The kept booking's party, day as the region writes it, and time, into message's three "%@".
std::string namedBooking(const char* message, const Value& booking) {
  // The fixed locale matches how the stored day is written, so the guest's region does not affect
  // how it is parsed. Only the text shown follows the region, through mediumDate().
  platform::DateFormatter day;
  day.setLocale("en_US_POSIX");
  day.setDateFormat("yyyy-MM-dd");
  std::string shown = platform::stringValue(booking, "date");
  // A day that cannot be parsed is shown as it was stored.
  if (auto parsed = day.dateFromString(shown)) shown = keys::mediumDate(*parsed);
  std::string text = localizedString(message);
  // Each pass fills the first "%@" still left, so every translation must name party, day and time
  // in that order. A value without a place left is skipped.
  for (const std::string& value : {platform::stringValue(booking, "size"), shown, platform::stringValue(booking, "time")})
    if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

// Remembers the booking named in the alert, because the answer comes later and the guard may be a
// different booking from the one now chosen.
void RestaurantConfirmViewController::showNotKnown(const Value& guard) {
  named_ = guard;
  const std::string message =
      guard == bookingIdentity() ? localizedString(kNotKnownMessage) : namedBooking(kOtherNotKnownMessage, guard);
  auto alert = std::make_shared<platform::AlertView>(localizedString(kNotKnownTitle), message,
                                                     weakAs<platform::AlertViewDelegate>().lock(),
                                                     localizedString(kKeepButton),
                                                     std::vector<std::string>{localizedString(kNotBookedButton)});
  alert->tag = kNotKnownTag;
  alert->show();
}

// Drops kept bookings whose day has passed and tells the guest about the rest in a single alert.
// It works on user defaults alone and needs no screen.
void RestaurantConfirmViewController::tellNotKnownAtLaunch() {
  auto& defaults = platform::UserDefaults::standard();
  Value kept = defaults.objectForKey(kNotKnownKey);
  if (!kept.is_array()) return;
  // Today as the bookings write their day.
  platform::DateFormatter day;
  day.setLocale("en_US_POSIX");
  day.setDateFormat("yyyy-MM-dd");
  const std::string today = day.stringFromDate(platform::Date::now());
  Value open = Value::array();
  std::vector<LaunchTasks::Finding> found;
  for (const auto& booking : kept) {
    const std::string date = platform::stringValue(booking, "date");
    // Text order equals date order for yyyy-MM-dd: "2024-03-09" sorts before "2024-03-10". A
    // booking for today is not less than today, so it stays and is told.
    if (!booking.is_object() || date < today) continue;
    open.push_back(booking);
    found.push_back({localizedString(kNotKnownTitle), namedBooking(kLaunchNotKnownMessage, booking)});
  }
  // Entries are only ever dropped here, so equal sizes mean nothing changed and the write can be
  // spared.
  if (open.size() != kept.size()) {
    if (open.empty())
      defaults.removeObjectForKey(kNotKnownKey);
    else
      defaults.setObject(kNotKnownKey, open);
    defaults.synchronize();
  }
  LaunchTasks::tellInOneAlert(found, localizedString("Bookings"), localizedString("OK"), localizedString("And %@ more."));
}

void RestaurantConfirmViewController::didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) {
  if (alert.tag == kNotKnownTag) {
    // The button is recognised by its title, not its index. Any other button leaves the booking
    // kept, and the guard stays in force.
    if (alert.buttonTitleAtIndex(buttonIndex) != localizedString(kNotBookedButton)) return;
    // The guest asked the restaurant: that table was not booked, and this one is booked now.
    keep(named_, false);
    // The entry must be gone before this call, since book() asks guarding() first. If another
    // booking for the same day is still kept, the guest is asked about that one next and nothing
    // is posted yet.
    book();
    return;
  }
  if (alert.tag != kSuccessTag) return;
  if (auto navigation = navigationController()) navigation->popToRootViewController(true);
}

}  // namespace zv
