// Asked before and told after the user picks a tab.
#pragma once

namespace platform {

class TabBarController;
class ViewController;

class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

}  // namespace platform
