/*
 * Loads one event's HTML description into a web view and copies the event into the device
 * calendar. viewDidLoad names the request by the row's id, and populateFromDetail shows what came
 * back in detailData. The add button starts a chain: addEvent asks for access, saveEvent writes on
 * a background queue, and eventSaved reports on the main run loop. The event passes along the
 * chain by value while the screen is held weakly, so closing the screen drops the report but not a
 * write already queued.
 */
#include "features/listings/EventDetailViewController.h"

#include "framework/screens/ListRows.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/EventStore.h"
#include "platform/services/system/EventViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

// Shared by the code that reads a day and the code that writes one, so that what nextDay returns
// can be read again by atTime.
constexpr const char* kDayFormat = "dd-MM-yyyy";

// Calendar writes leave the main thread, one at a time, in the order asked;
// a save under way at exit is not waited for.
platform::OperationQueue& calendarWrites() {
  // Fetched once and kept by reference: the order of writes holds because they all go through this
  // one queue.
  static auto& queue = platform::OperationQueue::lasting("calendar writes", 1);
  return queue;
}

// "18:30" as hours and minutes; a missing part counts as 0.
std::pair<long long, long long> hoursAndMinutes(const std::string& time) {
  // Without a colon, find gives npos and substr takes the whole text, so "9" becomes {9, 0}.
  auto colon = time.find(':');
  long long hours = platform::intValue(platform::Value(time.substr(0, colon)));
  long long minutes = colon == std::string::npos ? 0 : platform::intValue(platform::Value(time.substr(colon + 1)));
  return {hours, minutes};
}

// The day at that time of day on the wall clock, so a day with a
// summer-time change still starts the event at the time written.
std::optional<platform::Date> atTime(const std::string& day, std::pair<long long, long long> time) {
  platform::DateFormatter reader;
  reader.setDateFormat(kDayFormat);
  auto midnight = reader.dateFromString(day);
  if (!midnight) return std::nullopt;
  auto [hours, minutes] = time;
  // A time outside the clock skips the formatter and is counted in seconds below: 24:00 becomes
  // midnight plus 86400 seconds.
  if (hours >= 0 && hours < 24 && minutes >= 0 && minutes < 60) {
    platform::DateFormatter clock;
    // H and m take numbers without leading zeros, which is how to_string writes them: 9 and 5 give
    // "24-12-2013 9:5".
    clock.setDateFormat(std::string(kDayFormat) + " H:m");
    if (auto at = clock.dateFromString(day + " " + std::to_string(hours) + ":" + std::to_string(minutes))) return at;
  }
  return midnight->addingSeconds(static_cast<double>(hours * 3600 + minutes * 60));
}

// Going through the formatter rolls months and years over: 31-12-2013 plus 36 hours is noon on
// 01-01-2014. A day that does not read comes back unchanged.
std::string nextDay(const std::string& day) {
  platform::DateFormatter formatter;
  formatter.setDateFormat(kDayFormat);
  auto midnight = formatter.dateFromString(day);
  // Noon of the next day lies on the next date whatever the clocks do that night.
  return midnight ? formatter.stringFromDate(midnight->addingSeconds(36 * 3600)) : day;
}

// Builds the view in code and hands its parts to the owner. Labels and web view stay alive through
// the view tree as well as through the owner's pointers.
std::shared_ptr<platform::View> buildLayout(platform::Responder& owner, platform::Size size) {
  auto view = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
  view->backgroundColor = platform::Color::whiteColor();
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  // The captions stay in the file for translations; the page shows the event itself.
  auto caption = [&](double y) {
    auto label = std::make_shared<platform::Label>(platform::Rect(12, y, size.width - 24, 20));
    label->font = platform::Font::boldSystemFont(14);
    label->hidden = true;
    view->addSubview(label);
    return label;
  };
  auto name = caption(8), date = caption(30), description = caption(52);
  auto web = std::make_shared<platform::WebView>(platform::Rect(0, 0, size.width, size.height));
  web->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  view->addSubview(web);
  // Another kind of owner still gets the view, but no pointers to its parts.
  if (auto* screen = dynamic_cast<EventDetailViewController*>(&owner)) {
    screen->lblName = name;
    screen->lblDate = date;
    screen->lblDescription = description;
    screen->webview = web;
  }
  return view;
}

}  // namespace

EventDetailViewController::EventDetailViewController()
    : AMDetailViewController(platform::Screen::main().isPad() ? kTabletInterfaceFile : kInterfaceFile) {}

// Makes the same device test as the constructor, so the size matches the interface name chosen
// there.
std::shared_ptr<platform::View> EventDetailViewController::loadInterfaceFile(platform::Responder& owner) {
  return buildLayout(owner, platform::Screen::main().isPad() ? platform::Size{768, 960} : platform::Size{320, 416});
}

EventDetailViewController::Times EventDetailViewController::eventTimes(const platform::Value& row) {
  std::string day = platform::stringValue(row, "date");
  auto from = hoursAndMinutes(platform::stringValue(row, "timefrom"));
  auto to = hoursAndMinutes(platform::stringValue(row, "timeto"));
  // Both times are first placed on the row's own day. From 21:00 to 01:30 the end comes out before
  // the start and is worked out again from the next date; equal times stay as they are, an event
  // of no length.
  Times times{atTime(day, from), atTime(day, to)};
  // An evening that runs past midnight ends on the next day.
  if (times.start && times.end && *times.end < *times.start) times.end = atTime(nextDay(day), to);
  return times;
}

// Works in two passes: the first collects the tags from the untouched text, the second replaces
// them in a copy.
std::optional<std::string> EventDetailViewController::flattenHTML(const std::optional<std::string>& html) {
  if (!html || html->empty()) return std::nullopt;
  if (html->find_first_not_of(" \t\r\n\f\v") == std::string::npos) return html;
  std::vector<std::string> tags;
  for (std::size_t at = html->find('<'); at != std::string::npos; at = html->find('<', at)) {
    auto end = html->find('>', at);
    // A "<" that is never closed is ordinary text, so "a < b" comes through whole.
    if (end == std::string::npos) break;
    tags.push_back(html->substr(at, end - at + 1));
    at = end + 1;
  }
  std::string flat = *html;
  for (const auto& tag : tags) {
    // Replaces each place the tag occurs, so a tag collected twice finds nothing the second time.
    // The search goes on just after the new space.
    for (auto at = flat.find(tag); at != std::string::npos; at = flat.find(tag, at + 1)) flat.replace(at, tag.size(), " ");
  }
  return flat;
}

void EventDetailViewController::viewDidLoad() {
  if (lblName) lblName->text = localizedString("Event Name");
  if (lblDate) lblDate->text = localizedString("Event Date");
  if (lblDescription) lblDescription->text = localizedString("Description");
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  // The feed's arguments and address are set before the base class's viewDidLoad runs, so that it
  // finds them ready.
  feedArgs =
      ContentRequest::standardArgs(0, ContentRequest::kAppCodeArg, {{"id", platform::stringValue(masterData, "id")}});
  feedURL = ContentRequest::address("event_detail");
  AMDetailViewController::viewDidLoad();
  // Room for the ad banner below the page.
  auto settings = platform::UserDefaults::standard().objectForKey("settings");
  // Takes 99 points off the phone page (416 to 317) and 115 off the tablet page (960 to 845),
  // measured against the heights buildLayout gave.
  if (webview && platform::isNonEmptyString(settings, "AdWhirlID"))
    webview->setFrame(platform::Screen::main().isPad() ? platform::Rect(0, 0, 768, 845) : platform::Rect(0, 0, 320, 317));
}

bool EventDetailViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  if (!platform::Screen::main().isPad()) return orientation == platform::InterfaceOrientation::Portrait;
  return orientation == platform::InterfaceOrientation::Portrait ||
         orientation == platform::InterfaceOrientation::PortraitUpsideDown;
}

void EventDetailViewController::viewDidAppear(bool animated) {
  AMDetailViewController::viewDidAppear(animated);
  // The button is kept by the screen's own navigation item, so a strong pointer in its action
  // would keep the screen alive in a circle.
  std::weak_ptr<EventDetailViewController> weak = sharedAs<EventDetailViewController>();
  auto add = [weak] {
    if (auto self = weak.lock()) self->addEvent();
  };
  auto shell = appDelegate();
  // Without a shell, or with an older app version, the system's Add button is used; otherwise the
  // shell puts up its own.
  if (!shell || shell->olderVersionOfApp())
    navigationItem()->rightBarButtonItem = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Add, add);
  else
    shell->addNavigationBarButtonLeftWithType(4, "", add);
}

void EventDetailViewController::populateFromDetail() {
  // An error reply leaves the page as it is.
  if (!webview || platform::has(detailData, "error")) return;
  webview->loadHTMLString(platform::stringValue(detailData, "description") +
                          " <meta name=\"viewport\" content=\"width=device-width\" />");
}

// Title and times come from the row, the notes from the loaded detail, so adding before the
// description has arrived saves the event with empty notes.
void EventDetailViewController::addEvent() {
  platform::CalendarEvent adding;
  adding.title = platform::stringValue(masterData, "title");
  Times times = eventTimes(masterData);
  adding.startDate = times.start;
  adding.endDate = times.end;
  const platform::Value* description = platform::find(detailData, "description");
  adding.notes =
      flattenHTML(description && description->is_string() ? std::optional(description->get<std::string>()) : std::nullopt)
          .value_or("");
  adding.calendarIdentifier = platform::EventStore().defaultCalendarForNewEvents().calendarIdentifier;

  std::weak_ptr<EventDetailViewController> weak = sharedAs<EventDetailViewController>();
  platform::EventStore().requestAccessToEntityType(
      platform::EntityType::Event, [weak, adding](bool granted, std::optional<platform::Error> error) {
        auto self = weak.lock();
        if (!self) return;
        if (!granted) {
          // A refusal takes the same path as a failed save, with an access error made up when the
          // platform gave none.
          self->eventSaved(adding, error.value_or(platform::Error{platform::kCalendarErrorDomain,
                                                                   platform::kCalendarErrorAccessDenied, "denied"}));
          return;
        }
        self->saveEvent(adding);
      });
}

void EventDetailViewController::saveEvent(platform::CalendarEvent adding) {
  std::weak_ptr<EventDetailViewController> weak = sharedAs<EventDetailViewController>();
  // The lambda is mutable so that the store can write into its copy of the event, such as the
  // identifier it gives. That copy is the one handed on.
  calendarWrites().addOperationWithBlock([weak, adding]() mutable {
    auto error = platform::EventStore().saveEvent(adding, platform::EventSpan::ThisEvent);
    // The alerts and the screen's own fields belong to the main thread.
    platform::RunLoop::main().post([weak, adding, error] {
      if (auto self = weak.lock()) self->eventSaved(adding, error);
    });
  });
}

void EventDetailViewController::eventSaved(const platform::CalendarEvent& saved,
                                           const std::optional<platform::Error>& error) {
  // The failure alert has no delegate, so its OK does not reach clickedButtonAtIndex, where button
  // 0 means Yes.
  if (error) {
    // The user pressed add: a calendar that refused the event must say so.
    auto alert = std::make_shared<platform::AlertView>(
        localizedString("Not Added"), localizedString("This Event could not be added to your calendar."), nullptr,
        localizedString("OK"));
    alert->show();
    return;
  }
  // Kept after a successful save, so that "Yes" opens the event as the calendar stored it.
  event = saved;
  auto alert = std::make_shared<platform::AlertView>(
      localizedString("Completed"), localizedString("This Event is added in your calendar.\nWould you like to view Calendar?"),
      sharedAs<platform::AlertViewDelegate>(), localizedString("Yes"), std::vector<std::string>{"No"});
  alert->show();
}

void EventDetailViewController::clickedButtonAtIndex(platform::AlertView&, int buttonIndex) {
  if (buttonIndex != 0 || !event) return;
  auto shown = std::make_shared<platform::EventViewController>();
  shown->event = *event;
  shown->allowsEditing = true;
  listings::openScreen(*this, shown);
}

}  // namespace zv
