/*
 * Shows a date wheel and a button, and keeps the chosen day in user defaults as seconds since
 * 1970, the value the later booking steps read back. The builder fills the controller's outlets
 * when the layout is loaded, viewDidLoad wires the button, and each appearance sets the texts and
 * moves the wheel to the stored day. chooseDate then writes the day and closes the step.
 */
#include "features/restaurant/RestaurantDateViewController.h"

#include "features/restaurant/RestaurantWizard.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Device.h"
#include "platform/ui/CalendarZone.h"
#include "platform/ui/LayoutRegistry.h"

namespace zv {

using platform::Rect;

namespace {

std::shared_ptr<platform::View> buildRestaurantDatePicker(platform::Responder& owner) {
  // In a tablet's popover the picker has the popover's square.
  Rect frame = platform::Device::isPad() ? Rect(0, 0, restaurant::kPopoverSide, restaurant::kPopoverSide)
                                         : restaurant::screenFrame();
  auto view = std::make_shared<platform::View>(frame);
  view->backgroundColor = platform::Color::whiteColor();
  auto* screen = dynamic_cast<RestaurantDateViewController*>(&owner);
  // An owner of another type gets the bare white view and no outlets are set, which is why the
  // methods below test each outlet for null.
  if (!screen) return view;
  double w = frame.width();
  screen->imgBackground = restaurant::backgroundView(frame);
  screen->lbl_DateOfBooking = restaurant::caption(Rect(10, 10, w - 20, 30), 20, true);
  screen->lbl_DateOfBooking->textAlignment = platform::TextAlignment::Center;
  screen->datePicker = std::make_shared<platform::DatePicker>(Rect((w - 300) / 2, 50, 300, 216));
  screen->datePicker->datePickerMode = platform::DatePickerMode::Date;
  // The picker ends at 50 + 216 = 266, so the button starts 8 points below it at 274; in a frame
  // lower than 326 it moves up to keep 12 points free beneath it.
  screen->btnUse = restaurant::mainButton(Rect((w - 200) / 2, std::min(frame.height() - 52, 274.0), 200, 40));
  for (const auto& v : std::initializer_list<std::shared_ptr<platform::View>>{
           screen->imgBackground, screen->lbl_DateOfBooking, screen->datePicker, screen->btnUse})
    view->addSubview(v);
  return view;
}

}  // namespace

RestaurantDateViewController::RestaurantDateViewController() : platform::ViewController(kInterfaceFile) {}

void RestaurantDateViewController::registerInterfaceFiles() {
  platform::LayoutRegistry::shared().add(kInterfaceFile, buildRestaurantDatePicker);
}

void RestaurantDateViewController::viewDidLoad() {
  if (!btnUse) return;
  // The controller holds the button, so a strong capture in the button's action would keep both
  // alive for good.
  std::weak_ptr<RestaurantDateViewController> weak = sharedAs<RestaurantDateViewController>();
  btnUse->addTarget(platform::ControlEvent::TouchUpInside, [weak] {
    if (auto self = weak.lock()) self->chooseDate();
  });
}

void RestaurantDateViewController::viewWillAppear(bool animated) {
  platform::ViewController::viewWillAppear(animated);
  if (lbl_DateOfBooking) lbl_DateOfBooking->text = localizedString("Date of booking");
  if (btnUse) btnUse->setTitle(localizedString("Choose Date"));
  if (datePicker) {
    // No table is booked for a day gone by: the wheel stops at today, and an earlier stored day moves to it.
    platform::Date now = platform::Date::now();
    // Midnight, not the present moment, so the whole of today stays allowed: at 15:00 a stored
    // 09:00 of the same day is not before the minimum.
    platform::Date today = platform::CalendarZone::startOfDay(now, platform::CalendarZone::deviceOffsetSeconds(now));
    datePicker->minimumDate = platform::timePointFromSeconds(today.secondsSince1970);
    datePicker->setDate(platform::timePointFromSeconds(restaurant::bookingDate().secondsSince1970), false);
  }
}

void RestaurantDateViewController::chooseDate() {
  if (datePicker)
    platform::UserDefaults::standard().setObject(restaurant::kDate, platform::secondsSince1970(datePicker->date()));
  // Closing may release the last outside reference to this controller; this one keeps it alive
  // until the method returns.
  auto keepAlive = shared_from_this();
  // In a tablet's popover there is nothing to pop: the grid container's own
  // screen would go instead. The delegate closes the popover.
  if (auto d = delegate.lock())
    d->valueChosen();
  else
    restaurant::closeStep(*this);
}

}  // namespace zv
