/*
 * Shows one appointment, taken from the `appointment` record, and can cancel it on the server.
 * Builders registered with the layout registry create the views and store them in the controller's
 * public fields; viewDidLoad then fills those fields, wires the cancel button and starts the
 * picture download. The picture comes back through finishedLoadingAnImage, and the classified
 * reply to a cancel decides between closing the screen and an alert. The opener must set
 * `appointment` and `showCancel` before the view loads, because they are read there to fill the
 * labels and to show or hide the button.
 */
#include "features/booking/ReservationApptDetailViewController.h"

#include <cctype>
#include <cstdio>

#include "features/booking/BusinessTime.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;
using platform::Value;

namespace {

// Builds the whole view tree in code and hands the views to the controller through its public
// fields. `left` shifts the 320-point column of content sideways, so one set of coordinates serves
// both screen sizes. An owner of another type gets only the coloured, empty view.
std::shared_ptr<platform::View> buildApptDetail(platform::Responder& owner, Rect frame, double left) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  auto* s = dynamic_cast<ReservationApptDetailViewController*>(&owner);
  if (!s) return view;
  auto at = [left](double x, double y, double w, double h) { return Rect(left + x, y, w, h); };
  // Uses the frame itself and not at(), so the picture covers the full width while the card and
  // texts keep to the shifted column.
  s->backgroundImageView = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  s->backgroundImageView->contentMode = platform::ContentMode::ScaleAspectFill;
  s->backgroundImageView->clipsToBounds = true;
  auto card = std::make_shared<platform::View>(at(10, 10, 300, 250));
  card->backgroundColor = platform::Color::whiteColor().withAlpha(0.9);
  card->layer.cornerRadius = 8;
  s->serviceImage = std::make_shared<platform::ImageView>(at(20, 20, 80, 80));
  s->serviceImage->contentMode = platform::ContentMode::ScaleAspectFit;
  s->serviceTitle = BookingUi::label(at(110, 20, 190, 44), 18);
  s->serviceTitle->font = platform::Font::boldSystemFont(18);
  s->serviceTitle->numberOfLines = 2;
  s->serviceCreatedDate = BookingUi::label(at(110, 66, 190, 34), 12);
  s->serviceCreatedDate->numberOfLines = 2;
  s->serviceDay = BookingUi::label(at(20, 112, 60, 34), 28);
  s->serviceDay->font = platform::Font::boldSystemFont(28);
  s->serviceMonthName = BookingUi::label(at(20, 146, 60, 20), 14);
  for (const auto& l : {s->serviceDay, s->serviceMonthName}) l->textAlignment = platform::TextAlignment::Center;
  // Wide enough for a two-digit hour ("10:45") in the 22-point font, marker beside it.
  s->timeStartDigits = BookingUi::label(at(94, 112, 68, 30), 22);
  // The time row is laid edge to edge: digits 94 to 162, marker 162 to 189, dash 189 to 201,
  // digits 201 to 269, marker 269 to 299. Widening one of them means moving all that follow, and
  // the card ends at 310.
  s->timeStartType = BookingUi::label(at(162, 118, 27, 24), 13);
  auto dash = BookingUi::label(at(189, 112, 12, 30), 22);
  dash->text = "-";
  s->timeEndsDigits = BookingUi::label(at(201, 112, 68, 30), 22);
  s->timeEndType = BookingUi::label(at(269, 118, 30, 24), 13);
  s->totalCost = BookingUi::label(at(100, 150, 190, 26), 18);
  s->cancelApptButton = std::make_shared<platform::Button>(platform::ButtonType::Custom, at(20, 200, 280, 44));
  s->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  s->activityIndicator->setFrame(Rect(frame.width() / 2 - 20, frame.height() / 2 - 20, 40, 40));
  s->activityIndicator->hidesWhenStopped = true;
  // Subviews added later are drawn on top, so the order matters: background first, then the card,
  // then the texts and button that lie on it, and the activity indicator last, over everything.
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           s->backgroundImageView, card, s->serviceImage, s->serviceTitle, s->serviceCreatedDate, s->serviceDay,
           s->serviceMonthName, s->timeStartDigits, s->timeStartType, dash, s->timeEndsDigits, s->timeEndType,
           s->totalCost, s->cancelApptButton, s->activityIndicator})
    view->addSubview(v);
  return view;
}

}  // namespace

ReservationApptDetailViewController::ReservationApptDetailViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

ReservationApptDetailViewController::~ReservationApptDetailViewController() {
  // A picture may still be loading when the screen goes away, so the loader is given up here. The
  // pointer is null when the appointment had no thumbnail.
  listings::dropLoader(serviceImageDownloader);
}

void ReservationApptDetailViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildApptDetail(o, Rect(0, 0, 320, 367), 0); });
  // The tablet layout passes 224 as `left`, which is (768 - 320) / 2 and so centres the 320-point
  // column.
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildApptDetail(o, Rect(0, 0, 768, 911), 224); });
}

// Searches a lower-cased copy but erases from the original, so the rest of the address keeps its
// letter case; ASCII lower-casing keeps the length, which makes the position valid in both. For
// example "a.png?Width=100&Height=100" becomes "a.png". The search starts over after each removal,
// so repeated suffixes go too, and it ends because every pass shortens the text.
std::string ReservationApptDetailViewController::fullSizeAddress(const std::string& thumbnail) {
  // Has to stay in lower case, since it is looked up in a lower-cased copy.
  static const std::string kSizeSuffix = "?width=100&height=100";
  std::string address = thumbnail;
  for (;;) {
    std::string lower = platform::asciiLowercase(address);
    auto at = lower.find(kSizeSuffix);
    if (at == std::string::npos) return address;
    address.erase(at, kSizeSuffix.size());
  }
}

// Splits the formatted time at its first blank: "9:30 AM" has it at position 4 and gives "9:30"
// and "AM", while "21:30" has none and is returned whole with an empty marker. Text after a second
// blank is dropped.
std::pair<std::string, std::string> ReservationApptDetailViewController::timeParts(long long minutes,
                                                                                  const std::string& localeId) {
  std::string text = BusinessTime::shortTime(minutes, localeId);
  auto blank = text.find(' ');
  if (blank == std::string::npos) return {text, ""};
  auto next = text.find(' ', blank + 1);
  return {text.substr(0, blank), text.substr(blank + 1, next == std::string::npos ? std::string::npos : next - blank - 1)};
}

// Action 4 asks the order endpoint to cancel. The appointment's id is not part of the address;
// cancelAppt sends it in the form body.
std::string ReservationApptDetailViewController::urlForCancelAppt() const {
  return ReservationRequest::url("reserv_order", tab_id, {{"action", "4"}}, ReservationSession::token());
}

void ReservationApptDetailViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  if (cancelApptButton) {
    cancelApptButton->hidden = !showCancel;
    cancelApptButton->setTitle(localizedString("Cancel Reservation"));
    BookingUi::dressButton(cancelApptButton);
    // The controller owns the button and the button keeps this closure, so a strong pointer here
    // would be a cycle that keeps both alive for good.
    std::weak_ptr<ReservationApptDetailViewController> weak = sharedAs<ReservationApptDetailViewController>();
    cancelApptButton->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
      if (auto self = weak.lock()) self->cancelAppt();
    });
  }
  serviceTitle->text = platform::stringValue(appointment, "service_name");
  platform::DateFormatter reader, writer;
  // The quoted parts of the pattern are literal characters, so this reads text such as "2024-03-05
  // 14:30:00". A value that does not parse leaves the Created label untouched.
  reader.setDateFormat("yyyy'-'MM'-'dd' 'HH':'mm':'ss");
  const std::string locale = BusinessTime::deviceLocale();
  writer.setLocale(locale);
  writer.setDateFormat(platform::DateFormatter::shortDatePattern(locale) + " " +
                       platform::DateFormatter::shortTimePattern(locale));
  if (auto placed = reader.dateFromString(platform::stringValue(appointment, "placed_on"))) {
    std::string text = writer.stringFromDate(*placed);
    // U+202F, the narrow no-break space that locale data may put before AM or PM, takes three
    // bytes in UTF-8, hence the length 3. The loop ends because the plain blank put in its place
    // never matches again.
    for (auto at = text.find("\u202f"); at != std::string::npos; at = text.find("\u202f")) text.replace(at, 3, " ");
    serviceCreatedDate->text = "Created: " + text;
  }
  // The same reader now takes a date without a time: "2024-03-05" fills the labels with "05" and
  // the upper-cased short month.
  reader.setDateFormat("yyyy'-'MM'-'dd");
  if (auto day = reader.dateFromString(platform::stringValue(appointment, "date"))) {
    platform::DateFormatter names;
    names.setLocale(locale);
    names.setDateFormat("dd");
    serviceDay->text = names.stringFromDate(*day);
    names.setDateFormat("MMM");
    serviceMonthName->text = platform::DateFormatter::upperCased(names.stringFromDate(*day), locale);
  }
  // Both times are minutes after midnight, so 570 stands for 9:30. Each is split in two because
  // the digits and the AM or PM marker sit in separate labels with different font sizes.
  auto [startDigits, startType] = timeParts(platform::intValue(appointment, "time_from"), locale);
  auto [endDigits, endType] = timeParts(platform::intValue(appointment, "time_to"), locale);
  timeStartDigits->text = startDigits;
  timeStartType->text = startType;
  timeEndsDigits->text = endDigits;
  timeEndType->text = endType;
  char cost[64];
  std::snprintf(cost, sizeof cost, "$%0.2f", platform::doubleValue(appointment, "cost"));
  totalCost->text = cost;
  std::string thumbnail = platform::stringValue(appointment, "thumbnail");
  // With a loader already present no second download starts. Tag and delegate are set before
  // loadImageFromURL, so that the callback finds its target and passes the check in
  // finishedLoadingAnImage.
  if (!thumbnail.empty() && !serviceImageDownloader) {
    serviceImageDownloader = std::make_shared<AsyncImageView>(serviceImage->frame(), false);
    serviceImageDownloader->tag = kPictureTag;
    serviceImageDownloader->delegate = weakAs<AsyncImageViewDelegate>();
    serviceImageDownloader->highPirorityQueue = true;
    serviceImageDownloader->loadImageFromURL(fullSizeAddress(thumbnail));
  }
}

// Accepts only this screen's own loader, checked by tag and by address, and copies its picture
// into the visible image view. Resetting the delegate afterwards ends the callbacks from that
// loader.
void ReservationApptDetailViewController::finishedLoadingAnImage(AsyncImageView& loaded) {
  if (loaded.tag != kPictureTag || &loaded != serviceImageDownloader.get()) return;
  if (serviceImage && loaded.myImageView) serviceImage->image = loaded.myImageView->image;
  loaded.delegate.reset();
}

// Hides the ad view under the same tab-bar condition that viewDidDisappear uses to show it again;
// the two conditions must stay alike, or the ad would stay hidden or be shown without having been
// hidden.
void ReservationApptDetailViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (backgroundImageView) backgroundImageView->image = backgroundImage;
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationApptDetailViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// Sends the cancel request and waits for the reply, which comes back as the return value. Only a
// Result closes the screen; after every other outcome it stays open with an alert, so the buyer
// can try again.
void ReservationApptDetailViewController::cancelAppt() {
  activityIndicator->hidden = false;
  activityIndicator->startAnimating();
  auto reply = ReservationRequest::send(ReservationRequest::request(
      urlForCancelAppt(), ReservationRequest::formBody({{"id", platform::stringValue(appointment, "id")}})));
  // Stopped before the outcome is looked at, so that no branch below can return with the indicator
  // still running.
  activityIndicator->stopAnimating();
  switch (ReservationRequest::classifyNumeric(reply)) {
    case ReservationRequest::Outcome::NoReply:
      ReservationRequest::showLookedUpAlert();
      return;
    case ReservationRequest::Outcome::Result:
      BookingUi::close(*this);
      return;
    case ReservationRequest::Outcome::Unreadable:
      // Whether the salon cancelled it is not known: saying it failed would
      // send the buyer to a time they may no longer have.
      ReservationRequest::showUnreadableAlert();
      return;
    default:
      std::make_shared<platform::AlertView>(localizedString("Fail"), localizedString("Cancelling Reservation Failed"),
                                            nullptr, localizedString("OK"))
          ->show();
      return;
  }
}

}  // namespace zv
