// What the app's own screens ask of the application delegate beyond what
// every screen may (AppDelegateOperations): the developer screens reload the
// whole interface or hand the shell a new root controller, the grid home
// makes itself the grid's master. ZembraVaruAppDelegate implements it; the
// screens reach it through the running shell, so none of them includes the
// delegate, which includes them.
#pragma once
#include <memory>

#include "framework/shell/AppShell.h"

namespace platform {
class ViewController;
}  // namespace platform

namespace zv {

class RootViewController;

class ShellOperations {
 public:
  virtual ~ShellOperations() = default;

  // The running shell's operations, or nullptr when no shell runs or the
  // one installed (a test's stand-in) has none.
  static std::shared_ptr<ShellOperations> running() { return std::dynamic_pointer_cast<ShellOperations>(appDelegate()); }

  virtual void reloadEverything() = 0;
  // Makes root the shell's root controller; where its view goes is the caller's affair.
  virtual void adoptRootViewController(const std::shared_ptr<RootViewController>& root) = 0;
  // The grid home while the grid layout shows it.
  virtual void setMasterViewController(std::shared_ptr<platform::ViewController> master) = 0;
};

}  // namespace zv
