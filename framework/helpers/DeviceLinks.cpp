/*
 * Turns phone numbers and coordinates into links, letting through only what fits their form. Both
 * coordinate readers share one check that differs only in its limit, and the directions link for
 * server values runs them before handing plain numbers to the overload that builds the text. That
 * overload checks no range itself, so its callers must pass coordinates that are already valid.
 */
#include "framework/helpers/DeviceLinks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Value.h"
#include "platform/services/location/MapsService.h"

namespace zv {
namespace {

std::string linkNumber(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", d);
  return buf;
}

std::optional<double> coordinateWithin(const platform::Value& v, double limit) {
  double d = 0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    // strtod would skip leading white space, and for an empty text it would stop at the start,
    // which is also the end, and pass as 0. Both are therefore refused first.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s.front()))) return std::nullopt;
    char* end = nullptr;
    d = std::strtod(s.c_str(), &end);
    // The whole text must be used up: "12.5N" stops at the N and is refused.
    if (end != s.c_str() + s.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // strtod also reads "nan", and a NaN compares false with the limit, so the range test alone
  // would let it through.
  if (!std::isfinite(d) || std::fabs(d) > limit) return std::nullopt;
  return d;
}

}  // namespace

// The reference can be written to, and links built afterwards use the new address.
std::string& mapsServiceAddress() {
  static std::string address = platform::kMapsServiceBase;
  return address;
}

std::optional<double> latitudeValue(const platform::Value& v) { return coordinateWithin(v, 90); }
std::optional<double> longitudeValue(const platform::Value& v) { return coordinateWithin(v, 180); }

std::optional<std::string> telephoneLink(const std::string& number) {
  std::string dial;
  for (char c : number)
    if ((c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ',' || c == ';') dial += c;
  if (dial.empty()) return std::nullopt;
  return "tel://" + dial;
}

std::optional<std::string> directionsLink(float fromLatitude, float fromLongitude, const platform::Value& latitude,
                                          const platform::Value& longitude) {
  auto lat = latitudeValue(latitude), lon = longitudeValue(longitude);
  if (!lat || !lon) return std::nullopt;
  return directionsLink(fromLatitude, fromLongitude, *lat, *lon);
}

std::string directionsLink(float fromLatitude, float fromLongitude, double latitude, double longitude) {
  char from[80];
  std::snprintf(from, sizeof from, "%f,%f", static_cast<double>(fromLatitude), static_cast<double>(fromLongitude));
  return mapsServiceAddress() + "maps?saddr=" + from + "&daddr=" + linkNumber(latitude) + "," + linkNumber(longitude);
}

}  // namespace zv
