// Told by a restaurant chooser (a list of items or the date picker) that a
// choice has been stored in user defaults, so the screen that opened it in a
// popover can show the new value and close the popover.
#pragma once

namespace zv {

class RestaurantChoiceDelegate {
 public:
  virtual ~RestaurantChoiceDelegate() = default;
  virtual void valueChosen() = 0;
};

}  // namespace zv
