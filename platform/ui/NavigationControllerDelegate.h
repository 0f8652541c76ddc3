// Told before and after a navigation controller shows a new top screen.
#pragma once
#include <memory>

namespace platform {

class NavigationController;
class ViewController;

class NavigationControllerDelegate {
 public:
  virtual ~NavigationControllerDelegate() = default;
  virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
  virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

}  // namespace platform
