// The guest's details for a restaurant booking, prefilled from the last
// booking; Next checks that none is empty and moves on to the confirmation.
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace zv {

class RestaurantUserViewController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  ZV_CLASS_NAME(RestaurantUserViewController, ViewController)
  static constexpr const char* kPhoneInterfaceFile = "RestaurantUserView";
  static constexpr const char* kPadInterfaceFile = "RestaurantUserView-iPad";

  explicit RestaurantUserViewController(std::string layout);
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<platform::TextField> txtFirstname, txtSurname, txtEmail, txtPhone;
  std::shared_ptr<platform::Label> lblFirstName, lblSurename, lblEmail, lblPhone, lblGuestDetails;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Button> btnNext;

  // " * Email\n" and the like for each empty field, in the form's order.
  std::string missingFields() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void next();
  bool textFieldShouldReturn(platform::TextField& field) override;
};

}  // namespace zv
