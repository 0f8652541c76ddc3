// The locations of the business, one row each with its city and street,
// pulled to refresh; a tap opens the location's screen. A tab descriptor's
// item_id opens one location by itself, once.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class LocationListViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(LocationListViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 50;

  LocationListViewController() = default;

  int tab_id = 0;

  std::string locationsFeedURL() const;

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void openRow(platform::IndexPath indexPath) override { openLocation(indexPath); }
  // Opens the location of the row at indexPath.
  void openLocation(platform::IndexPath indexPath);

};

}  // namespace zv
