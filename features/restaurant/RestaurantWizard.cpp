/*
 * Gives the booking steps their shared helpers as free functions without state of their own. What
 * the steps choose is read from the standard user defaults on each call, so the text and date
 * helpers follow the latest stored value. Opening and closing a step involve the app's shell and
 * the navigation controller, while on a tablet the calling screen keeps the popover pointer that
 * presentInPopover fills and reuses. The remaining functions build plain views for the caller to
 * place.
 */
#include "features/restaurant/RestaurantWizard.h"

#include "framework/content/StringsBundle.h"
#include "framework/screens/ListRows.h"
#include "framework/shell/AppShell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/services/system/Device.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace zv::restaurant {

using platform::Rect;
using platform::Value;

// The order of the tests matters: dump() would put a text in JSON quotes and turn null into the
// word null. A stored number 4 comes out as "4", and so does a stored text "4".
std::string wireText(const Value& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "";
  return value.dump();
}

std::string stored(const char* key) { return wireText(platform::UserDefaults::standard().objectForKey(key)); }

platform::Date bookingDate() {
  auto& defaults = platform::UserDefaults::standard();
  // Only a stored number counts as a day. A text, even one made of digits, gives the current time
  // instead.
  if (!defaults.objectForKey(kDate).is_number()) return platform::Date::now();
  return platform::Date{defaults.doubleForKey(kDate)};
}

std::string bookingDay() {
  platform::DateFormatter formatter;
  formatter.setDateFormat("yyyy-MM-dd");
  return formatter.stringFromDate(bookingDate());
}

std::string mediumDate(platform::Date date) {
  // The region's medium date style, as the date picker beside it writes the day.
  const std::string region = platform::DateFormatter::regionLocale();
  platform::DateFormatter formatter;
  formatter.setLocale(region);
  // Locale and pattern come from the same region, so the names of the months and the order of the
  // parts agree.
  formatter.setDateFormat(platform::DateFormatter::mediumDatePattern(region));
  return formatter.stringFromDate(date);
}

void handOverLook(const platform::ImageView* fromBackground, const platform::Button* fromButton,
                  platform::ImageView* toBackground, platform::Button* toButton) {
  // Each pair is handled by itself, so a missing picture view does not stop the button's look. The
  // next step's views must exist before the call, since a null target is skipped silently.
  if (fromBackground && toBackground) toBackground->image = fromBackground->image;
  if (fromButton && toButton) toButton->setBackgroundImage(fromButton->backgroundImageForState(platform::ControlStateNormal));
}

// Calls do not nest: the last one decides, however many locks came before it.
void setLocked(platform::ViewController& step, platform::Button* button, bool locked) {
  if (button) button->enabled = !locked;
  if (auto view = step.view()) view->userInteractionEnabled = !locked;
}

void openStep(platform::ViewController& step, const std::shared_ptr<platform::ViewController>& next) {
  // The steps have no titles, and the platform's own back button would then
  // read "Back" in English whatever the buyer's language.
  auto item = step.navigationItem();
  // The item is set on the step being left, not on next, and stays there, so a second opening
  // finds it and leaves it alone.
  if (item->title.empty() && !item->backBarButtonItem)
    item->backBarButtonItem =
        std::make_shared<platform::BarButtonItem>(localizedString("Back"), platform::BarButtonItemStyle::Bordered, nullptr);
  listings::openScreen(step, next);
}

void closeStep(platform::ViewController& step) {
  auto shell = appDelegate();
  // A false answer from the shell ends the closing here. With a true answer, or no shell at all,
  // the step's own navigation controller pops.
  if (shell && !shell->popViewContorllerInMasterContainer(true)) return;
  if (auto navigation = step.navigationController()) navigation->popViewController(true);
}

bool presentInPopover(platform::ViewController& owner, std::shared_ptr<platform::PopoverController>& popover,
                      const std::shared_ptr<platform::ViewController>& content, double y) {
  // A second tap while the popover shows closes it, and the content passed in goes unused.
  if (popover && popover->isPopoverVisible()) {
    popover->dismissPopover(true);
    return false;
  }
  if (popover)
    popover->setContentViewController(content);
  else
    popover = std::make_shared<platform::PopoverController>(content);
  popover->popoverContentSize = platform::Size{kPopoverSide, kPopoverSide};
  auto view = owner.view();
  // The anchor is a point without size in the middle of the owner's view: a width of 768 puts it
  // at x = 384.
  popover->presentFromRect(Rect(view->bounds().width() / 2, y, 0, 0), view, platform::PopoverArrowDirectionUp, true);
  return true;
}

std::shared_ptr<platform::Label> caption(Rect frame, double size, bool bold) {
  auto label = std::make_shared<platform::Label>(frame);
  label->backgroundColor = platform::Color::clear();
  label->font = bold ? platform::Font::boldSystemFont(size) : platform::Font::systemFont(size);
  return label;
}

std::shared_ptr<platform::Button> mainButton(Rect frame) {
  auto button = std::make_shared<platform::Button>(platform::ButtonType::RoundedRect, frame);
  return button;
}

std::shared_ptr<platform::ImageView> backgroundView(Rect frame) {
  // Only the frame's size is used; its origin is dropped, so the picture starts at the top left
  // corner of its parent.
  auto view = std::make_shared<platform::ImageView>(Rect(0, 0, frame.width(), frame.height()));
  view->contentMode = platform::ContentMode::ScaleAspectFill;
  // Filling keeps the picture's proportions and lets it overhang the view, so without clipping it
  // would draw over its neighbours.
  view->clipsToBounds = true;
  view->autoresizingMask = platform::ViewAutoresizingFlexibleWidth | platform::ViewAutoresizingFlexibleHeight;
  return view;
}

Rect screenFrame() { return platform::Device::isPad() ? Rect(0, 0, 768, 911) : Rect(0, 0, 320, 367); }

}  // namespace zv::restaurant
