// The Events tab: the business's coming events in sections, one row an
// event with a calendar leaf (day and month), pulled to refresh. A tap
// opens the event; a tab descriptor's item_id opens one by itself, once.
#pragma once
#include <memory>
#include <string>

#include "framework/images/AsyncImageView.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class EventsViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(EventsViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 50;

  EventsViewController() = default;

  int tab_id = 0;

  // events.php with the app code, the device and tab_id.
  std::string eventsFeedURL() const;

  void viewDidLoad() override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;
  void populateCell(const std::shared_ptr<platform::TableViewCell>& cell, const platform::Value& item,
                    platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void openRow(platform::IndexPath indexPath) override { moveToListController(indexPath); }
  // Opens the event at (section, row).
  void moveToListController(platform::IndexPath indexPath);

};

}  // namespace zv
