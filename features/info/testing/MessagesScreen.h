// Stands a Messages tab up as the tab bar shows it, without the shell: made
// by the screen factory's registry from a tab descriptor, given the root
// controller's row colours, inside a navigation controller in a phone window.
#pragma once
#include <memory>
#include <string>

#include "features/info/InfoScreens.h"
#include "features/info/MessageTableCell.h"
#include "features/info/MessagesViewController.h"
#include "framework/screens/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

struct MessagesScreen {
  // Registers the screens and builds the tab; its view loads (and its feed
  // starts) when shown.
  MessagesScreen(const platform::Value& descriptor, std::shared_ptr<zv::RootControllerValues> rootValues)
      : root(std::move(rootValues)) {
    zv::InfoScreens::registerScreens();
    screen = std::dynamic_pointer_cast<zv::MessagesViewController>(
        zv::TabScreenRegistry::create(platform::stringValue(descriptor, "ViewController")));
    if (!screen) return;
    screen->setTitle(platform::stringValue(descriptor, "TabLabel"));
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *root});
    navigation = std::make_shared<platform::NavigationController>(screen);
  }

  // Puts the tab in a key window, which loads its view.
  void show() {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  std::shared_ptr<zv::MessageTableCell> cellAt(int row) const {
    return std::dynamic_pointer_cast<zv::MessageTableCell>(screen->masterTableView->cellForRowAtIndexPath({0, row}));
  }
  std::string messageRow() const { return screen->emptyTableLabel ? screen->emptyTableLabel->text : ""; }

  std::shared_ptr<zv::RootControllerValues> root;
  std::shared_ptr<zv::MessagesViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Rect(0, 0, 320, 480));
};

}  // namespace zvtest
