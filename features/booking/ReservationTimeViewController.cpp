/*
 * Lets the customer pick a bookable day and one of its free slots, and hands both back to the
 * booking wizard. selectedDate is the shared centre: the day picker and the month calendar each
 * propose a day, an available one is stored there, and loadServiceTimes then fills time_list, from
 * which the table draws. Tapping a row passes selectedDate and the slot to prevViewController.
 * service, rest_weekdays and location have to be set before the view loads, because viewDidLoad
 * already searches for an open day and sends the first request.
 */
#include "features/booking/ReservationTimeViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "features/booking/BusinessTime.h"
#include "features/booking/ReservationBookViewController.h"
#include "features/booking/ReservationRequest.h"
#include "features/booking/ReservationSession.h"
#include "framework/content/StringsBundle.h"
#include "framework/shell/AppShell.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Date;
using platform::Rect;
using platform::Value;

namespace {

// Fills the owner's fields while building, so viewDidLoad finds the table and spinner ready; an
// owner of another type gets just the bare view. On the 320 by 367 layout the spinner starts at
// 320 / 2 - 20 = 140 across, which centres its 40 points, and it is added after the table so that
// it draws above the rows.
std::shared_ptr<platform::View> buildTimeChooser(platform::Responder& owner, Rect frame) {
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::rgba(0.95, 0.94, 0.92);
  if (auto* s = dynamic_cast<ReservationTimeViewController*>(&owner)) {
    s->timeTableView = std::make_shared<platform::TableView>(
        Rect(0, platform::DayPicker::kHeight, frame.width(), frame.height() - platform::DayPicker::kHeight),
        platform::TableViewStyle::Plain);
    s->activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    s->activityIndicator->setFrame(Rect(frame.width() / 2 - 20, frame.height() / 2 - 20, 40, 40));
    s->activityIndicator->hidesWhenStopped = true;
    view->addSubview(s->timeTableView);
    view->addSubview(s->activityIndicator);
  }
  return view;
}

// Used as the index table of weekdayName, as the names rest_weekdays is matched against, and as
// the day sent to the server. The strings must therefore stay English, Sunday first, and never be
// localized.
const char* const kTimeWeekdayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

// The reuse identifier must equal the one cellForRowAtIndexPath dequeues with, or no cell would be
// found for reuse.
ServiceTimeCell::ServiceTimeCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, "ServiceTimeCell") {
  accessoryType = platform::TableViewCellAccessoryType::DisclosureIndicator;
  startTimeLabel = BookingUi::label(Rect(30, 0, 90, 44), 17);
  endTimeLabel = BookingUi::label(Rect(155, 0, 90, 44), 17);
  dashLabel = BookingUi::label(Rect(135, 0, 16, 44), 17);
  dashLabel->text = "-";
  for (const auto& l : {startTimeLabel, endTimeLabel, dashLabel}) {
    l->font = platform::Font{"Courier", 17};
    contentView()->addSubview(l);
  }
  startTimeLabel->textAlignment = endTimeLabel->textAlignment = platform::TextAlignment::Right;
}

// The constructor assumes a height of 44; here the labels keep their columns and take the content
// view's real height.
void ServiceTimeCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  double h = contentView()->bounds().height();
  startTimeLabel->setFrame(Rect(30, 0, 90, h));
  endTimeLabel->setFrame(Rect(155, 0, 90, h));
  dashLabel->setFrame(Rect(135, 0, 16, h));
}

ReservationTimeViewController::ReservationTimeViewController() {
  layoutName = BookingUi::interfaceFile(kInterfaceFile);
}

void ReservationTimeViewController::registerInterfaceFiles() {
  auto& registry = platform::LayoutRegistry::shared();
  registry.add(kInterfaceFile, [](platform::Responder& o) { return buildTimeChooser(o, Rect(0, 0, 320, 367)); });
  registry.add(std::string(kInterfaceFile) + "-iPad",
               [](platform::Responder& o) { return buildTimeChooser(o, Rect(0, 0, 768, 911)); });
}

// Prefers the chosen location's own timezone, in seconds and cut toward zero: 19800.9 becomes
// 19800 and -3600.5 becomes -3600. If location is no object, or its timezone is absent or null,
// the offset kept by BusinessTime is used. A change of location can therefore change which
// calendar day a Date falls on.
int ReservationTimeViewController::zoneOffset() const {
  if (const Value* zone = location.is_object() ? platform::find(location, "timezone") : nullptr; zone && !zone->is_null())
    return static_cast<int>(std::trunc(platform::doubleValue(*zone)));
  return BusinessTime::offsetSeconds();
}

// (weekday + 6) % 7 turns a count from 1 into an index from 0: 1 gives 7 % 7 = 0, Sunday, and 7
// gives 13 % 7 = 6, Saturday.
std::string ReservationTimeViewController::weekdayName(Date date) const {
  return kTimeWeekdayNames[(platform::CalendarZone::breakdown(date, zoneOffset()).weekday + 6) % 7];
}

// On the 31st this passes day 32, so it relies on dateFromParts carrying the surplus into the next
// month. It is worked out anew on each call, so the limit moves on if midnight passes while the
// screen is open.
Date ReservationTimeViewController::startOfTomorrow() const {
  auto today = platform::CalendarZone::breakdown(Date::now(), zoneOffset());
  return platform::CalendarZone::dateFromParts(today.year, today.month, today.day + 1, zoneOffset());
}

// The match is exact and case-sensitive, so rest_weekdays has to hold full names such as Monday;
// an empty list closes no day.
bool ReservationTimeViewController::isClosed(Date date) const {
  return std::find(rest_weekdays.begin(), rest_weekdays.end(), weekdayName(date)) != rest_weekdays.end();
}

bool ReservationTimeViewController::isAvailableDate(Date date) const {
  return date >= startOfTomorrow() && !isClosed(date);
}

bool ReservationTimeViewController::everyDayClosed() const {
  for (const char* name : kTimeWeekdayNames)
    if (std::find(rest_weekdays.begin(), rest_weekdays.end(), name) == rest_weekdays.end()) return false;
  return true;
}

// A date at or after tomorrow's start is itself the first candidate, so an open day comes back
// unchanged. At 14:00 today, tomorrow's start is 36000 seconds off; 36000 / 86400 rounds up to 1,
// and the search begins at 14:00 tomorrow.
std::optional<Date> ReservationTimeViewController::nextAvailableDate(Date date) const {
  Date tomorrow = startOfTomorrow();
  // A day before tomorrow moves on by whole days, keeping its time of day.
  if (date < tomorrow) date = date.addingSeconds(std::ceil((tomorrow.secondsSince1970 - date.secondsSince1970) / 86400) * 86400);
  // Seven steps of one day meet each weekday once, so a longer search could find nothing more.
  for (int step = 0; step < kSearchDays; ++step) {
    if (!isClosed(date)) return date;
    date = date.addingSeconds(86400);
  }
  return std::nullopt;
}

std::optional<Date> ReservationTimeViewController::prevAvailableDate(Date date) const {
  Date tomorrow = startOfTomorrow();
  if (date < tomorrow) return tomorrow;
  for (int step = 0; step < kSearchDays; ++step) {
    if (!isClosed(date)) return date;
    date = date.addingSeconds(-86400);
  }
  return std::nullopt;
}

// Gives one flag per day, entry 0 being the day of first; true means the day cannot be chosen.
// Each d is the start of a day, so once today has begun it lies before now and is flagged, while
// tomorrow is flagged only if closed.
std::vector<bool> ReservationTimeViewController::marks(Date first, Date last) const {
  std::vector<bool> flags;
  Date now = Date::now();
  auto day = platform::CalendarZone::breakdown(first, zoneOffset());
  for (int i = 0;; ++i) {
    Date d = platform::CalendarZone::dateFromParts(day.year, day.month, day.day + i, zoneOffset());
    // The day of last is included. The cap ends the loop after 401 flags, i running from 0 to 400,
    // however wide the range is.
    if (d > last || i > 400) break;
    flags.push_back(isClosed(d) || d < now);
  }
  return flags;
}

std::string ReservationTimeViewController::dayText(Date date) const {
  auto d = platform::CalendarZone::breakdown(date, zoneOffset());
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string ReservationTimeViewController::urlForServiceTime() const {
  // The day and the date are those of the business's zone, as the booking's are.
  return ReservationRequest::url("reserv_item_time", tab_id,
                                 {{"id", std::to_string(platform::intValue(service, "id"))},
                                  {"day", weekdayName(selectedDate)},
                                  {"date", dayText(selectedDate)},
                                  {"user_id", ReservationSession::userInfo("u")}},
                                 std::nullopt);
}

void ReservationTimeViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  // The calendar views count days in the business zone the wizard recorded.
  platform::CalendarZone::setCalendarZoneOffset([] { return BusinessTime::offsetSeconds(); });
  // This controller holds the buttons and calendar views, and they hold these callbacks, so a
  // strong capture would form a cycle and the screen would never be freed.
  std::weak_ptr<ReservationTimeViewController> weak = sharedAs<ReservationTimeViewController>();
  auto bundle = platform::Bundle::mainBundle();
  auto picturePath = bundle ? bundle->pathForResource("calendar", "png") : std::nullopt;
  calendarButton = std::make_shared<platform::BarButtonItem>(
      picturePath ? platform::Image::fromFile(*picturePath) : nullptr, platform::BarButtonItemStyle::Plain, [weak] {
        if (auto self = weak.lock()) self->clickCalendarButton();
      });
  calendarButton->accessibilityLabel = localizedString("Calendar");
  doneButton = std::make_shared<platform::BarButtonItem>(platform::BarButtonSystemItem::Done, [weak] {
    if (auto self = weak.lock()) self->clickDoneButton();
  });
  if (timeTableView) {
    timeTableView->setDataSource(sharedAs<platform::TableViewDataSource>());
    timeTableView->setDelegate(sharedAs<platform::TableViewDelegate>());
  }
  // first is empty when no weekday is open; selectedDate still becomes tomorrow then, so the
  // picker has a day to show.
  auto first = nextAvailableDate(Date::now());
  selectedDate = first.value_or(startOfTomorrow());
  dayPicker = std::make_shared<platform::DayPicker>(Rect(0, 0, view()->bounds().width(), platform::DayPicker::kHeight));
  dayPicker->setDate(selectedDate);
  dayPicker->addTarget(platform::ControlEvent::ValueChanged, [weak] {
    if (auto self = weak.lock()) self->datePickerDidChangeDate();
  });
  view()->addSubview(dayPicker);
  monthCalendar = std::make_shared<platform::MonthView>(Rect(0, 0, std::min(320.0, view()->bounds().width()), 0));
  monthCalendar->marksForRange = [weak](Date from, Date to) {
    auto self = weak.lock();
    return self ? self->marks(from, to) : std::vector<bool>();
  };
  // A tap moves only the calendar's own selection; selectedDate changes when clickDoneButton
  // accepts it.
  monthCalendar->didTapDay = [weak](Date day) {
    if (auto self = weak.lock()) self->monthCalendar->selectDate(day);
  };
  monthCalendar->selectDate(selectedDate);
  monthCalendar->hidden = true;
  if (!platform::Device::isPad()) view()->addSubview(monthCalendar);
  if (!first) {
    // Closed every day: nothing to ask the server for.
    closedLabel = BookingUi::label(Rect(20, 60, view()->bounds().width() - 40, 44), 15);
    closedLabel->textAlignment = platform::TextAlignment::Center;
    closedLabel->numberOfLines = 2;
    closedLabel->text = localizedString("This service has no open days.");
    view()->addSubview(closedLabel);
    return;
  }
  loadServiceTimes();
}

void ReservationTimeViewController::showBarButton(const std::shared_ptr<platform::BarButtonItem>& item) {
  if (BookingUi::tabBarLayout()) {
    navigationItem()->rightBarButtonItem = item;
    return;
  }
  if (auto shell = appDelegate()) shell->addNavigationBarButtonWithItem(item);
}

// The button has to match the calendar's state, so reappearing with the calendar open offers Done.
// hideAdView here and showAdView in viewDidDisappear are a pair under the same layout test.
void ReservationTimeViewController::viewDidAppear(bool animated) {
  platform::ViewController::viewDidAppear(animated);
  showBarButton(monthCalendar && !monthCalendar->hidden ? doneButton : calendarButton);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->hideAdView();
}

void ReservationTimeViewController::viewDidDisappear(bool animated) {
  platform::ViewController::viewDidDisappear(animated);
  if (BookingUi::tabBarLayout())
    if (auto shell = appDelegate())
      if (auto root = shell->rootViewController()) root->showAdView();
}

// An available day is stored and loaded at once. Otherwise the direction of the move decides:
// going from Friday to a closed Saturday searches forward, coming back from Monday to a closed
// Sunday searches backward. If the search finds nothing, the picker returns to selectedDate.
void ReservationTimeViewController::datePickerDidChangeDate() {
  Date picked = dayPicker->date();
  if (isAvailableDate(picked)) {
    selectedDate = picked;
    loadServiceTimes();
    return;
  }
  auto moved = selectedDate < picked ? nextAvailableDate(picked) : prevAvailableDate(picked);
  dayPicker->setDate(moved.value_or(selectedDate));
}

// Starts from selectedDate each time, so a day tapped earlier but not accepted does not linger.
void ReservationTimeViewController::clickCalendarButton() {
  monthCalendar->selectDate(selectedDate);
  if (platform::Device::isPad()) {
    if (popOverController && popOverController->isPopoverVisible()) {
      popOverController->dismissPopover(true);
      return;
    }
    const double height = monthCalendar->frame().height();
    auto content = std::make_shared<platform::ViewController>();
    content->view()->setFrame(Rect(0, 0, 320, height));
    monthCalendar->setFrame(Rect(0, 0, 320, height));
    content->view()->addSubview(monthCalendar);
    popOverController = std::make_shared<platform::PopoverController>(content);
    popOverController->popoverContentSize = platform::Size{320, height};
    popOverController->setDelegate(sharedAs<platform::PopoverControllerDelegate>());
    monthCalendar->hidden = false;
    monthCalendar->alpha = 1;
    if (BookingUi::tabBarLayout()) {
      popOverController->presentFromBarButtonItem(calendarButton, platform::PopoverArrowDirectionAny, true);
    } else {
      const double width = view()->bounds().width();
      popOverController->presentFromRect(Rect(width, 0, 0, 0), view(), platform::PopoverArrowDirectionUp, true);
    }
    showBarButton(doneButton);
    return;
  }
  // Shown while fully transparent, so that the fade has a visible view to work on. The animation
  // holds its own reference to the calendar and none to this controller.
  monthCalendar->hidden = false;
  monthCalendar->alpha = 0;
  view()->bringSubviewToFront(monthCalendar.get());
  platform::View::animate(0.75, [calendar = monthCalendar] { calendar->alpha = 1; });
  showBarButton(doneButton);
}

// Reached from the Done button and from the popover's dismissal. Running twice for one closing
// sends no second request, since an accepted day then already equals selectedDate. A day that is
// not available is discarded and the picker shows the old one again.
void ReservationTimeViewController::clickDoneButton() {
  if (popOverController && popOverController->isPopoverVisible()) popOverController->dismissPopover(true);
  monthCalendar->alpha = 0;
  monthCalendar->hidden = true;
  // Only a bookable day is taken.
  Date chosen = monthCalendar->selectedDate();
  if (isAvailableDate(chosen) && chosen != selectedDate) {
    selectedDate = chosen;
    dayPicker->setDate(selectedDate);
    showBarButton(calendarButton);
    loadServiceTimes();
    return;
  }
  dayPicker->setDate(selectedDate);
  showBarButton(calendarButton);
}

void ReservationTimeViewController::loadServiceTimes() {
  if (activityIndicator) activityIndicator->startAnimating();
  Date asked = selectedDate;
  std::weak_ptr<ReservationTimeViewController> weak = sharedAs<ReservationTimeViewController>();
  ReservationRequest::sendInBackground(
      shared_from_this(), ReservationRequest::request(urlForServiceTime(), std::nullopt),
      [weak, asked](std::optional<Value> reply) {
        auto self = weak.lock();
        if (!self) return;
        // A reply for a day no longer chosen is dropped; the day's own request is under way.
        if (asked != self->selectedDate) return;
        // Stopped only after the check above, so a late reply for an old day leaves the spinner
        // running for the newer request.
        if (self->activityIndicator) self->activityIndicator->stopAnimating();
        if (!reply) {
          std::make_shared<platform::AlertView>("Fail", "Connection Error", nullptr, "ok")->show();
          return;
        }
        // An empty array means a day without free slots. It is settled before classification, so
        // that it clears the list and raises no alert.
        if (reply->is_array() && reply->empty()) {
          self->time_list.clear();
        } else {
          switch (ReservationRequest::classifyWithExpiry(reply)) {
            case ReservationRequest::Outcome::Expired:
              ReservationSession::logOut();
              break;
            case ReservationRequest::Outcome::Result:
              self->time_list.clear();
              for (const Value& slot : *reply)
                if (slot.is_object()) self->time_list.push_back(slot);
              break;
            // The list keeps what it showed, and the buyer learns why no
            // times came rather than meeting an unchanged list.
            case ReservationRequest::Outcome::Refused:
              ReservationRequest::showRefusal(reply);
              break;
            default:
              ReservationRequest::showUnreadableAlert();
              break;
          }
        }
        if (self->timeTableView) self->timeTableView->reloadData();
      });
}

std::shared_ptr<platform::TableViewCell> ReservationTimeViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<ServiceTimeCell>(tableView.dequeueReusableCell("ServiceTimeCell"));
  if (!cell) cell = std::make_shared<ServiceTimeCell>();
  // A negative row becomes a huge unsigned number here, so the one comparison below rejects it
  // too.
  auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= time_list.size()) return cell;
  cell->startTimeLabel->text = BusinessTime::shortTime(platform::intValue(time_list[row], "from"));
  cell->endTimeLabel->text = BusinessTime::shortTime(platform::intValue(time_list[row], "to"));
  return cell;
}

void ReservationTimeViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                           platform::IndexPath indexPath) {
  tableView.deselectRowAtIndexPath(indexPath, true);
  chooseSlot(indexPath.row);
}

// The day and the slot are handed over before step 3 is set, so both are in place when the wizard
// moves on. The wizard is held weakly; if it is gone, the screen just closes. A row outside
// time_list is ignored and the screen stays open.
void ReservationTimeViewController::chooseSlot(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= time_list.size()) return;
  if (auto wizard = prevViewController.lock()) {
    wizard->setApptDate(selectedDate);
    wizard->setApptTime(time_list[static_cast<std::size_t>(row)]);
    wizard->setBookStep(3);
  }
  BookingUi::close(*this);
}

}  // namespace zv
