// The links screens hand to the system for the telephone and the maps
// service. Destinations come from the content server, so only numbers go
// into a maps link and only dial characters into a telephone link: a server
// text can add no argument or path of its own.
#pragma once
#include <optional>
#include <string>

#include "platform/foundation/ValueFwd.h"

namespace zv {

// The system maps service's address, under which "maps?saddr=..." goes.
std::string& mapsServiceAddress();

// A coordinate sent as a number or as the whole text of one, and on the
// globe: within ±90 for a latitude, ±180 for a longitude. Nothing else
// counts, so every screen places pins and builds links from the same
// positions.
std::optional<double> latitudeValue(const platform::Value& v);
std::optional<double> longitudeValue(const platform::Value& v);

// "tel://" with only the number's dial characters; nothing when none remain.
std::optional<std::string> telephoneLink(const std::string& number);

// The maps link from the user's position to a destination given as numbers
// or texts; nothing when a destination coordinate is no number or off the
// globe.
std::optional<std::string> directionsLink(float fromLatitude, float fromLongitude, const platform::Value& latitude,
                                          const platform::Value& longitude);
// The same to a destination the screen already holds as numbers.
std::string directionsLink(float fromLatitude, float fromLongitude, double latitude, double longitude);

}  // namespace zv
