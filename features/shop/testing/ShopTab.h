// Stands a shop tab up as the tab bar shows it, without the shell: made by
// the screen factory's registry from a tab descriptor, given the root
// controller's values, inside a navigation controller in a phone window.
#pragma once
#include <memory>
#include <string>

#include "features/shop/ProductViewController.h"
#include "features/shop/ShopScreens.h"
#include "framework/shell/AppShell.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/services/system/Device.h"
#include "platform/ui/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace zvtest {

struct ShopTab {
  explicit ShopTab(int tabId, std::shared_ptr<zv::RootControllerValues> rootValues =
                                  std::make_shared<zv::RootControllerValues>())
      : root(std::move(rootValues)) {
    zv::ShopScreens::registerScreens();
    platform::Value descriptor{{"ViewController", "ProductViewController"}, {"TabLabel", "Chandlery"},
                               {"tab_id", std::to_string(tabId)}};
    screen = std::dynamic_pointer_cast<zv::ProductViewController>(zv::TabScreenRegistry::create("ProductViewController"));
    if (!screen) return;
    screen->layoutName = "ProductViewController";
    screen->setTitle("Chandlery");
    zv::TabScreenRegistry::applyRows(*screen, {descriptor, 0, *root});
    navigation = std::make_shared<platform::NavigationController>(screen);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
  }

  platform::Driver driver() const { return platform::Driver(window); }
  std::shared_ptr<platform::ViewController> top() const { return navigation->topViewController(); }

  std::shared_ptr<zv::RootControllerValues> root;
  std::shared_ptr<zv::ProductViewController> screen;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(platform::Device::screenBounds());
};

}  // namespace zvtest
