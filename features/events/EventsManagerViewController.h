// The events manager tab: the business's events, one row each with a
// calendar leaf, the title and a line with the date and time span, over the
// feed's background picture when the first row names one. A tap opens the
// event's page; a tab descriptor's item_id opens that event by itself, once,
// half a second after its row first shows.
#pragma once
#include <memory>
#include <string>

#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

struct EventDateLine {
  std::string month;  // "JAN"
  std::string day;    // "05"
  std::string line;   // "Jan 5, 2013   9:00 AM - 5:30 PM"
};

class EventsManagerViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(EventsManagerViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 75;

  int tab_id = 0;

  // events_v2.php with the app code, tab_id and device.
  std::string eventsFeedURL() const;
  // The leaf and the date line of a row's "date" ("dd-MM-yyyy"), "timefrom"
  // and "timeto" ("HH:mm"); nullopt without a readable date. A time that is
  // missing or unreadable shows empty.
  static std::optional<EventDateLine> dateLine(const platform::Value& row);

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
