// Screens side by side behind a tab bar. When there are more screens than
// maxVisibleTabs, the last slot becomes "More": a navigation controller
// whose list shows the rest and pushes the one picked. Owns its screens;
// each links back weakly.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarControllerDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform {

class MoreListController;

class TabBarController : public ViewController {
 public:
  ZV_CLASS_NAME(TabBarController, ViewController)
  TabBarController();
  ~TabBarController() override;
  static constexpr int kNotFound = -1;

  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }

  // The screen shown: one of viewControllers(), or moreNavigationController()
  // while the More list itself shows.
  std::shared_ptr<ViewController> selectedViewController() const { return selected_; }
  void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
  // kNotFound while the More list itself shows.
  int selectedIndex() const;
  // An index past the visible slots opens that screen inside More.
  void setSelectedIndex(int index);

  // Visible slots; the last becomes More when there are more screens.
  // Eight on a tablet, five on a phone.
  int maxVisibleTabs = 5;
  bool hasMoreTab() const { return static_cast<int>(controllers_.size()) > maxVisibleTabs; }
  // Screens listed under More (empty without a More tab).
  std::vector<std::shared_ptr<ViewController>> moreViewControllers() const;
  std::shared_ptr<NavigationController> moreNavigationController();

  const std::shared_ptr<TabBar>& tabBar() const { return tabBar_; }
  void setDelegate(const std::shared_ptr<TabBarControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }

  // A tap on slot `slot` of the tab bar: asks the delegate, selects, tells it.
  void userSelectSlot(std::size_t slot);

  void loadView() override;
  void didReceiveMemoryWarning() override;
  std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;
  void layoutContent();

 private:
  friend class MoreListController;
  void show(const std::shared_ptr<ViewController>& controller);
  // Opens a More-listed screen on the More navigation stack.
  void openInMore(const std::shared_ptr<ViewController>& controller, bool animated);
  std::size_t visibleSlotCount() const;
  std::shared_ptr<ViewController> controllerForSlot(std::size_t slot);
  void syncTabBar();
  // Gives screens opened under More back to where they came from.
  void returnBorrowed();
  void moreStackChanged();

  std::vector<std::shared_ptr<ViewController>> controllers_;
  std::shared_ptr<ViewController> selected_;
  std::shared_ptr<TabBar> tabBar_;
  std::shared_ptr<NavigationController> moreNav_;
  std::shared_ptr<MoreListController> moreList_;
  std::shared_ptr<TabBarItem> moreItem_;
  std::weak_ptr<ViewController> opened_;  // the listed screen open under More
  std::weak_ptr<NavigationController> borrowedFrom_;
  std::shared_ptr<ViewController> borrowedRoot_;
  std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace platform
