#include "framework/shell/ContainerModalRouting.h"

#include <gtest/gtest.h>

#include <functional>

#include "framework/screens/ParentDetailSharingViewController.h"
#include "framework/screens/ParentDetailViewController.h"
#include "framework/screens/ParentTableViewController.h"
#include "framework/screens/ParentViewController.h"
#include "framework/screens/WebViewController.h"
#include "framework/testing/ShellStandIn.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using zvtest::ShellStandIn;
using Screen = std::shared_ptr<platform::ViewController>;

struct ModalRoute {
  const char* name;
  std::function<Screen()> make;
  std::function<void(platform::ViewController&, const Screen&)> present;
  std::function<void(platform::ViewController&, bool)> dismiss;
  bool passesFlag;  // the dismissal's animated flag reaches the container
};

// The casts bring back the concrete type, so that the call reaches T's own modal methods with
// their flag; a screen of another kind would throw std::bad_cast.
template <class T>
ModalRoute kind(const char* name, bool passesFlag) {
  return ModalRoute{name, [] { return std::make_shared<T>(); },
              [](platform::ViewController& s, const Screen& c) { dynamic_cast<T&>(s).presentModalViewController(c, false); },
              [](platform::ViewController& s, bool animated) { dynamic_cast<T&>(s).dismissModalViewController(animated); },
              passesFlag};
}

const ModalRoute kKinds[] = {
    kind<ParentTableViewController>("list", true),
    kind<ParentDetailViewController>("detail", true),
    kind<ParentDetailSharingViewController>("sharing detail", false),
    kind<ParentViewController>("plain", false),
    kind<WebViewController>("web view", false),
};

}  // namespace

TEST(ContainerModalRouting, ModalScreensGoToTheGridContainerWhenOneIsActive) {
  for (const ModalRoute& k : kKinds) {
    SCOPED_TRACE(k.name);
    auto window = std::make_shared<platform::Window>();
    auto nav = std::make_shared<platform::NavigationController>(std::make_shared<platform::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    Screen screen = k.make();
    nav->pushViewController(screen, false);

    // No shell, and the tab-bar shell: the screen presents itself, over its navigation.
    for (bool withShell : {false, true}) {
      auto tabBar = std::make_shared<ShellStandIn>(false);
      setAppDelegate(withShell ? tabBar : nullptr);
      auto composer = std::make_shared<platform::ViewController>();
      k.present(*screen, composer);
      // The screen was pushed, yet the composer is looked for on nav, the outermost container,
      // which is what holds it.
      EXPECT_EQ(nav->modalViewController(), composer);
      k.dismiss(*screen, false);
      EXPECT_EQ(nav->modalViewController(), nullptr);
      if (withShell) {
        EXPECT_EQ(tabBar->presented, std::vector<Screen>{composer}) << "offered to the shell first";
        // The dismissal asked for false. A kind that passes the flag on records false and the
        // others record true, so the expected value is the negated passesFlag.
        EXPECT_EQ(tabBar->dismissals, std::vector<bool>{!k.passesFlag});
      }
    }

    auto grid = std::make_shared<ShellStandIn>(true);
    setAppDelegate(grid);
    auto composer = std::make_shared<platform::ViewController>();
    k.present(*screen, composer);
    EXPECT_EQ(grid->presented, std::vector<Screen>{composer});
    EXPECT_EQ(nav->modalViewController(), nullptr);
    k.dismiss(*screen, false);
    EXPECT_EQ(grid->dismissals, std::vector<bool>{!k.passesFlag});
    // The delegate is state shared beyond this loop pass, so it is cleared before the next kind or
    // another test.
    setAppDelegate(nullptr);
  }
}

}  // namespace zv
