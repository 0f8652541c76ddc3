/*
 * Stamps a pin with the time of its construction, and turns dates into text by one fixed pattern
 * that the subtitle and outside callers share.
 */
#include "features/tools/MarkedAnnotation.h"

namespace zv {

MarkedAnnotation::MarkedAnnotation(platform::Coordinate coordinate)
    : coordinate_(coordinate), createdAt_(platform::Date::now()) {}

std::string MarkedAnnotation::subtitle() const { return mediumDateShortTime(createdAt_); }

std::string MarkedAnnotation::mediumDateShortTime(platform::Date date) {
  platform::DateFormatter formatter;
  formatter.setDateFormat("MMM d, y h:mm a");
  return formatter.stringFromDate(date);
}

}  // namespace zv
