/*
 * Shows one day between two arrow buttons. Both arrows go through step, which moves the date with
 * setDate and then sends ValueChanged; setDate also refreshes the title, the today mark and the
 * text colour.
 */
#include "platform/ui/DayPicker.h"

#include "platform/foundation/DateFormatter.h"

namespace platform {

DayPicker::DayPicker(Rect frame) : Control() {
  // Only the height of the given frame is ignored: 320 by 100 becomes 320 by 30.
  View::setFrame(Rect(frame.x(), frame.y(), frame.width(), kHeight));
  backgroundColor = Color::white(0.92);
  back_ = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 44, kHeight));
  back_->setTitle("<");
  forward_ = std::make_shared<Button>(ButtonType::Custom, Rect(frame.width() - 44, 0, 44, kHeight));
  forward_->setTitle(">");
  for (const auto& b : {back_, forward_}) b->setTitleColor(Color::darkGray());
  titleLabel_ = std::make_shared<Label>(Rect(44, 0, frame.width() - 88, kHeight));
  titleLabel_->textAlignment = TextAlignment::Center;
  titleLabel_->backgroundColor = Color::clear();
  titleLabel_->font = Font::boldSystemFont(16);
  addSubview(back_);
  addSubview(titleLabel_);
  addSubview(forward_);
  // The arrows hold the picker weakly: it owns them.
  View* self = this;
  back_->addTarget(ControlEvent::TouchUpInside, [self] { static_cast<DayPicker*>(self)->step(-1); });
  forward_->addTarget(ControlEvent::TouchUpInside, [self] { static_cast<DayPicker*>(self)->step(1); });
}

void DayPicker::layoutSubviews() {
  Control::layoutSubviews();
  // The arrows keep 44 points each and the title takes the rest, so a width of 320 leaves it 232.
  double w = bounds().width();
  back_->setFrame(Rect(0, 0, 44, kHeight));
  forward_->setFrame(Rect(w - 44, 0, 44, kHeight));
  titleLabel_->setFrame(Rect(44, 0, w - 88, kHeight));
}

bool DayPicker::isTodayDate(Date date) {
  DateParts now = CalendarZone::breakdown(Date::now(), CalendarZone::calendarZoneOffset());
  DateParts given = CalendarZone::breakdown(date, CalendarZone::deviceOffsetSeconds(date));
  return now.year == given.year && now.month == given.month && now.day == given.day && now.weekday == given.weekday;
}

std::string DayPicker::titleFor(Date date) {
  // Weekday and month names, and their order, as the device's region writes them.
  const std::string region = DateFormatter::regionLocale();
  DateFormatter title;
  title.setLocale(region);
  title.setTimeZoneOffset(CalendarZone::calendarZoneOffset());
  title.setDateFormat(DateFormatter::patternForSkeleton("EEEMMMdy", region));
  return title.stringFromDate(date);
}

void DayPicker::setDate(Date date) {
  date_ = date;
  // Worked out only here, so the mark and colour stay as they are when midnight passes or a colour
  // field changes, until the next setDate.
  today_ = isTodayDate(date);
  titleLabel_->text = titleFor(date);
  titleLabel_->textColor = today_ ? todayColor : normalColor;
}

void DayPicker::step(int days) {
  setDate(date_.addingSeconds(86400.0 * days));
  // Sent after the date is stored, so an action that reads date() gets the new day.
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

}  // namespace platform
