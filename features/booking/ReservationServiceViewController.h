// The wizard's service step: the tab's services with picture, name, price
// and duration, each with Book It, which hands the service back and closes.
#pragma once
#include <memory>
#include <vector>

#include "features/booking/BookingUi.h"
#include "framework/content/FeedLoad.h"
#include "framework/images/AsyncImageView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace zv {

// A forward declaration is enough for the weak pointer below and keeps the wizard's header out of
// this one; the .cpp includes it where its methods are called.
class ReservationBookViewController;

// One service's row. It holds views only: the controller fills in the texts, picture and button
// tag each time the cell is handed out.
class ServiceTitleCell : public platform::TableViewCell {
 public:
  ZV_CLASS_NAME(ServiceTitleCell, TableViewCell)
  static constexpr const char* kReuseIdentifier = "ServiceCell";
  ServiceTitleCell();
  std::shared_ptr<platform::Label> serviceNameLabel, priceLabel, timeLabel;
  std::shared_ptr<platform::Button> bookitButton;
  std::shared_ptr<AsyncImageView> thumbnail;
};

class ReservationServiceViewController : public platform::ViewController,
                                         public ReservationChild,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
 public:
  ZV_CLASS_NAME(ReservationServiceViewController, ViewController)
  static constexpr const char* kInterfaceFile = "ReservationServiceViewController";
  // Equals the height of the frame ServiceTitleCell gives itself; change the two together, or the
  // fixed positions inside the cell will no longer fit the row.
  static constexpr double kRowHeight = 136;

  ReservationServiceViewController();
  static void registerInterfaceFiles();

  // Holds objects only, in the order the reply gave them. The index is the table section.
  std::vector<platform::Value> service_list;
  // Weak, so this step doesn't keep the wizard alive; clickBookIt locks it and skips the hand-over
  // when it has gone.
  std::weak_ptr<ReservationBookViewController> prevViewController;
  std::shared_ptr<platform::TableView> serviceTableView;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;
  FeedLoad serviceLoad;

  std::string urlForServiceList() const;
  // A price that is not an exact amount.
  static constexpr const char* kNoPrice = "Price not known";
  // "$25.00": price in the record's currency, USD when it names none.
  static std::string priceText(const platform::Value& service);
  // section is the tapped button's tag, which cellForRowAtIndexPath set from the index path.
  void clickBookIt(int section);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) override {
    return o == platform::InterfaceOrientation::Portrait;
  }

  // Each service is a section with a single row, which in the grouped table style sets it apart as
  // its own block. With no services there are no sections, so no cell is asked for.
  int numberOfSectionsInTableView(platform::TableView&) override { return static_cast<int>(service_list.size()); }
  int numberOfRowsInSection(platform::TableView&, int) override { return 1; }
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&, platform::IndexPath) override {
    return kRowHeight;
  }

 private:
  // Called with the load's result from the callback set in viewDidLoad.
  void parseJSONForServiceList(const FeedResult& result);
};

}  // namespace zv
