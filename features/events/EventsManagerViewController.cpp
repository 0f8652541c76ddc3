/*
 * Fills the event list from a feed and opens an event's page, on a tap or by itself when a row's
 * id matches item_id. viewDidLoad configures the inherited table before the base class loads;
 * after that populateCell fills each row, taking its date texts from dateLine, which parses with
 * fixed patterns and writes in the device's region. Both ways of opening end in
 * moveToListController, which looks the row up again by index path. tab_id has to be set before
 * viewDidLoad, because the feed address is built from it there.
 */
#include "features/events/EventsManagerViewController.h"

#include "features/events/EventManagerDetailViewController.h"
#include "features/events/EventManagerTableCell.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"

namespace zv {

namespace {

// Fixed formats on the wire, read the same whatever the device's language.
std::optional<platform::Date> eventWireTime(const std::string& text, const char* pattern) {
  if (text.empty()) return std::nullopt;
  platform::DateFormatter formatter;
  formatter.setDateFormat(pattern);
  return formatter.dateFromString(text);
}

// Written for people: in the device's region.
std::string eventShown(std::optional<platform::Date> date, const std::string& pattern) {
  if (!date) return "";
  platform::DateFormatter formatter;
  formatter.setLocale(platform::DateFormatter::regionLocale());
  formatter.setDateFormat(pattern);
  std::string text = formatter.stringFromDate(*date);
  // The region's narrow spaces ("9:30\u202fAM") are written as plain ones.
  for (const char* space : {"\u202f", "\u00a0"})
    for (auto at = text.find(space); at != std::string::npos; at = text.find(space))
      text.replace(at, std::string(space).size(), " ");
  return text;
}

}  // namespace

std::string EventsManagerViewController::eventsFeedURL() const {
  auto args = ContentRequest::standardArgs(tab_id);
  return ContentRequest::feedURL("events_v2", args);
}

std::optional<EventDateLine> EventsManagerViewController::dateLine(const platform::Value& row) {
  auto date = eventWireTime(platform::stringValue(row, "date"), "dd'-'MM'-'yyyy");
  // Without a date the times are dropped too, so a row with only "11:00" and "14:00" gets no line
  // at all.
  if (!date) return std::nullopt;
  auto from = eventWireTime(platform::stringValue(row, "timefrom"), "HH':'mm");
  auto to = eventWireTime(platform::stringValue(row, "timeto"), "HH':'mm");
  EventDateLine out;
  const std::string locale = platform::DateFormatter::regionLocale();
  out.line = eventShown(date, platform::DateFormatter::mediumDatePattern(locale));
  const std::string time = platform::DateFormatter::shortTimePattern(locale);
  // One readable time is enough for the span: "19:00" with no end gives "7:00 PM - " in a US
  // region, the dash kept.
  if (from || to) out.line += "   " + eventShown(from, time) + " - " + eventShown(to, time);
  // Upper-cased by the region's rules: French "janv." becomes "JANV.".
  out.month = platform::DateFormatter::upperCased(eventShown(date, "MMM"), locale);
  out.day = eventShown(date, "dd");
  return out;
}

void EventsManagerViewController::viewDidLoad() {
  cacheExpiry = ContentRequest::kDefaultCacheExpiry;
  showReloadButton = false;
  logMessages = false;
  feedURL = eventsFeedURL();
  useSections = false;
  masterTableCellClass = EventManagerTableCell::kInterfaceFile;
  masterTableCellUsesNib = true;
  defaultRowHeight = static_cast<unsigned>(kRowHeight);
  useTextColours = false;
  useFeedBackground = true;
  PullToRefreshTableViewController::viewDidLoad();
  // The indicator may be null, and is looked at only once the base class has run.
  if (activityIndicator) activityIndicator->style = platform::ActivityIndicatorViewStyle::Gray;
}

bool EventsManagerViewController::shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) {
  return orientation != platform::InterfaceOrientation::PortraitUpsideDown;
}

void EventsManagerViewController::populateCell(const std::shared_ptr<platform::TableViewCell>& cell,
                                               const platform::Value& item, platform::IndexPath indexPath) {
  // Comes before the cast, so a pull to refresh is ended by the first row filled, whatever type
  // its cell has.
  if (refreshingDownloadData) doneLoadingTableViewData();
  auto row = std::dynamic_pointer_cast<EventManagerTableCell>(cell);
  if (!row) return;
  row->titleLabel->text = platform::stringValue(item, "title");
  if (auto shown = dateLine(item)) {
    row->detailLabel->text.clear();
    row->dateLabel->text = shown->line;
    row->monthLabel->text = shown->month;
    row->dayLabel->text = shown->day;
  } else {
    // A reused cell must not keep another event's date.
    row->detailLabel->text.clear();
    row->dateLabel->text.clear();
    row->monthLabel->text.clear();
    row->dayLabel->text.clear();
  }
  // The leaf stays black while the other labels follow the row's own text colour.
  row->monthLabel->textColor = platform::Color::black();
  row->dayLabel->textColor = platform::Color::black();
  platform::Color text = listings::rowColour(*this, indexPath, true);
  row->titleLabel->textColor = text;
  row->detailLabel->textColor = text;
  row->dateLabel->textColor = text;
  row->nextArrowImageView->image = listings::buttonTinted("rectangularNextArrow.png");
  row->accessoryType = platform::TableViewCellAccessoryType::None;

  // An item_id below 1 asks for nothing. It is zeroed before the opening is scheduled, because
  // reloads fill the same row again and would otherwise schedule another opening each time.
  if (item_id >= 1 && platform::intValue(item, "id") == item_id) {
    item_id = 0;
    listings::openLater(*this, indexPath, &EventsManagerViewController::moveToListController);
  }
}

void EventsManagerViewController::moveToListController(platform::IndexPath indexPath) {
  const platform::Value* found = listings::rowAt(*this, indexPath);
  // A delayed opening can outlive its row, as when a reload shortens the list; then nothing opens.
  if (!found) return;
  auto detail = std::make_shared<EventManagerDetailViewController>();
  detail->cur_event = *found;
  detail->tab_id = tab_id;
  detail->setTitle(localizedString("Events"));
  // Before it shows: the page takes its ground from the row colours as it
  // appears, and a push here shows it at once.
  detail->oddRowColor = oddRowColour;
  detail->evenRowColor = evenRowColour;
  detail->evenRowTextColour = evenRowTextColour;
  detail->oddRowTextColour = oddRowTextColour;
  listings::openScreen(*this, detail);
}

}  // namespace zv
