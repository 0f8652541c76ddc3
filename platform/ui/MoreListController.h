// The list under a tab bar's More slot: one row per screen that did not fit
// on the bar, titled and iconed from its tab bar item; picking a row opens
// that screen on the More navigation stack. Owned by the tab bar controller.
#pragma once
#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace platform {

class TabBarController;

class MoreListController : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  ZV_CLASS_NAME(MoreListController, ViewController)
  explicit MoreListController(TabBarController& owner);

  const std::shared_ptr<TableView>& tableView() const { return table_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;

  int numberOfRowsInSection(TableView&, int section) override;
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) override;
  void didSelectRowAtIndexPath(TableView&, IndexPath indexPath) override;

 private:
  std::weak_ptr<TabBarController> owner_;
  std::shared_ptr<TableView> table_;
};

}  // namespace platform
