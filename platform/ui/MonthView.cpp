/*
 * Builds a fixed calendar page of 42 day tiles and refills it in place whenever the month or the
 * selection changes. Selecting a day and stepping by a month both end in reload(), which works out
 * the grid from month_ and selected_ and rewrites the existing tiles. month_ is kept at the first
 * of its month and selected_ at the start of its day, both in the calendar zone. Marks are asked
 * for once per reload, so an owner whose marks change has to call reload() itself.
 */
#include "platform/ui/MonthView.h"

#include "platform/foundation/DateFormatter.h"

namespace platform {

namespace {

// Names in the device's region.
std::string regionText(Date date, const char* pattern, int zoneOffset) {
  DateFormatter formatter;
  formatter.setLocale(DateFormatter::regionLocale());
  formatter.setTimeZoneOffset(zoneOffset);
  formatter.setDateFormat(pattern);
  return formatter.stringFromDate(date);
}

// The narrow weekday names from Sunday: the 4th of January 1970 was one.
std::string weekdayInitial(int fromSunday) { return regionText(Date{(3.0 + fromSunday) * 86400}, "EEEEE", 0); }

}  // namespace

// Joins the set flags with single spaces: a marked day of a neighbouring month gives "marked other
// month", a plain day an empty string.
std::string MonthDayTile::dumpDetails() const {
  std::string details;
  auto add = [&details](const char* word) { details += details.empty() ? word : std::string(" ") + word; };
  if (marked) add("marked");
  if (chosenDay) add("selected");
  if (otherMonth) add("other month");
  return details;
}

// The frame's height is ignored in favour of kHeight: 44 + 20 + 6 * 40 = 304.
MonthView::MonthView(Rect frame) {
  setFrame(Rect(frame.x(), frame.y(), frame.width(), kHeight));
  backgroundColor = Color::whiteColor();
  double w = frame.width();
  previous_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, 44));
  previous_->setTitle("<");
  next_ = std::make_shared<Button>(ButtonType::Custom, Rect(w - 44, 0, 44, 44));
  next_->setTitle(">");
  for (const auto& b : {previous_, next_}) b->setTitleColor(Color::darkGray());
  title_ = std::make_shared<Label>(Rect(44, 0, w - 88, 44));
  title_->textAlignment = TextAlignment::Center;
  title_->font = Font::boldSystemFont(17);
  title_->backgroundColor = Color::clear();
  addSubview(previous_);
  addSubview(title_);
  addSubview(next_);
  double tileWidth = w / 7;
  for (int i = 0; i < 7; ++i) {
    auto initial = std::make_shared<Label>(Rect(i * tileWidth, 44, tileWidth, 20));
    initial->text = weekdayInitial(i);
    initial->textAlignment = TextAlignment::Center;
    initial->font = Font::systemFont(11);
    initial->backgroundColor = Color::clear();
    addSubview(initial);
  }
  View* self = this;
  for (int i = 0; i < 42; ++i) {
    auto tile = std::make_shared<MonthDayTile>();
    // Column from the remainder, row from the integer division: tile 8 is in column 1 of row 1, at
    // y = 64 + 40 = 104.
    tile->setFrame(Rect((i % 7) * tileWidth, 64 + (i / 7) * kTileHeight, tileWidth, kTileHeight));
    tile->layer.borderWidth = 0.5;
    tile->layer.borderColor = Color::lightGray();
    MonthDayTile* raw = tile.get();
    // The tile stores this handler, so it captures a plain pointer; a shared one would make the
    // tile own itself. The day is read at the tap, since reload() gives the tile a new one.
    tile->addTarget(ControlEvent::TouchUpInside, [self, raw] {
      auto* view = static_cast<MonthView*>(self);
      // A didTapDay handler replaces the selection: the tapped day is highlighted only if the
      // handler calls selectDate.
      if (view->didTapDay)
        view->didTapDay(raw->day);
      else
        view->selectDate(raw->day);
    });
    tiles_.push_back(tile);
    addSubview(tile);
  }
  previous_->addTarget(ControlEvent::TouchUpInside, [self] { static_cast<MonthView*>(self)->showPreviousMonth(); });
  next_->addTarget(ControlEvent::TouchUpInside, [self] { static_cast<MonthView*>(self)->showNextMonth(); });
  // Last, because reload() writes to title_ and tiles_. The callbacks are still unset here, so
  // this first fill has no marks.
  selectDate(Date::now());
}

// selected_ is set before the month is shown, as reload() highlights from it. didChangeMonth is
// not called, even when the date lies in another month.
void MonthView::selectDate(Date date) {
  int zone = CalendarZone::calendarZoneOffset();
  selected_ = CalendarZone::startOfDay(date, zone);
  showMonthOf(selected_);
}

void MonthView::showMonthOf(Date date) {
  int zone = CalendarZone::calendarZoneOffset();
  DateParts p = CalendarZone::breakdown(date, zone);
  month_ = CalendarZone::dateFromParts(p.year, p.month, 1, zone);
  reload();
}

void MonthView::showNextMonth() {
  int zone = CalendarZone::calendarZoneOffset();
  DateParts p = CalendarZone::breakdown(month_, zone);
  // From December this asks for month 13, relying on dateFromParts to carry into the next year.
  // selected_ stays as it was.
  month_ = CalendarZone::dateFromParts(p.year, p.month + 1, 1, zone);
  reload();
  if (didChangeMonth) didChangeMonth();
}

void MonthView::showPreviousMonth() {
  int zone = CalendarZone::calendarZoneOffset();
  DateParts p = CalendarZone::breakdown(month_, zone);
  month_ = CalendarZone::dateFromParts(p.year, p.month - 1, 1, zone);
  reload();
  // Called after reload(), so the handler already sees the new monthShown().
  if (didChangeMonth) didChangeMonth();
}

// Weekdays count from 1 for Sunday: when the first is a Wednesday (4), the grid starts at day 1 -
// 3 = -2, three days before it.
void MonthView::reload() {
  int zone = CalendarZone::calendarZoneOffset();
  DateParts first = CalendarZone::breakdown(month_, zone);
  // The stand-alone month name, as a calendar's heading writes it ("mars 2013").
  title_->text = regionText(month_, "LLLL y", zone);
  // The grid starts on the Sunday on or before the first.
  Date start = CalendarZone::dateFromParts(first.year, first.month, 1 - (first.weekday - 1), zone);
  DateParts startParts = CalendarZone::breakdown(start, zone);
  Date last = CalendarZone::dateFromParts(startParts.year, startParts.month, startParts.day + 41, zone);
  std::vector<bool> marks = marksForRange ? marksForRange(start, last) : std::vector<bool>();
  DateParts chosen = CalendarZone::breakdown(selected_, zone);
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    auto& tile = tiles_[i];
    tile->day = CalendarZone::dateFromParts(startParts.year, startParts.month, startParts.day + static_cast<int>(i), zone);
    DateParts d = CalendarZone::breakdown(tile->day, zone);
    tile->setTitle(std::to_string(d.day));
    tile->otherMonth = d.month != first.month;
    // A list shorter than the grid leaves the remaining days unmarked.
    tile->marked = i < marks.size() && marks[i];
    tile->chosenDay = d.year == chosen.year && d.month == chosen.month && d.day == chosen.day;
    tile->setTitleColor(tile->otherMonth || tile->marked ? Color::lightGray() : Color::black());
    // The chosen colour wins over the marked one, while a marked chosen day keeps its grey number.
    tile->backgroundColor = tile->chosenDay ? Color::rgba(0.75, 0.85, 1.0)
                                           : (tile->marked ? Color::white(0.93) : Color::whiteColor());
  }
}

}  // namespace platform
