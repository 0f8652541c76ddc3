// A stand-in for the application shell in the grid layout, for the parent
// bases' tests: it takes every modal screen and dismissal offered to it (as
// the grid container does) and records them, and holds root controller
// values whose ad banner the tests can watch.
#pragma once
#include <memory>
#include <vector>

#include "framework/shell/AppShell.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace zvtest {

class RootValuesStandIn : public zv::RootControllerValues {
 public:
  void hideAdView() override { ++hides; }
  void showAdView() override { ++shows; }
  int hides = 0;
  int shows = 0;
};

class ShellStandIn : public zv::AppDelegateOperations {
 public:
  // grid: the grid layout is active and takes modal screens; otherwise the
  // tab-bar layout, where screens act themselves.
  explicit ShellStandIn(bool grid) : grid_(grid) {}

  bool olderVersionOfApp() override { return !grid_; }
  bool presentModelViewInMasterContainer(const std::shared_ptr<platform::ViewController>& screen) override {
    presented.push_back(screen);
    return !grid_;
  }
  bool dismissModelViewInMasterContainer(bool animated) override {
    dismissals.push_back(animated);
    return !grid_;
  }
  std::shared_ptr<zv::RootControllerValues> rootViewController() override { return root; }

  std::vector<std::shared_ptr<platform::ViewController>> presented;
  std::vector<bool> dismissals;
  std::shared_ptr<RootValuesStandIn> root = std::make_shared<RootValuesStandIn>();

 private:
  bool grid_;
};

}  // namespace zvtest
