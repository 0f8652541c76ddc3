// The booking form of a restaurant: area, session, party size and date,
// each row opening a chooser; the form data (areas, sessions, background,
// button picture) comes from the content server at every visit and resets
// the choices. Next opens the free times.
#pragma once
#include <memory>

#include "features/restaurant/RestaurantChoiceDelegate.h"
#include "framework/images/AsyncImageView.h"
#include "framework/screens/AMDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace zv {

class RestaurantBookingViewController : public AMDetailViewController,
                                        public platform::TableViewDataSource,
                                        public platform::TableViewDelegate,
                                        public RestaurantChoiceDelegate {
 public:
  ZV_CLASS_NAME(RestaurantBookingViewController, AMDetailViewController)
  static constexpr const char* kInterfaceFile = "RestaurantBookingViewController";
  static constexpr double kHeaderHeight = 70;
  static constexpr double kRowHeight = 44;
  // Where a chooser's popover points on a tablet: under the row.
  static constexpr double kPopoverTop = 198;
  static constexpr double kDatePopoverY = 330;

  RestaurantBookingViewController();
  ~RestaurantBookingViewController() override;
  static void registerInterfaceFiles();

  int tab_id = 0;
  int restID = 0;
  std::shared_ptr<platform::TableView> m_table;
  std::shared_ptr<platform::ImageView> imgBackground;
  std::shared_ptr<platform::Button> btnNext;
  std::shared_ptr<platform::PopoverController> popOverController;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidUnload() override;
  void populateFromDetail() override;
  void next();
  void valueChosen() override;

  int numberOfRowsInSection(platform::TableView&, int) override { return 4; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int section) override;
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;


 private:
  void showChooser(int row);
};

}  // namespace zv
