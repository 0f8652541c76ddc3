// The GPS check-in coupon tab: the business's coupons with each one's
// progress, how far the user is from the nearest check-in point, a Checkin
// button that checks in at every coupon at once, a help list, and the share
// sheet. Coupon progress lives in the records store; the server only lists
// the coupons.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "features/coupons/GpsCheckinTable.h"
#include "framework/location/LocationManagerController.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toolbar.h"

namespace zv {

class CouponDetailViewController;
class DetailTableViewContoller;
namespace coupons {
class MapViewController;
}

class CouponsViewController : public PullToRefreshTableViewController,
                              public LocationManagerControllerDelegate,
                              public platform::AlertViewDelegate {
 public:
  ZV_CLASS_NAME(CouponsViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 50;
  // The stored list stays good for thirty days; a pull asks the server.
  static constexpr unsigned kCacheSeconds = 2592000;
  // The bar holding the distance and the Checkin button.
  static constexpr int kCheckinBarTag = 1;

  CouponsViewController() = default;

  int tab_id = 0;
  // The check-in table: every stored coupon by id.
  coupons::GpsCheckinTable m_coupons;
  std::shared_ptr<platform::Label> lblDistance;
  std::shared_ptr<platform::BarButtonItem> btnCheckin;
  std::shared_ptr<platform::Toolbar> checkinBar;
  // A coupon page has been opened since the list last reset it.
  bool firstTimeInside = false;
  // Location updates received.
  int locationFound = 0;

  // coupons.php with the app code alone.
  static std::string couponsFeedURL();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void childViewDidAppear(bool animated) override;
  void viewDidUnload() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  // Every row goes into the records as the reply arrives, drawn or not.
  void didFinishFeed(const std::vector<const platform::Value*>& rows) override;

  void openRow(platform::IndexPath indexPath) override { moveToCouponsDetailViewController(indexPath.section, indexPath.row, false); }
  // Opens the coupon page of the row at (section, row).
  std::shared_ptr<CouponDetailViewController> moveToCouponsDetailViewController(int section, int row,
                                                                                bool isOneRowOnly);
  // The same with the one-row flag, queued on the main loop.
  void moveToListController(platform::IndexPath indexPath);

  // The Checkin button: evaluates a check-in at the current fix and reports it.
  void checkin();
  // The help list of the four steps.
  std::shared_ptr<DetailTableViewContoller> infoButtonAction();
  // Rebuilds the check-in table from the records store.
  void reloadDatabaseRecordsForCoupons();
  // Not near enough (or no fix): the map of every check-in point, then the alert.
  std::shared_ptr<coupons::MapViewController> displayErrorAlert();

  void locationUpdate(const platform::Location& location) override;

  void didDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
  using PullToRefreshTableViewController::didDismissWithButtonIndex;

 private:
  void showDistance(const platform::Location& location);
  void buildCheckinBar();
  // The location that arrived before the list had rows, shown when they come.
  std::optional<platform::Location> waitingLocation_;
};

}  // namespace zv
