// The restaurants a table can be booked at, grouped in sections by the
// feed; a tap opens the booking form for the chosen restaurant.
#pragma once

#include "framework/screens/ParentTableViewController.h"

namespace zv {

class RestaurantLocationViewController : public ParentTableViewController {
 public:
  ZV_CLASS_NAME(RestaurantLocationViewController, ParentTableViewController)
  static constexpr unsigned kCacheExpiry = 2592000;

  int tab_id = 0;

  void viewDidLoad() override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  void openRow(platform::IndexPath indexPath) override;
};

}  // namespace zv
