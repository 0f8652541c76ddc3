/*
 * Shows popovers in a real window and checks where they land, which appearance callbacks the
 * content gets and how they close. One test closes by a tap, with a delegate that first refuses
 * and then allows it; the other just lets the controller go.
 */
#include "platform/ui/PopoverController.h"

#include <gtest/gtest.h>

#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/RecordingController.h"

using namespace platform;
using platform::testing::Log;
using platform::testing::recording;

TEST(PopoverController, ATapOutsideAsksTheDelegateThenCloses) {
  struct Watcher : PopoverControllerDelegate {
    bool allow = false;
    int dismissed = 0;
    bool popoverControllerShouldDismissPopover(PopoverController&) override { return allow; }
    void popoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
  };
  Screen::main().setIdiom(UserInterfaceIdiom::Pad);
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  auto log = std::make_shared<Log>();
  auto popover = std::make_shared<PopoverController>(recording("Picker", log));
  popover->popoverContentSize = {320, 480};
  auto watcher = std::make_shared<Watcher>();
  popover->setDelegate(watcher);
  // Centred on x 384, the content starts at 384 - 160 = 224. Its top would be 600 + 13 = 613, but
  // the lowest allowed is 1024 - 10 - 480 = 534.
  popover->presentFromRect(Rect(384, 600, 0, 0), window, PopoverArrowDirectionUp, true);
  ASSERT_TRUE(popover->isPopoverVisible());
  // Below the anchor there is no room for 480 points: it keeps its size and moves up inside the screen.
  EXPECT_EQ(popover->contentFrame(), Rect(224, 534, 320, 480));
  EXPECT_EQ(*log, (Log{"Picker.viewDidLoad", "Picker.viewWillAppear", "Picker.viewDidAppear"}));

  Driver driver;
  // The delegate refuses, yet the tap counts as answered: the popover's layer took it and nothing
  // behind it did.
  EXPECT_TRUE(driver.tapAt({20, 20}));
  EXPECT_TRUE(popover->isPopoverVisible());
  watcher->allow = true;
  EXPECT_TRUE(driver.tapAt({20, 20}));
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_EQ(watcher->dismissed, 1);
  EXPECT_EQ(log->back(), "Picker.viewDidDisappear");
  EXPECT_EQ(driver.findClass("PopoverView"), nullptr);
}

TEST(PopoverController, APopoverWhoseControllerGoesLeavesTheWindow) {
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  auto log = std::make_shared<Log>();
  {
    auto popover = std::make_shared<PopoverController>(recording("Content", log));
    popover->presentFromRect(Rect(10, 10, 20, 20), window, PopoverArrowDirectionAny, false);
    EXPECT_NE(Driver().findClass("PopoverView"), nullptr);
  }
  EXPECT_EQ(Driver().findClass("PopoverView"), nullptr);
  // With the layer gone from the window, nothing is left to answer a tap.
  EXPECT_FALSE(Driver().tapAt({5, 300}));
}
