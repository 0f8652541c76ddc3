/*
 * Lays out an appointment row and turns an appointment record into the day and month shown in it.
 * The two halves are joined by the caller: apptMoment gives seconds or nothing, and setApptDate
 * takes seconds, so the empty case has to be dealt with in between. The service's name is not set
 * here; the caller writes it to serviceLabel.
 */
#include "features/booking/ServiceApptCell.h"

#include <cstdio>

#include "features/booking/BookingUi.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/Value.h"

namespace zv {

using platform::Rect;

ServiceApptCell::ServiceApptCell() : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {
  setFrame(Rect(0, 0, 320, kRowHeight));
  dayOfMonthLabel = BookingUi::label(Rect(10, 6, 44, 28), 22);
  dayOfMonthLabel->font = platform::Font::boldSystemFont(22);
  dayOfMonthLabel->textAlignment = platform::TextAlignment::Center;
  monthLabel = BookingUi::label(Rect(10, 34, 44, 18), 13);
  monthLabel->textAlignment = platform::TextAlignment::Center;
  serviceLabel = BookingUi::label(Rect(64, 0, 216, 60), 16);
  nextArrowImage = std::make_shared<platform::ImageView>(Rect(290, 22, 16, 16));
  // A tablet's row is 768 wide: the name widens and the arrow keeps to the right edge.
  serviceLabel->autoresizingMask = platform::ViewAutoresizingFlexibleWidth;
  nextArrowImage->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin;
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{dayOfMonthLabel, monthLabel, serviceLabel,
                                                                              nextArrowImage})
    contentView()->addSubview(v);
}

// Builds a full timestamp from the record's date and its start in minutes: 570 gives 570 / 60 = 9
// and 570 % 60 = 30, so "09:30".
std::optional<double> ServiceApptCell::apptMoment(const platform::Value& appointment) {
  long long from = platform::intValue(appointment, "time_from");
  char time[32];
  std::snprintf(time, sizeof time, "%02lld:%02lld", from / 60, from % 60);
  platform::DateFormatter reader;
  // The Z is quoted, so it is matched as a plain letter and does not make the time GMT.
  reader.setDateFormat("yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'");
  auto date = reader.dateFromString(platform::stringValue(appointment, "date") + "T" + time + ":00Z");
  if (!date) return std::nullopt;
  return date->secondsSince1970;
}

void ServiceApptCell::setApptDate(double secondsSince1970) {
  platform::DateFormatter writer;
  const std::string locale = platform::DateFormatter::regionLocale();
  writer.setLocale(locale);
  writer.setDateFormat("dd");
  dayOfMonthLabel->text = writer.stringFromDate({secondsSince1970});
  writer.setDateFormat("MMM");
  // Upper-casing depends on the language, so it gets the same locale that wrote the month's name.
  monthLabel->text = platform::DateFormatter::upperCased(writer.stringFromDate({secondsSince1970}), locale);
  BookingUi::plainIcon(nextArrowImage, "nextArrow-reservation.png");
  platform::Color grey = platform::Color::white(0.33);
  for (const auto& l : {serviceLabel, monthLabel, dayOfMonthLabel}) l->textColor = grey;
}

}  // namespace zv
