// Picks the day of a restaurant booking; Choose Date stores it and closes.
#pragma once
#include <memory>

#include "features/restaurant/RestaurantChoiceDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace zv {

// The layout builder fills the outlets, so they are null until the view is loaded. The chosen day
// itself is not kept here but in user defaults, read at each appearance and written by chooseDate.
class RestaurantDateViewController : public platform::ViewController {
 public:
  ZV_CLASS_NAME(RestaurantDateViewController, ViewController)
  static constexpr const char* kInterfaceFile = "RestaurantDateViewController";

  RestaurantDateViewController();
  static void registerInterfaceFiles();

  std::shared_ptr<platform::DatePicker> datePicker;
  std::shared_ptr<platform::Label> lbl_DateOfBooking;
  std::shared_ptr<platform::Button> btnUse;
  std::shared_ptr<platform::ImageView> imgBackground;
  // Set when shown in a popover; when empty or expired, chooseDate closes the screen itself.
  std::weak_ptr<RestaurantChoiceDelegate> delegate;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void chooseDate();
};

}  // namespace zv
