/*
 * Ties the refresh header to the list's download. Scroll callbacks go to the parent first and
 * then, if they come from the list's own table, to the header. A completed pull sets
 * refreshingDownloadData and reloads; the finish and failure callbacks close the header once
 * activeDownload is empty. The header reads that flag as "loading", so a new pull works only after
 * it is cleared.
 */
#include "framework/screens/PullToRefreshTableViewController.h"

namespace zv {

void PullToRefreshTableViewController::viewDidLoad() {
  if (!refreshHeaderView && masterTableView) {
    double tableHeight = masterTableView->bounds().height();
    // As tall as the table and shifted up by that height: for 460 points it spans -460 to 0, so
    // its bottom edge touches the first row.
    refreshHeaderView = std::make_shared<PullToRefreshHeaderView>(
        platform::Rect(0, -tableHeight, view()->bounds().width(), tableHeight));
    refreshHeaderView->setDelegate(sharedAs<PullToRefreshHeaderViewDelegate>());
    masterTableView->addSubview(refreshHeaderView);
    // A short list can be pulled too.
    masterTableView->alwaysBounceVertical = true;
  }
  if (refreshHeaderView) refreshHeaderView->refreshLastUpdatedDate();
  if (masterTableView) {
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
    footer->backgroundColor = platform::Color::clear();
    masterTableView->setTableFooterView(footer);
  }
  // Last, so that header and footer are in place before the load starts.
  ParentTableViewController::viewDidLoad();
}

void PullToRefreshTableViewController::viewDidUnload() {
  ParentTableViewController::viewDidUnload();
  if (refreshHeaderView) refreshHeaderView->removeFromSuperview();
  // Dropped so that the next viewDidLoad builds a header for its own table.
  refreshHeaderView.reset();
}

void PullToRefreshTableViewController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  ParentTableViewController::scrollViewDidScroll(scrollView);
  if (refreshHeaderView && &scrollView == masterTableView.get())
    refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void PullToRefreshTableViewController::scrollViewDidEndDragging(platform::ScrollView& scrollView,
                                                               bool willDecelerate) {
  ParentTableViewController::scrollViewDidEndDragging(scrollView, willDecelerate);
  if (refreshHeaderView && &scrollView == masterTableView.get())
    refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void PullToRefreshTableViewController::refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView&) {
  // Set first, so that a load ending inside refreshData finds the refresh marked and can close the
  // header.
  refreshingDownloadData = true;
  refreshData();
  if (masterTableView) masterTableView->reloadData();
  // A load that could not start (no feed address) has ended already.
  endRefreshIfLoadEnded();
}

bool PullToRefreshTableViewController::refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView&) {
  return refreshingDownloadData;
}

void PullToRefreshTableViewController::doneLoadingTableViewData() {
  // Loads that no pull started, such as the first one, end here without touching the header or the
  // inset. A second call does nothing either.
  if (!refreshingDownloadData) return;
  refreshingDownloadData = false;
  if (refreshHeaderView && masterTableView)
    refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*masterTableView);
}

void PullToRefreshTableViewController::endRefreshIfLoadEnded() {
  // Called after the parent's own handling; a download still set at that point means a load is
  // running, and the header stays open.
  if (!activeDownload) doneLoadingTableViewData();
}

void PullToRefreshTableViewController::didFailWithError(const platform::Error& error) {
  ParentTableViewController::didFailWithError(error);
  endRefreshIfLoadEnded();
}

void PullToRefreshTableViewController::connectionDidFinishLoading() {
  ParentTableViewController::connectionDidFinishLoading();
  endRefreshIfLoadEnded();
}

std::optional<std::string> PullToRefreshTableViewController::getFirstImageUrl(const std::string& html) {
  static constexpr std::string_view kTag = "<img src=\"";
  auto at = html.find(kTag);
  if (at == std::string::npos) return std::nullopt;
  // The tag text is 10 characters long, so a match at 9 makes the address start at 19. An empty
  // address gives an empty string, not nullopt.
  std::size_t start = at + kTag.size();
  std::size_t end = html.find('"', start);
  return html.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace zv
