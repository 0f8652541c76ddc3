// A plain screen around one table with a pull-to-refresh header above its
// content and a spinner in the middle of the screen. A pull far enough
// marks the refresh and calls refreshData; the subclass ends the header's
// loading state with doneLoading once its rows are back.
#pragma once
#include <memory>

#include "framework/screens/ParentViewController.h"
#include "framework/screens/PullToRefreshHeaderView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace zv {

class SimplePullToRefreshController : public ParentViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public PullToRefreshHeaderViewDelegate {
 public:
  ZV_CLASS_NAME(SimplePullToRefreshController, ParentViewController)
  using ParentViewController::ParentViewController;

  std::shared_ptr<platform::TableView> tblView;
  std::shared_ptr<PullToRefreshHeaderView> refreshHeaderView;
  bool refreshingDownloadData = false;
  std::shared_ptr<platform::ActivityIndicatorView> activityIndicator;

  // The header, the footer and the spinner, then the platform's own step.
  void viewDidLoad() override;
  // The pull's hook; nothing here.
  virtual void refreshData() {}
  // Ends a pull's loading state (the header closes).
  void doneLoading();

  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ScrollView& scrollView, bool willDecelerate) override;
  void refreshHeaderDidTriggerRefresh(PullToRefreshHeaderView& header) override;
  bool refreshHeaderDataSourceIsLoading(PullToRefreshHeaderView& header) override;
};

}  // namespace zv
