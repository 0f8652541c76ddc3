// The wizard's location step: the business's locations as short
// addresses; a tap hands the location back and closes.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/foundation/Value.h"

namespace zv {

class ReservationBookViewController;

class ReservationLocationViewController : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationLocationViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ReservationLocationViewController";
  static constexpr double kRowHeight = 65;

  ReservationLocationViewController();
  static void registerInterfaceFiles();

  // Must be filled before the view loads. The table's callbacks read it directly, so a later
  // change needs a reloadData to bring sections and rows back in line.
  std::vector<platform::Value> location_list;
  // Weak, so this screen does not keep the wizard alive; a tap locks it first and skips the
  // handover when it has expired.
  std::weak_ptr<ReservationBookViewController> prevViewController;
  std::shared_ptr<platform::Image> backgroundImage;
  // Set by the layout builder, and null until that has run; viewDidLoad returns early in that
  // case.
  std::shared_ptr<platform::TableView> locationTableView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }

  // Each location is a section of its own with a single row: three locations give the index paths
  // (0,0), (1,0) and (2,0). Code that looks up a location must therefore use the section, not the
  // row.
  int numberOfSectionsInTableView(platform::TableView&) override { return static_cast<int>(location_list.size()); }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
};

}  // namespace zv
