// Stands a contact tab up as the tab bar shows it: made by the screen
// factory's registry from a tab descriptor, inside a navigation controller
// in a phone window.
#pragma once
#include <memory>
#include <string>

#include "features/contact/ContactScreens.h"
#include "framework/screens/StandardTableCell.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

template <class Screen>
struct ContactTab {
  ContactTab(const platform::Value& descriptor, std::shared_ptr<zv::RootControllerValues> rootValues)
      : root(std::move(rootValues)) {
    zv::ContactScreens::registerScreens();
    screen = std::dynamic_pointer_cast<Screen>(
        zv::TabScreenRegistry::create(platform::stringValue(descriptor, "ViewController")));
    if (!screen) return;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *root});
    navigation = std::make_shared<platform::NavigationController>(screen);
  }

  void show() {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  std::shared_ptr<zv::StandardTableCell> cellAt(int section, int row) const {
    return std::dynamic_pointer_cast<zv::StandardTableCell>(
        screen->masterTableView->cellForRowAtIndexPath({section, row}));
  }

  std::shared_ptr<zv::RootControllerValues> root;
  std::shared_ptr<Screen> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
};

}  // namespace zvtest
