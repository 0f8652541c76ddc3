// The free times for the chosen area, session, party size and day; the
// first is taken unless another is chosen. No free time: an alert, then
// back to the form. Next asks for the guest's details.
#pragma once
#include <memory>
#include <string>

#include "features/restaurant/RestaurantChoiceDelegate.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace zv {

class RestaurantTimeViewController : public AMDetailViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::AlertViewDelegate,
                                     public RestaurantChoiceDelegate {
 public:
  ZV_CLASS_NAME(RestaurantTimeViewController, AMDetailViewController)
  static constexpr const char* kPhoneInterfaceFile = "RestaurantTimeView";
  static constexpr const char* kPadInterfaceFile = "RestaurantTimeView-iPad";
  static constexpr double kPopoverTop = 198;
  static constexpr double kRowHeight = 44;

  explicit RestaurantTimeViewController(std::string layout);
  static void registerInterfaceFiles();

  int tab_id = 0;
  std::shared_ptr<platform::TableView> m_table;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Button> btnNext;
  std::shared_ptr<platform::Label> lblChooseTime;
  std::shared_ptr<platform::PopoverController> popOverController;

  // tab_id, sessionId, date, size, locationId, app_code: up to the first without a value.
  ContentRequest::Args searchArgs() const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  void next();
  void valueChosen() override;

  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
};

}  // namespace zv
