/*
 * Runs the booking wizard: one table with a row each for location, service, time and Confirm.
 * Child screens report back through the set... methods, and each new choice looks up again whether
 * its fee is already paid. Confirm first settles earlier posts that got no answer, then
 * confirmDecision picks login, payment, an alert or the booking itself. After login or payment,
 * childViewWillAppear carries on from the note left in `beforeState`. BookingFees keeps, per slot,
 * paid fees and unanswered posts beyond this wizard's life, which is what prevents paying or
 * booking twice.
 */
#include "features/booking/ReservationBookViewController.h"

#include <cctype>
#include <cstdio>

#include "features/booking/BookingUi.h"
#include "features/booking/BusinessTime.h"
#include "features/booking/PaymentIntegrateViewController.h"
#include "features/booking/ReservationLocationViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationServiceViewController.h"
#include "features/booking/ReservationTimeViewController.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/images/ImageDecoding.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "framework/store/ObjectStore.h"
#include "platform/services/system/EventStore.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

std::shared_ptr<platform::View> buildBookingWizard(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  auto* s = dynamic_cast<ReservationBookViewController*>(&owner);
  if (!s) return view;
  s->masterTableView = std::make_shared<platform::TableView>(Rect(0, 0, frame.width(), frame.height()),
                                                             platform::TableViewStyle::Grouped);
  // Both names point to the same table, so a change made through one shows in the other.
  s->bookTableView = s->masterTableView;
  view->addSubview(s->masterTableView);
  return view;
}

}  // namespace

// One card serves two looks: title, line, description and arrow for the choices, or a centred text
// for Confirm. All views are created once and lie in the same cell; cellForRowAtIndexPath switches
// between the looks with the hidden flags, starting from the choice look set here.
ServiceApptDescriptionCell::ServiceApptDescriptionCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  setFrame(Rect(0, 0, 300, 70));
  lblTitleText = BookingUi::label(Rect(12, 10, 248, 30), 17);
  lblTitleText->font = platform::Font::boldSystemFont(17);
  lblDescriptionText = BookingUi::label(Rect(12, 46, 248, 22), 14);
  lblConfirmText = BookingUi::label(Rect(0, 0, 300, 44), 18);
  lblConfirmText->font = platform::Font::boldSystemFont(18);
  lblConfirmText->textAlignment = platform::TextAlignment::Center;
  lblConfirmText->hidden = true;
  arrowImageView = std::make_shared<platform::ImageView>(Rect(270, 18, 16, 16));
  dotLineImageView = std::make_shared<platform::ImageView>(Rect(12, 42, 248, 1));
  // The card is as wide as the table's row, a tablet's too: the texts widen
  // with it and the arrow keeps to its right edge.
  for (const auto& v : {lblTitleText, lblDescriptionText, lblConfirmText})
    v->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  dotLineImageView->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  arrowImageView->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           lblTitleText, lblDescriptionText, lblConfirmText, arrowImageView, dotLineImageView})
    contentView()->addSubview(v);
}

ReservationBookViewController::ReservationBookViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void ReservationBookViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildBookingWizard(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildBookingWizard(o, Rect(0, 0, 768, 911)); });
}

// Resets the wizard to its start: step, titles, background and any payment already known for the
// slot. The order of `bookStepData` must match the table's sections, because cellForRowAtIndexPath
// uses the section number as index.
void ReservationBookViewController::viewDidLoad() {
  ParentTableViewController::viewDidLoad();
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
  bookStep = 0;
  bookStepData = {localizedString("Select a Location"), localizedString("Select a Service"),
                  localizedString("Select a Time"), localizedString("Confirm")};
  if (masterTableView) {
    masterTableView->backgroundColor = platform::Color::clear();
    auto background = std::make_shared<platform::ImageView>(masterTableView->bounds());
    background->image = backgroundImage;
    background->contentMode = platform::ContentMode::ScaleAspectFill;
    masterTableView->setBackgroundView(background);
  }
  // With fewer than two locations there is nothing to choose, so the wizard starts at step 1. A
  // single one goes through setLocation, which also applies its time zone; with an empty list the
  // location stays unset.
  if (location_list.size() < 2) {
    if (!location_list.empty()) setLocation(location_list.front());
    bookStep = 1;
  }
  // Cleared so that the first appearance is not taken for a return from login or payment.
  beforeState.clear();
  recallPayment();
}

void ReservationBookViewController::viewWillAppear(bool animated) {
  ParentTableViewController::viewWillAppear(animated);
  auto shell = appDelegate();
  // When the premium design is on, this method leaves out childViewWillAppear, and with it the
  // follow-up to login or payment and the table reload.
  if (!shell || !shell->premiumDesignEnabled) childViewWillAppear(animated);
}

void ReservationBookViewController::viewDidAppear(bool animated) {
  ParentTableViewController::viewDidAppear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationBookViewController::viewDidDisappear(bool animated) {
  ParentTableViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// The zone has to be set before recallPayment, because the slot's day is worked out in the
// business zone and a paid fee is found by that day. A location without a "timezone" leaves the
// current zone in place.
void ReservationBookViewController::setLocation(const Value& chosen) {
  location = chosen;
  // Every location brings its own zone; the days and the booking follow it.
  if (const Value* zone = platform::find(location, "timezone"); zone && !zone->is_null())
    BusinessTime::setZone(platform::doubleValue(*zone));
  recallPayment();
}

// The service decides both the slot and the fee, so the payment on hand may no longer fit and is
// looked up again.
void ReservationBookViewController::setService(const Value& chosen) {
  service = chosen;
  recallPayment();
}

void ReservationBookViewController::setApptDate(platform::Date day) {
  appt_date = day;
  recallPayment();
}

void ReservationBookViewController::setApptTime(const Value& slot) {
  appt_time = slot;
  recallPayment();
}

// Takes the result of a payment and marks `beforeState`, so that the next childViewWillAppear
// books when it succeeded. Only a success with a transaction id is saved for the slot; a failed
// one stays in this wizard's fields alone.
void ReservationBookViewController::setPayment(const std::string& tranID, const std::string& method, bool success) {
  paymentTranID = tranID;
  paymentMethod = method;
  payment_success = success;
  beforeState = "PAYMENT";
  if (!success || tranID.empty()) return;
  // Kept with its slot until a booking uses it, whatever happens to this wizard.
  BookingSlot slot = currentSlot();
  // Starts from the slot's entry and not from a blank one, so fields that are not set below, such
  // as postUnanswered, keep what entryFor returned.
  BookingFee fee = BookingFees::entryFor(slot);
  fee.amount = feeAmount().value_or("");
  std::string code = platform::stringValue(service, "currency");
  fee.currency = code.empty() ? "USD" : code;
  fee.tranID = tranID;
  fee.method = method;
  fee.chargeUnanswered = false;
  BookingFees::save(fee);
}

// A fee paid for a slot is the slot's, not the wizard's: choosing the slot
// again, here or in a later wizard, finds it; other choices show none.
void ReservationBookViewController::recallPayment() {
  // Emptied first, so that each early return below leaves no payment and confirmDecision asks for
  // one when a fee is due.
  paymentTranID.clear();
  paymentMethod.clear();
  auto fee = BookingFees::find(currentSlot());
  // The amount must match as well: a fee saved as "5.00" does not count once the service asks
  // "10.00". A fee that cannot be read has no amount and so never matches.
  if (!fee || !fee->paid() || fee->amount != feeAmount()) return;
  paymentTranID = fee->tranID;
  paymentMethod = fee->method;
}

// Builds the key under which fees and unanswered posts are stored and compared. Choices not made
// yet give empty strings. The day is cut to midnight in the business zone first, so any moment of
// the same day gives the same key.
BookingSlot ReservationBookViewController::currentSlot() const {
  BookingSlot slot;
  slot.tabId = tab_id;
  slot.locationId = platform::stringValue(location, "id");
  slot.serviceId = platform::stringValue(service, "id");
  slot.serviceName = platform::stringValue(service, "name");
  if (appt_date) slot.day = BusinessTime::format(BusinessTime::startOfDay(*appt_date), "yyyy-MM-dd");
  auto slotValue = [this](const char* key) {
    const Value* v = appt_time.is_object() ? platform::find(appt_time, key) : nullptr;
    return v ? platform::stringValue(*v) : std::string();
  };
  slot.from = slotValue("from");
  slot.to = slotValue("to");
  return slot;
}

// Empty when the service's fee cannot be read, which is different from "0.00", the text for no
// fee. Callers must keep the two apart, as confirmDecision does.
std::optional<std::string> ReservationBookViewController::feeAmount() const {
  return PaymentIntegrateViewController::feeText(platform::stringValue(service, "reserv_fee"));
}

// Puts each address part on its own line and leaves out empty ones: with both parts the text has
// three lines, with only one it has two. cellForRowAtIndexPath sizes the label by the same rule.
std::string ReservationBookViewController::addressText(const Value& place) {
  std::string lines;
  std::string first = platform::stringValue(place, "address_1");
  if (!first.empty()) lines = first + "\n";
  std::string second = platform::stringValue(place, "address_2");
  if (!second.empty()) lines += second + "\n";
  return lines + platform::stringValue(place, "city") + ", " + platform::stringValue(place, "state") + "  " +
         platform::stringValue(place, "zip");
}

// A given date is cut to midnight in the business zone, but a missing one gives the present moment
// with its time of day.
platform::Date ReservationBookViewController::dateWithOutTime(std::optional<platform::Date> date) const {
  if (!date) return platform::Date::now();
  return BusinessTime::startOfDay(*date);
}

// Not only a description: it also changes `appt_date`, setting it to today when none was chosen
// and cutting it to midnight. This happens before the check for a slot, so drawing the time row is
// enough to give the wizard a date. A slot from 570 to 615 reads as 9:30 to 10:15 in the device's
// time style.
std::string ReservationBookViewController::timeDescription() {
  platform::Date day = appt_date.value_or(platform::Date::now());
  // The zone comes first because startOfDay depends on it; set afterwards, the midnight could
  // belong to another day.
  if (!BusinessTime::hasZone() && location.is_object())
    BusinessTime::setZone(platform::doubleValue(location, "timezone"));
  appt_date = BusinessTime::startOfDay(day);
  if (!appt_time.is_object()) return "";
  std::string from = BusinessTime::shortTime(platform::intValue(appt_time, "from"));
  std::string to = BusinessTime::shortTime(platform::intValue(appt_time, "to"));
  auto d = BusinessTime::breakdown(*appt_date);
  // The month's short name in the device's region.
  platform::DateFormatter month;
  month.setLocale(BusinessTime::deviceLocale());
  // The formatter needs the same offset as the day and year around it. Without it, midnight on the
  // first of a month could be shown with the previous month's name.
  month.setTimeZoneOffset(BusinessTime::offsetSeconds());
  month.setDateFormat("MMM");
  std::string date = std::to_string(d.day) + "-" + month.stringFromDate(*appt_date) + "-" + std::to_string(d.year);
  return fillPlaceholders(localizedString("%@ - %@ to %@"), {date, from, to});
}

// Measures the address once and keeps the result in the location record itself, so choosing
// another location through setLocation drops it along with the old record. If each line measures
// 17, an address with one street line gives 20 + 20 + 49 = 89, and a second line adds 20. Without
// a first address line the row keeps the plain height of 44, and nothing is stored.
double ReservationBookViewController::locationRowHeight() {
  if (location.is_object() && platform::isNonEmptyString(location, "height"))
    return platform::doubleValue(location, "height");
  std::string first = platform::stringValue(location, "address_1");
  if (first.empty()) return 44;
  // The font size and the width of 248 are those of the description label on a 300-point card;
  // change them together, or the row will not fit its text. `measurer`, when set, replaces the
  // platform's measuring.
  auto measure = measurer ? measurer : [](const std::string& text) {
    return platform::measureText(text, platform::Font::systemFont(14), 248).height;
  };
  double h = measure(first) + 3;
  std::string second = platform::stringValue(location, "address_2");
  if (!second.empty()) h += measure(second) + 3;
  h += measure(platform::stringValue(location, "city") + ", " + platform::stringValue(location, "state") + "  " +
               platform::stringValue(location, "zip")) +
       3;
  // Room for the title and the dotted line above the address, whose label starts at 46.
  h += 44 + 5;
  char text[64];
  // Stored as text because the check at the top looks for a non-empty string; a number would not
  // be recognised and the height would be measured each time.
  std::snprintf(text, sizeof text, "%f", h);
  location["height"] = text;
  return h;
}

std::optional<double> ReservationBookViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                             platform::IndexPath indexPath) {
  // A row of 70 has room for the description label, which ends at 46 + 22 = 68. The service row
  // takes that height only once a service is chosen.
  switch (indexPath.section) {
    case 0: return locationRowHeight();
    case 1: return platform::isNonEmptyString(service, "name") ? 70 : 44;
    case 2: return 70;
    default: return 44;
  }
}

// Fills a new or reused card for one section. A reused card may come from any other row, so the
// background, hidden flags, line count and font fitting are all set again before the row's own
// text goes in.
std::shared_ptr<platform::TableViewCell> ReservationBookViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ServiceApptDescriptionCell>(
      tableView.dequeueReusableCell(ServiceApptDescriptionCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ServiceApptDescriptionCell>();
  // A row that showed the confirm button before gets its text background back.
  auto background = cell->backgroundView();
  if (!background || background->tag != ServiceApptDescriptionCell::kBackgroundTag) {
    auto text = std::make_shared<platform::ImageView>(cell->frame());
    text->tag = ServiceApptDescriptionCell::kBackgroundTag;
    text->backgroundColor = platform::Color::clear();
    // The decoded picture is kept for later cards. Until the first decoding is done, each card
    // starts its own and gets the picture in the callback; both pointers are weak, as the card or
    // the wizard may be gone by then.
    if (textBackground_) {
      text->image = textBackground_;
    } else {
      std::weak_ptr<platform::ImageView> weak = text;
      std::weak_ptr<ReservationBookViewController> self = sharedAs<ReservationBookViewController>();
      decodeBundleImage("textBackground-FanWall.png", [weak, self](std::shared_ptr<platform::Image> picture) {
        if (!picture) return;
        auto stretched = picture->stretchable(0, 10);
        if (auto wizard = self.lock()) wizard->textBackground_ = stretched;
        if (auto v = weak.lock()) v->image = stretched;
      });
    }
    cell->setBackgroundView(text);
  } else {
    background->setFrame(cell->frame());
  }
  cell->accessoryType = platform::TableViewCellAccessoryType::None;
  auto& store = ObjectStore::objectStore();
  int section = indexPath.section;
  bool confirmRow = section == 3;
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           cell->lblTitleText, cell->lblDescriptionText, cell->arrowImageView, cell->dotLineImageView})
    v->hidden = confirmRow;
  cell->lblConfirmText->hidden = !confirmRow;
  if (confirmRow) {
    // This view does not get kBackgroundTag here, and that is how the check above knows to replace
    // it when the card is reused for a text row.
    auto button = std::make_shared<platform::ImageView>(cell->frame());
    BookingUi::dressImageView(button);
    cell->setBackgroundView(button);
    std::string text = localizedString("Confirm");
    // The cast to unsigned char is required, since toupper is undefined for negative values and
    // the bytes of UTF-8 text may be negative as char. It works byte by byte, so in the default C
    // locale only ASCII letters change.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    cell->lblConfirmText->text = text;
    cell->lblConfirmText->textColor = store.get<platform::Color>("ButtonTextColor");
    return cell;
  }
  // Sections count from 0 and the steps shown from 1, so section 0 reads "1. " and the first
  // title. The bounds check covers a table drawn before `bookStepData` is filled.
  cell->lblTitleText->text = std::to_string(section + 1) + ". " +
                             (section < static_cast<int>(bookStepData.size()) ? bookStepData[section] : "");
  cell->lblTitleText->textColor = store.get<platform::Color>("FeatureTextColor");
  BookingUi::plainIcon(cell->arrowImageView, "nextArrow-reservation.png");
  // Puts back the defaults that the location row (three lines) and the time row (shrinking font)
  // change.
  cell->lblDescriptionText->text.clear();
  cell->lblDescriptionText->numberOfLines = 1;
  cell->lblDescriptionText->adjustsFontSizeToFitWidth = false;
  // Widths from the card's own (a phone's 300), so a reused card as wide as a tablet's row keeps its texts as wide.
  const double textWidth = cell->contentView()->bounds().width() - 52;
  if (section == 0 && platform::isNonEmptyString(location, "address_1")) {
    cell->lblDescriptionText->text = addressText(location);
    cell->lblDescriptionText->numberOfLines = 3;
    bool second = platform::isNonEmptyString(location, "address_2");
    // Allows 22 points a line: 66 for three lines, 44 for two.
    cell->lblDescriptionText->setFrame(Rect(12, 46, textWidth, second ? 66 : 44));
  } else if (section == 1) {
    cell->lblDescriptionText->text = platform::stringValue(service, "name");
    cell->lblDescriptionText->setFrame(Rect(12, 46, textWidth, 22));
  } else if (section == 2) {
    // Two two-digit hours ("10:00 AM to 10:45 AM") need the row's width up to its edge, and a smaller font at most.
    cell->lblDescriptionText->text = timeDescription();
    // On a 300-point card this is 248 + 32 = 280, so the text ends at 292. It may run below the
    // arrow, which ends at 34 while this label starts at 46.
    cell->lblDescriptionText->setFrame(Rect(12, 46, textWidth + 32, 22));
    cell->lblDescriptionText->adjustsFontSizeToFitWidth = true;
    cell->lblDescriptionText->minimumFontSize = 11;
  }
  return cell;
}

// Opens the screen for the tapped step. Each child gets this wizard as prevViewController, and its
// fields are set before openScreen shows it.
void ReservationBookViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  if (indexPath.row != 0) return;
  auto self = sharedAs<ReservationBookViewController>();
  switch (indexPath.section) {
    case 0: {
      auto list = std::make_shared<ReservationLocationViewController>();
      list->location_list = location_list;
      list->prevViewController = self;
      list->backgroundImage = backgroundImage;
      list->setTitle(localizedString("Locations"));
      listings::openScreen(*this, list);
      return;
    }
    case 1: {
      auto list = std::make_shared<ReservationServiceViewController>();
      list->prevViewController = self;
      list->backgroundImage = backgroundImage;
      list->tab_id = tab_id;
      list->setTitle(localizedString("Services"));
      listings::openScreen(*this, list);
      return;
    }
    case 2: {
      auto times = std::make_shared<ReservationTimeViewController>();
      times->service = service;
      // The service's closed weekdays are passed on as strings; a missing or non-array "rest_week"
      // leaves the list empty.
      if (const Value* closed = platform::find(service, "rest_week"); closed && closed->is_array())
        for (const Value& day : *closed) times->rest_weekdays.push_back(platform::stringValue(day));
      times->location = location;
      times->prevViewController = self;
      times->backgroundImage = backgroundImage;
      times->tab_id = tab_id;
      times->setTitle(localizedString("Appt Time"));
      listings::openScreen(*this, times);
      return;
    }
    default:
      confirm();
  }
}

// Picks the next step without doing anything, so it can be asked again after login. The order
// counts: an unreadable fee stops everything, login comes before payment, and payment before
// booking. With a fee of "5.00" a logged-in buyer gets Pay, and once `paymentTranID` is set, Book;
// a fee of "0.00" goes straight to Book.
ReservationBookViewController::ConfirmStep ReservationBookViewController::confirmDecision() const {
  // A fee that cannot be read is neither waived nor guessed at.
  auto fee = feeAmount();
  if (!fee) return ConfirmStep::FeeNotKnown;
  if (!ReservationSession::isLoggedIn()) return ConfirmStep::LogIn;
  // A fee already paid for these same choices is never paid again.
  if (*fee != "0.00" && paymentTranID.empty()) return ConfirmStep::Pay;
  return ConfirmStep::Book;
}

void ReservationBookViewController::confirm() {
  // Reset so that the success of an earlier payment cannot be taken for the result of the one
  // about to start.
  payment_success = false;
  // Lost posts can be looked up only with a session, so a buyer who is not logged in goes on to
  // the login step. When settling returns false it has already shown its alert.
  if (ReservationSession::isLoggedIn() && !settleLostBookings()) return;
  switch (confirmDecision()) {
    case ConfirmStep::LogIn: {
      auto login = std::make_shared<ReservationLoginViewController>();
      login->prevViewController = sharedAs<ReservationBookViewController>();
      login->backgroundImage = backgroundImage;
      login->setTitle(localizedString("Log In"));
      listings::openScreen(*this, login);
      return;
    }
    case ConfirmStep::FeeNotKnown:
      std::make_shared<platform::AlertView>(localizedString(kFeeNotKnownTitle), localizedString(kFeeNotKnownMessage),
                                            nullptr, localizedString("OK"))
          ->show();
      return;
    case ConfirmStep::Pay:
      openPayment();
      return;
    case ConfirmStep::Book:
      startIndicator();
      processConfirmAppt();
      return;
  }
}

// Opens the payment screen for the current slot. If the look-up gives no clear answer, it counts
// as not booked and payment goes on; only a sure match stops it.
void ReservationBookViewController::openPayment() {
  // A time the buyer already holds is not paid for again. Asked only before
  // a fee: without one, the salon's own refusal of a taken time says it.
  if (alreadyBooked(currentSlot()).value_or(false)) {
    std::make_shared<platform::AlertView>(localizedString(kAlreadyBookedTitle), localizedString(kTimeHeldMessage),
                                          nullptr, localizedString("OK"))
        ->show();
    return;
  }
  auto payment = std::make_shared<PaymentIntegrateViewController>();
  payment->prevViewController = sharedAs<ReservationBookViewController>();
  payment->tab_id = tab_id;
  payment->backgroundImage = backgroundImage;
  std::string code = platform::stringValue(service, "currency");
  payment->currency = code.empty() ? "USD" : code;
  payment->serviceName = platform::stringValue(service, "name");
  payment->servicePrice = ReservationServiceViewController::priceText(service);
  // The amount and the slot are passed together, so that the payment belongs to exactly these
  // choices. setPayment later saves the fee under the wizard's current slot.
  payment->subTotal = feeAmount().value_or("0.00");
  payment->feeSlot = currentSlot();
  payment->setTitle(localizedString("Pre-Payment"));
  listings::openScreen(*this, payment);
}

// Continues a confirm that login or payment interrupted. `beforeState` is cleared before acting,
// so coming back to the wizard again does not book or ask for payment a second time.
void ReservationBookViewController::childViewWillAppear(bool) {
  if (beforeState == "LOGIN") {
    beforeState.clear();
    // Decided anew, since the login changes the answer. If the buyer is still not logged in or the
    // fee cannot be read, neither branch runs and the table is merely reloaded.
    if (confirmDecision() == ConfirmStep::Pay) {
      openPayment();
    } else if (confirmDecision() == ConfirmStep::Book) {
      startIndicator();
      processConfirmAppt();
    }
  } else if (beforeState == "PAYMENT") {
    beforeState.clear();
    // A payment that failed or was left does not book; the choices stay and Confirm can be tapped
    // again.
    if (ReservationSession::isLoggedIn() && payment_success) {
      startIndicator();
      processConfirmAppt();
    }
  }
  // Runs on each call, because a child screen may have changed a choice the rows show.
  if (masterTableView) masterTableView->reloadData();
}

void ReservationBookViewController::startIndicator() {
  if (!activityIndicator) return;
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
}

std::string ReservationBookViewController::urlForConfirmAppt() const {
  return ReservationRequest::url("reserv_order", tab_id, {{"action", "1"}}, ReservationSession::token());
}

// Sends the slot's times as the minutes the server offered, next to the service, location and day.
// The transaction id and method are empty when no fee was paid. The day is formatted in the
// business zone, as in currentSlot, so the look-up after a lost answer compares the same text.
std::string ReservationBookViewController::bookingBody() const {
  auto slotValue = [this](const char* key) {
    const Value* v = appt_time.is_object() ? platform::find(appt_time, key) : nullptr;
    return v ? platform::stringValue(*v) : std::string();
  };
  std::string day = appt_date ? BusinessTime::format(*appt_date, "yyyy-MM-dd") : "";
  return ReservationRequest::formBody({{"d", day},
                                       {"tf", slotValue("from")},
                                       {"tt", slotValue("to")},
                                       {"i", platform::stringValue(service, "id")},
                                       {"pa", platform::stringValue(service, "reserv_fee")},
                                       {"sn", platform::stringValue(service, "name")},
                                       {"n", platform::stringValue(service, "note")},
                                       {"ti", paymentTranID},
                                       {"cm", paymentMethod},
                                       {"loc_id", platform::stringValue(location, "id")}},
                                      true);
}

bool ReservationBookViewController::bookingRefused(const Value& first) {
  return ReservationRequest::errorRefuses(first);
}

// Has three answers: true for booked, false for not booked, and empty when it could not be found
// out. Callers must not treat empty as false where a second post could follow. The request is sent
// and waited for here.
std::optional<bool> ReservationBookViewController::alreadyBooked(const BookingSlot& slot) {
  return bookedIn(ReservationRequest::send(appointmentsRequest(tab_id)), slot);
}

// Asks again for the times of the booked day and looks for this slot among them. The time
// controller is a temporary that is never shown; it serves only to build the same address as the
// time screen. Empty means the times could not be learned.
std::optional<bool> ReservationBookViewController::timeStillOffered(const BookingSlot& slot) {
  if (!appt_date) return std::nullopt;
  ReservationTimeViewController times;
  times.tab_id = tab_id;
  times.service = service;
  times.location = location;
  // Noon of the booked day: its day wherever the screen counts days from.
  times.selectedDate = BusinessTime::startOfDay(*appt_date).addingSeconds(12 * 3600);
  auto reply = ReservationRequest::send(ReservationRequest::request(times.urlForServiceTime(), std::nullopt));
  // No times that day is a list too: every one of them taken.
  if (!reply || !reply->is_array()) return std::nullopt;
  // Only a list with entries is classified; an empty one skips this check, finds no match in the
  // loop and returns false.
  if (!reply->empty() && ReservationRequest::classifyWithExpiry(reply) != ReservationRequest::Outcome::Result)
    return std::nullopt;
  for (const auto& offered : *reply)
    if (platform::stringValue(offered, "from") == slot.from && platform::stringValue(offered, "to") == slot.to)
      return true;
  return false;
}

// The same action 2 request that the history screen sends. It takes the tab as an argument and
// uses no wizard state.
platform::UrlRequest ReservationBookViewController::appointmentsRequest(long long tabId) {
  return ReservationRequest::request(
      ReservationRequest::url("reserv_order", tabId, {{"action", "2"}}, ReservationSession::token()), std::nullopt);
}

// Looks for an order with the slot's day, start, end and service name, all compared as text. A
// readable reply without an "orders" array counts as not booked, whereas a missing or refused one
// gives no answer.
std::optional<bool> ReservationBookViewController::bookedIn(const std::optional<Value>& reply, const BookingSlot& slot) {
  const Value* first = ReservationRequest::first(reply);
  // A refused look-up lists nothing: the booking is not known, not absent.
  if (!first || ReservationRequest::errorRefuses(*first)) return std::nullopt;
  const Value* orders = platform::find(*first, "orders");
  if (!orders || !orders->is_array()) return false;
  for (const auto& order : *orders)
    if (platform::stringValue(order, "date") == slot.day && platform::stringValue(order, "time_from") == slot.from &&
        platform::stringValue(order, "time_to") == slot.to &&
        platform::stringValue(order, "service_name") == slot.serviceName)
      return true;
  return false;
}

namespace {

void showBookingNotKnown(const char* message = ReservationBookViewController::kBookingNotKnownMessage) {
  std::make_shared<platform::AlertView>(localizedString(ReservationBookViewController::kBookingNotKnownTitle),
                                        localizedString(message), nullptr, localizedString("OK"))
      ->show();
}

}  // namespace

// Clears up earlier posts of this tab whose answers were lost, before a new booking starts.
// Returns true when confirming may go on; false means an alert was shown and the buyer has to tap
// Confirm again.
bool ReservationBookViewController::settleLostBookings() {
  const BookingSlot current = currentSlot();
  for (auto fee : BookingFees::all()) {
    // The chosen slot's own lost post is looked up by the booking itself.
    if (!fee.postUnanswered || fee.slot.tabId != tab_id || fee.slot == current) continue;
    auto found = alreadyBooked(fee.slot);
    // Without a clear answer the entry stays as it is, so the next confirm asks again.
    if (!found) {
      showBookingNotKnown();
      return false;
    }
    // The booking did go through, so its entry is done with. Removing it lets the next confirm
    // pass this point.
    if (*found) {
      BookingFees::remove(fee.slot);
      std::make_shared<platform::AlertView>(localizedString(kAlreadyBookedTitle), localizedString(kAlreadyBookedMessage),
                                            nullptr, localizedString("OK"))
          ->show();
      return false;
    }
    // The post is known not to have booked, so it is no longer open. A paid entry is kept for the
    // fee it holds; an unpaid one has nothing left to remember.
    fee.postUnanswered = false;
    if (fee.paid())
      BookingFees::save(fee);
    else
      BookingFees::remove(fee.slot);
  }
  return true;
}

// Posts the booking and sorts the answer into booked, refused or not known. Throughout, the slot's
// stored entry is kept in step: it is marked unanswered before the post and released only by a
// clear answer.
void ReservationBookViewController::processConfirmAppt() {
  // The booked day is midnight of the chosen day in the business zone.
  if (appt_date) appt_date = dateWithOutTime(appt_date);
  // Taken once, after the day is cut to midnight, and used to the end, so that the entry saved,
  // looked up and removed is the same one.
  BookingSlot slot = currentSlot();
  BookingFee entry = BookingFees::entryFor(slot);
  // A post whose answer was lost may have booked: posting again would book
  // twice, so the appointments are asked first.
  if (entry.postUnanswered) {
    auto found = alreadyBooked(slot);
    if (!found) {
      if (activityIndicator) activityIndicator->stopAnimating();
      showBookingNotKnown();
      return;
    }
    // The earlier post did book, so this ends just as a fresh success would, without posting
    // again.
    if (*found) {
      if (activityIndicator) activityIndicator->stopAnimating();
      booked(slot);
      return;
    }
  }
  // Saved before sending and not after: if the app ends while the post is under way, the mark is
  // still there and the next attempt asks for the appointments first.
  entry.postUnanswered = true;
  BookingFees::save(entry);
  auto reply = ReservationRequest::send(ReservationRequest::request(urlForConfirmAppt(), bookingBody()));
  if (activityIndicator) activityIndicator->stopAnimating();
  // No answer in time is no refusal: the salon may have booked.
  if (!reply) {
    // The entry is left marked as unanswered on purpose, so that the next confirm looks the slot
    // up before it posts.
    showBookingNotKnown();
    return;
  }
  const auto outcome = ReservationRequest::classifyNumeric(reply);
  // An answer that cannot be read says nothing either: the post stays
  // unanswered, and is looked up before it is posted again.
  if (outcome == ReservationRequest::Outcome::Unreadable) {
    showBookingNotKnown(kBookingUnreadableMessage);
    return;
  }
  // Element 0, or the error object the salon refused with in its place.
  const Value* first = ReservationRequest::refusalRecord(reply);
  // A refusal is a clear answer: nothing was booked, so the mark is taken off. A paid fee stays
  // stored for its slot, and recallPayment finds it when the slot is chosen again.
  if (outcome == ReservationRequest::Outcome::Refused) {
    entry.postUnanswered = false;
    if (entry.paid())
      BookingFees::save(entry);
    else
      BookingFees::remove(slot);
    // Error "9" is handled as an ended session: the user is logged out, and the look-up of offered
    // times is skipped.
    const bool loggedOut = platform::stringValue(*first, "error") == "9";
    if (loggedOut) ReservationSession::logOut();
    // Say what did not happen, why where the salon's own times show it, and
    // that a fee already paid is not lost with it.
    if (!loggedOut && timeStillOffered(slot) == false) {
      // Reached only when the slot is surely gone. An empty answer does not equal false, so an
      // unclear look-up falls through to the general message below.
      std::string message = localizedString(kTimeTaken);
      if (!paymentTranID.empty()) message += " " + localizedString(kTimeTakenFeeKept);
      std::make_shared<platform::AlertView>(localizedString(kTimeTakenTitle), message, nullptr, localizedString("OK"))
          ->show();
      return;
    }
    std::string message = localizedString(kNotBooked);
    if (!paymentTranID.empty()) message += " " + localizedString(kFeeKept);
    std::make_shared<platform::AlertView>(localizedString("Fail"), message, nullptr, localizedString("OK"))->show();
    return;
  }
  // Every reply that is neither unreadable nor refused counts as a booking.
  booked(slot);
}

// Finishes a booking, whether just posted or found by look-up. The entry goes first because its
// fee is now used and must not be offered for another booking. The reminder is made while the
// choices are still set, and closing comes last.
void ReservationBookViewController::booked(const BookingSlot& slot) {
  BookingFees::remove(slot);
  if (ReservationSession::reminder()) addReminder();
  paymentTranID.clear();
  paymentMethod.clear();
  BookingUi::close(*this);
}

// Adds the appointment to the default calendar. The slot's minutes are counted from midnight in
// the business zone, so a "from" of 570 gives 34200 seconds, which is 9:30 there. The alarm offset
// of -7200 seconds is two hours before the start.
void ReservationBookViewController::addReminder() {
  platform::Date day = dateWithOutTime(appt_date);
  platform::CalendarEvent event;
  event.title = platform::stringValue(service, "name");
  event.location = platform::stringValue(location, "address_1") + ", " + platform::stringValue(location, "city") +
                   ", " + platform::stringValue(location, "state") + " " + platform::stringValue(location, "zip");
  event.startDate = day.addingSeconds(static_cast<double>(platform::intValue(appt_time, "from")) * 60);
  event.endDate = day.addingSeconds(static_cast<double>(platform::intValue(appt_time, "to")) * 60);
  event.addAlarm({-7200});
  platform::EventStore store;
  event.calendarIdentifier = store.defaultCalendarForNewEvents().calendarIdentifier;
  store.saveEvent(event);
}

}  // namespace zv
