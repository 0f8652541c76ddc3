// The loyalty tab: the business's rewards from loyalties.php, one row a
// reward by its title, fetched afresh on every load and pull (never
// cached) under a "Loading..." overlay. A row opens the reward's stamp
// card; a list of one reward, or the reward the tab descriptor names by
// item_id, opens by itself half a second after its row is filled.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/content/FeedLoad.h"
#include "framework/screens/ISActivityOverlayController.h"
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

class LoyaltyTabViewController : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(LoyaltyTabViewController, PullToRefreshTableViewController)
  static constexpr double kRowHeight = 60;
  static constexpr double kOpenDelaySeconds = 0.5;
  // The title of the server's placeholder row, which opens nothing.
  static constexpr const char* kNoLoyalty = "No Loyalty";

  LoyaltyTabViewController() = default;
  static void registerClass();

  int tab_id = 0;
  // A card has been opened from this screen.
  bool firstTimeInside = false;
  // The reward items of the last reply.
  std::vector<platform::Value> loyalties;
  std::shared_ptr<ISActivityOverlayController> activityController;
  // The rewards request, sent fresh each time.
  FeedLoad loyaltiesLoad;

  // loyalties.php with app_code, tab_id and version 4.
  std::string loyaltiesURL() const;

  // Starts a load: the list empties and the overlay shows until it ends.
  void refreshData() override;
  void loadData(bool useCache) override;
  void moveToListController(platform::IndexPath indexPath);
  void moveToLoyaltyDetailVC(int section, int row, bool isOneRowOnly);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  int numberOfSectionsInTableView(platform::TableView& tableView) override;
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::string titleForHeaderInSection(platform::TableView&, int) override { return ""; }
  void willDisplayCell(platform::TableView&, platform::TableViewCell&, platform::IndexPath) override {}
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&,
                                                              platform::IndexPath indexPath) override {
    return indexPath;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

 private:
  void loyaltiesArrived(const FeedResult& result);
  void endLoading();
  void openLater(platform::IndexPath indexPath);

  std::shared_ptr<platform::Image> arrowPicture_;
};

}  // namespace zv
