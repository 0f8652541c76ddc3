// A stack of screens under a navigation bar (and an optional toolbar): the
// top screen's view fills the space between. Owns its stack; each child
// links back weakly. Push and pop complete at once, animated or not, with
// the four appearance calls in the platform's order.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"

namespace platform {

class NavigationController : public ViewController {
 public:
  ZV_CLASS_NAME(NavigationController, ViewController)
  NavigationController();
  explicit NavigationController(const std::shared_ptr<ViewController>& root);
  ~NavigationController() override;

  void pushViewController(const std::shared_ptr<ViewController>& controller, bool animated);
  // The popped screen, or null when only the root is left.
  std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* controller, bool animated);
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  // The top screen, or what it presents modally.
  std::shared_ptr<ViewController> visibleViewController() const;

  const std::shared_ptr<NavigationBar>& navigationBar() const { return bar_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  bool isToolbarHidden() const { return toolbarHidden_; }
  void setToolbarHidden(bool hidden, bool animated = false);
  void setTintColor(Color color) { bar_->tintColor = color; }

  void setDelegate(const std::shared_ptr<NavigationControllerDelegate>& d) { delegate_ = d; }
  std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

  void loadView() override;
  // The first time it shows, the delegate hears of the top screen as of any
  // later one.
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;
  std::vector<std::shared_ptr<ViewController>> visibleChildren() const override;

  // Places the bar, the toolbar and the top screen's view.
  void layoutContent();

 protected:
  // After every change of the stack.
  virtual void stackDidChange() {}

 private:
  // Swaps the shown screen from `from` to the current top, with appearance calls.
  void transition(const std::shared_ptr<ViewController>& from, bool animated);
  void syncBar();
  void adopt(const std::shared_ptr<ViewController>& controller);
  void release(const std::shared_ptr<ViewController>& controller);

  std::vector<std::shared_ptr<ViewController>> stack_;
  std::shared_ptr<NavigationBar> bar_;
  std::shared_ptr<Toolbar> toolbar_;
  bool barHidden_ = false;
  bool toolbarHidden_ = true;
  bool shown_ = false;
  std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace platform
