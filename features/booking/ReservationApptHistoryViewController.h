// All of the user's orders of the tab, past and future, one row each; a row
// opens the appointment without Cancel. Loaded once, when the view loads.
#pragma once
#include <memory>
#include <vector>

#include "features/booking/BookingUi.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

// Acts as data source and delegate of its own table, with one section in which row i is
// apptList[i]. The view pointers stay null until the layout builder has run, so methods that use
// them must wait for viewDidLoad.
class ReservationApptHistoryViewController : public platform::ViewController,
                                             public ReservationChild,
                                             public platform::TableViewDataSource,
                                             public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationApptHistoryViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ReservationApptHistoryViewController";

  ReservationApptHistoryViewController();
  static void registerInterfaceFiles();

  // Holds JSON objects only, since loadApptHistory filters out other entries; cells and the detail
  // screen rely on that.
  std::vector<platform::Value> apptList;
  std::shared_ptr<platform::TableView> apptHistoryTable;
  std::shared_ptr<platform::ImageView> backgroundImageView;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;

  std::string urlForReservationApptsHist() const;
  // Replaces `apptList` and reloads the table once the reply is in, not before it returns.
  void loadApptHistory();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  // Read live from the list, so the table must be reloaded whenever the list changes.
  int numberOfRowsInSection(platform::TableView&, int) override { return static_cast<int>(apptList.size()); }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override { return 60; }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
};

}  // namespace zv
