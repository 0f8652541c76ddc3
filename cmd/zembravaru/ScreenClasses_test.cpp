// Every screen class the runner registers is one the screen factory can
// build from a tab descriptor: the runner's own registration path (the
// feature folders, then the shell's launch), then each class by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/testing/LaunchedApp.h"
#include "cmd/zembravaru/FeatureScreens.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/ui/LayoutRegistry.h"
#include "platform/ui/NavigationController.h"

namespace {

using platform::Value;
using zv::TabScreenRegistry;

TEST(ScreenClasses, TheFactoryBuildsEveryRegisteredClassFromItsTab) {
  registerFeatureScreens();
  zvtest::LaunchedApp launched;
  launched.launch();

  auto names = TabScreenRegistry::names();
  // The shell's own tab screens and a feature's are among them: the
  // registrations above reached the one registry the factory reads.
  for (const char* expected :
       {"ContentChangerViewController", "WebViewController", "PullToRefreshWebViewController", "MessagesViewController"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;

  for (const auto& name : names) {
    Value tab{{"ViewController", name}, {"tab_id", "41"}, {"TabLabel", "Tab"}};
    auto built = launched.root()->viewControllerFromJSON(tab, 0);
    ASSERT_TRUE(built) << name;
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(built);
    auto screen = navigation ? navigation->viewControllers().front() : built;
    EXPECT_EQ(screen->className(), name);
    EXPECT_EQ(screen->title(), "Tab") << name;
  }
}

// The factory asks for "<class>-iPad" on a tablet: a screen with a phone
// interface file and no tablet one would show an empty view there.
TEST(ScreenClasses, EveryTabScreenWithAnInterfaceFileHasOneForTablets) {
  registerFeatureScreens();
  zvtest::LaunchedApp launched;
  launched.launch();
  auto& layouts = platform::LayoutRegistry::shared();
  for (const auto& name : TabScreenRegistry::names()) {
    if (layouts.contains(name)) {
      EXPECT_TRUE(layouts.contains(name + "-iPad")) << name;
    }
  }
}

}  // namespace
