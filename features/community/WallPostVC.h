// The wall's posts as a list, one of the wall manager's three views side by
// side: one row per post and a load-more row at the end. It loads nothing
// itself: it reads the manager's list of every post loaded so far (a new
// page measures only its own rows), and it asks the
// manager for the next page (a tap on "Load More", or the list's end
// reached again) and, on a pull, for the first page again. A tap on a post
// opens its replies. Built by the interface file "WallPostVC".
#pragma once
#include <memory>
#include <vector>

#include "features/community/WallPostVCDelegate.h"
#include "framework/screens/PullToRefreshTableViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"

namespace zv {

class WallPostVC : public PullToRefreshTableViewController {
 public:
  ZV_CLASS_NAME(WallPostVC, PullToRefreshTableViewController)
  static constexpr const char* kInterfaceFile = "WallPostVC";
  static constexpr const char* kLoadMoreReuseIdentifier = "FanWallLoadMoreCellIdentifier";
  static constexpr double kLoadingRowHeight = 40;
  static constexpr double kLoadMoreRowHeight = 50;
  static constexpr double kShortRowHeight = 100;
  static constexpr double kTallRowHeight = 140;
  static constexpr double kHeaderHeight = 10;

  WallPostVC();
  ~WallPostVC() override;
  static void registerInterfaceFile();

  int tab_id = 0;
  std::weak_ptr<WallPostVCDelegate> delegate;
  SharedWallPosts wall_post_list;
  // The load-more row's cell, built the first time the row is needed.
  std::shared_ptr<platform::TableViewCell> cell1;
  std::shared_ptr<platform::Button> loadMoreButton;
  std::shared_ptr<platform::ActivityIndicatorView> spinner;
  // A pull asked the manager for the first page; the loading row shows.
  bool loadingMarked = false;

  // The manager's whole list: shown at once, the spinner stopped. keptRows:
  // how many posts at its start are unchanged since the list was handed
  // over last; when the list shows them, only the posts after them are new rows.
  virtual void setWallPostData(const SharedWallPosts& list, std::size_t keptRows = 0);
  // sender: the load-more button, or nothing when the list's end came into view.
  void loadMoreRows(const std::shared_ptr<platform::Button>& sender);

  // The list loads nothing of its own.
  void loadData(bool) override {}
  // The pull: the loading row, and the manager asked for the first page.
  void refreshData() override;
  void refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView& header) override;
  bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation orientation) override;

  // The text's height in the system font of 10 points within the list's text width.
  static double calcTextHeight(const std::string& text);
  // The row height of a post: 100, or 140 for a text taller than 100 points.
  static double getCellFrameSize(const platform::Value& record);

  int numberOfSectionsInTableView(platform::TableView&) override { return 1; }
  int numberOfRowsInSection(platform::TableView& tableView, int section) override;
  std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                 platform::IndexPath indexPath) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override { return kHeaderHeight; }
  std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView, int section) override;
  std::optional<platform::IndexPath> willSelectRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) override {
    return indexPath;
  }
  void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;

 private:
  bool showsLoadingRow() const { return loadingMarked && !wall_post_list.empty(); }
  std::shared_ptr<platform::TableViewCell> loadMoreCell();
  std::shared_ptr<platform::TableViewCell> postCell(platform::TableView& tableView, int row);
  // The load-more row was on screen at the last look: showing it again
  // (cells are asked for again at every reload) is no new pass over the end.
  bool loadMoreRowInView_ = false;
  // Posts the table holds rows for (the load-more row after them).
  std::size_t shownPosts_ = 0;
};

}  // namespace zv
