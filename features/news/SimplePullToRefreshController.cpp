/*
 * Dresses the subclass's table with the refresh header and an empty footer, and puts a spinner
 * over the root view. Scroll events are passed on to the header, which calls back when a pull
 * should refresh and asks here whether a load is still running. refreshingDownloadData carries
 * that answer from the trigger until doneLoading.
 */
#include "features/news/SimplePullToRefreshController.h"

namespace zv {

void SimplePullToRefreshController::viewDidLoad() {
  auto root = view();
  // The table must be set by now to get a header; one that already exists is kept, not doubled.
  if (tblView && !refreshHeaderView) {
    double h = tblView->bounds().height();
    double w = root->frame().width();
    // The header is as tall as the table and ends where the content begins: for a height of 400 it
    // spans -400 to 0, so it stays out of sight until the table is pulled down.
    refreshHeaderView = std::make_shared<PullToRefreshHeaderView>(platform::Rect(0, -h, w, h));
    refreshHeaderView->setDelegate(sharedAs<SimplePullToRefreshController>());
    tblView->addSubview(refreshHeaderView);
  }
  if (refreshHeaderView) refreshHeaderView->refreshLastUpdatedDate();
  if (tblView) {
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 10));
    footer->backgroundColor = platform::Color::clear();
    tblView->setTableFooterView(footer);
  }
  activityIndicator = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
  activityIndicator->setFrame(platform::Rect(0, 0, 40, 40));
  activityIndicator->setCenter(platform::Point{root->bounds().midX(), root->bounds().midY()});
  activityIndicator->hidesWhenStopped = true;
  // Four flexible margins keep the spinner centred when the root view changes size.
  activityIndicator->autoresizingMask = platform::ViewAutoresizingFlexibleLeftMargin |
                                        platform::ViewAutoresizingFlexibleRightMargin |
                                        platform::ViewAutoresizingFlexibleTopMargin |
                                        platform::ViewAutoresizingFlexibleBottomMargin;
  root->addSubview(activityIndicator);
  ParentViewController::viewDidLoad();
}

void SimplePullToRefreshController::doneLoading() {
  refreshingDownloadData = false;
  if (refreshHeaderView && tblView) refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(*tblView);
}

void SimplePullToRefreshController::scrollViewDidScroll(platform::ScrollView& scrollView) {
  if (refreshHeaderView) refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void SimplePullToRefreshController::scrollViewDidEndDragging(platform::ScrollView& scrollView, bool) {
  if (refreshHeaderView) refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void SimplePullToRefreshController::refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView&) {
  // Set before refreshData, so that a refresh which ends at once through doneLoading leaves the
  // flag false rather than stuck at true.
  refreshingDownloadData = true;
  refreshData();
}

bool SimplePullToRefreshController::refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView&) {
  return refreshingDownloadData;
}

}  // namespace zv
