// The list base of most list tabs: ParentTableViewController with a
// pull-to-refresh header above the list, a footer that hides empty rows,
// the id of the item whose children the list shows, and a helper finding
// the first image of an HTML text. A pull reloads the list from the
// network; the header closes when that load ends, however it ends.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "framework/screens/ParentTableViewController.h"
#include "framework/screens/PullToRefreshHeaderView.h"

namespace zv {

class PullToRefreshTableViewController : public ParentTableViewController, public PullToRefreshHeaderViewDelegate {
 public:
  ZV_CLASS_NAME(PullToRefreshTableViewController, ParentTableViewController)
  using ParentTableViewController::ParentTableViewController;

  // Made by viewDidLoad when missing; forgotten by viewDidUnload.
  std::shared_ptr<PullToRefreshHeaderView> refreshHeaderView;
  // A refresh started by pulling is under way.
  bool refreshingDownloadData = false;
  int item_id = 0;

  // Puts the header just above the list's content and a clear 320 x 10
  // footer below it, then the parent's step (which loads).
  void viewDidLoad() override;
  void viewDidUnload() override;

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;

  // Marks the refresh, then reloads from the network (row images dropped).
  void refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView& header) override;
  bool refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView& header) override;

  // Ends a refresh under way: the header closes and the next pull works.
  // Subclasses that fill rows themselves may call it once the new rows show.
  void doneLoadingTableViewData();

  // The address after the first `<img src="` (case as written) up to the
  // next double quote or the end; nothing when the text has no such tag.
  static std::optional<std::string> getFirstImageUrl(const std::string& html);

  void didFailWithError(const platform::Error& error) override;
  void connectionDidFinishLoading() override;

 private:
  void endRefreshIfLoadEnded();
};

}  // namespace zv
