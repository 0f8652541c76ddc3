// What the steps of the restaurant table booking have in common: the user-
// defaults keys through which they hand their choices on, how a value of
// the feeds is written on the wire, the day of the booking, the look each
// step passes to the next, and how a step opens a chooser (pushed on a
// phone, in a popover on a tablet).
#pragma once
#include <memory>
#include <string>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/ValueFwd.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ViewController.h"

namespace zv::restaurant {

inline constexpr const char* kArea = "RestaurantArea";
inline constexpr const char* kLocationID = "RestaurantLocationID";
inline constexpr const char* kSession = "RestaurantSession";
inline constexpr const char* kSessionID = "RestaurantSessionID";
inline constexpr const char* kPartySize = "RestaurantPartySize";
inline constexpr const char* kDate = "RestaurantDate";
inline constexpr const char* kTime = "RestaurantTime";
inline constexpr const char* kTimeID = "RestaurantTimeID";
inline constexpr const char* kFirstname = "RestaurantFirstname";
inline constexpr const char* kSurname = "RestaurantSurname";
inline constexpr const char* kEmail = "RestaurantEmail";
inline constexpr const char* kPhone = "RestaurantPhone";

inline constexpr int kBackgroundTag = 1999;
inline constexpr double kPopoverSide = 320;

// A stored or fed value as the wire and the screens show it: a text as it
// stands, any other value as its JSON text, nothing as "".
std::string wireText(const platform::Value& value);
// The stored wizard value of key as wireText.
std::string stored(const char* key);

// The booking day (user defaults RestaurantDate); now when none is stored.
platform::Date bookingDate();
// The day as the requests send it: "yyyy-MM-dd" in the device's zone.
std::string bookingDay();
// The day as the screens show it: the medium date style, no time.
std::string mediumDate(platform::Date date);

// The step's look handed to the next one: the background picture and the
// main button's picture (normal state).
void handOverLook(const platform::ImageView* fromBackground, const platform::Button* fromButton,
                  platform::ImageView* toBackground, platform::Button* toButton);

// A step is locked (its button disabled, its view deaf) until its feed has come.
void setLocked(platform::ViewController& step, platform::Button* button, bool locked);

// Opens next from step: offered to the grid container first, then pushed.
void openStep(platform::ViewController& step, const std::shared_ptr<platform::ViewController>& next);
// Closes a chooser: the container first, then a pop of its navigation controller.
void closeStep(platform::ViewController& step);

// On a tablet: shows content in owner's one popover (made on first use),
// anchored under the table row at y, arrow up. Returns false (and only
// closes it) when the popover was showing.
bool presentInPopover(platform::ViewController& owner, std::shared_ptr<platform::PopoverController>& popover,
                      const std::shared_ptr<platform::ViewController>& content, double y);

// Interface-file pieces of the wizard's screens.
std::shared_ptr<platform::Label> caption(platform::Rect frame, double size = 17, bool bold = false);
std::shared_ptr<platform::Button> mainButton(platform::Rect frame);
std::shared_ptr<platform::ImageView> backgroundView(platform::Rect frame);
// The content area of a pushed screen on this device.
platform::Rect screenFrame();

}  // namespace zv::restaurant
