// The sliding container on its own in a window: the drag's thresholds and
// exempt views, and its header bar with or without a header picture.
#include "app/ContainerMasterViewController.h"

#include <gtest/gtest.h>

#include "app/testing/AppTestServer.h"
#include "framework/shell/AppShell.h"
#include "framework/helpers/Commons.h"
#include "framework/images/ImageQueues.h"
#include "framework/store/ObjectStore.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using platform::Rect;
using platform::Value;

// Sets up a key window of 320 by 480 with a parent view that begins 20 points down. Containers are
// opened inside that parent while the driver works on the window, so a point at y in a panel lies
// at y + 20 for the driver.
class GridContainer : public ::testing::Test {
 protected:
  void SetUp() override {
    window->makeKeyAndVisible();
    window->addSubview(parent);
  }

  // A container as the shell opens one, 320 wide, in the window.
  std::shared_ptr<ContainerMasterViewController> open(const std::string& title = "Offers") {
    auto container = ContainerMasterViewController::create();
    // The title comes before the first view() call, since viewDidLoad copies titleText into the
    // header.
    container->titleText = title;
    container->view()->setFrame(Rect(0, 0, 320, 460));
    parent->addSubview(container->view());
    return container;
  }

  // Writes the bar's items as a list of words, so a test can compare content and order in one
  // step. The order of the checks counts: an item with an accessibility label is listed under it
  // even if it has a title too.
  static std::vector<std::string> itemNames(const HeaderViewController& header) {
    std::vector<std::string> names;
    for (auto& item : header.toolBarController->items()) {
      if (item->systemItem == platform::BarButtonSystemItem::FlexibleSpace)
        names.push_back("space");
      else if (item->customView)
        names.push_back("view");
      else if (!item->accessibilityLabel.empty())
        names.push_back(item->accessibilityLabel);
      else
        names.push_back(item->displayTitle());
    }
    return names;
  }

  static std::string titleOf(HeaderViewController& header) {
    auto label = std::dynamic_pointer_cast<platform::Label>(
        header.view()->viewWithTag(HeaderViewController::kTitleLabelTag));
    // "(none)" tells a missing label apart from a label with empty text.
    return label ? label->text : "(none)";
  }

  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<platform::View> parent = std::make_shared<platform::View>(Rect(0, 20, 320, 460));
  platform::Driver driver{window};
};

// At a width of 320 the limit is 128 points, so the cases lie exactly on it, one point past it and
// well below it.
TEST_F(GridContainer, ADragClosesOnlyPastFortyPercentAndMovesOnlyPastFivePoints) {
  struct Case {
    double dx;
    bool closes;
  };
  for (Case c : {Case{128, false}, Case{129, true}, Case{40, false}}) {
    auto container = open();
    ASSERT_TRUE(driver.drag({50, 240}, c.dx, 0)) << c.dx;
    EXPECT_EQ(container->isClosing(), c.closes) << c.dx;
    // The frame is expected at its end value before the loop advances; leaving the parent is
    // checked only after the slide's 0.4 s, as that happens in the animation's completion.
    EXPECT_EQ(container->view()->frame().x(), c.closes ? 320 : 0) << c.dx;
    EXPECT_EQ(container->startingPoint, platform::Point{}) << c.dx;
    platform::RunLoop::main().advance(platform::Duration(0.4));
    EXPECT_EQ(container->view()->superview() == nullptr, c.closes) << c.dx;
    // A panel that sprang back is still in the parent and would lie under the next case's panel.
    container->view()->removeFromSuperview();
  }

  // While the finger moves: 5 points leave the panel where it is, 6 move it by 6.
  auto container = open();
  platform::PanGestureRecognizer& pan = *std::dynamic_pointer_cast<platform::PanGestureRecognizer>(
      container->view()->gestureRecognizers().at(0));
  // The recognizer's action is replaced by one that leaves out the Ended step. Otherwise the end
  // of the gesture would send the panel back to 0 before its position could be read.
  pan.action = [&](platform::GestureRecognizer& g) {
    if (g.state() == platform::GestureRecognizerState::Ended) return;
    container->handleCircleMovement(pan);
  };
  pan.userPan({50, 240}, {55, 240}, 1);
  EXPECT_EQ(container->view()->frame().x(), 0);
  // 56 is more than 50 + 5, so the frame takes the full distance of 6.
  pan.userPan({50, 240}, {56, 240}, 1);
  EXPECT_EQ(container->view()->frame().x(), 6);
}

// Drags of 200 points, well past the 128 that close, start once on a view inside the exempt range
// and once on a view whose tag is the first one after it.
TEST_F(GridContainer, TouchesOnTheMiniPlayersTagsNeverDragThePanel) {
  auto container = open();
  auto exempt = std::make_shared<platform::View>(Rect(0, 100, 320, 40));
  exempt->tag = 11115;
  auto ordinary = std::make_shared<platform::View>(Rect(0, 200, 320, 40));
  ordinary->tag = 11121;
  container->view()->addSubview(exempt);
  container->view()->addSubview(ordinary);

  // The exempt view covers y 100 to 140 in the panel, which is 120 to 160 in the window, so the
  // touch at 140 lands on it. The ordinary view covers 220 to 260 and gets the touch at 240.
  EXPECT_FALSE(driver.drag({50, 140}, 200, 0));
  EXPECT_FALSE(container->isClosing());
  EXPECT_TRUE(driver.drag({50, 240}, 200, 0));
  EXPECT_TRUE(container->isClosing());
}

// The settings hold bar and text colours but no global_header. They are stored before open,
// because opening loads the header.
TEST_F(GridContainer, ABarColourAloneStillGivesTitleAndBackButton) {
  platform::UserDefaults::standard().setObject("settings",
                                               Value{{"NavigationBarColor", "5A3418"}, {"NavigationTextColor", "FFF6E8"}});
  auto container = open("Breads");
  auto& header = *container->headerView;
  ASSERT_TRUE(header.toolBarController);
  EXPECT_EQ(header.view()->frame(), Rect(0, 0, 320, 44));
  EXPECT_EQ(itemNames(header), std::vector<std::string>{"Back"});
  EXPECT_EQ(titleOf(header), "Breads");

  ASSERT_TRUE(driver.tap("Back"));
  EXPECT_TRUE(container->isClosing());
}

// With no settings stored by the test there is no toolbar and no title label. The pan recognizer
// sits on the panel's own view, so closing by drag does not depend on the header.
TEST_F(GridContainer, WithoutHeaderPictureOrBarColourTheHeaderStaysEmpty) {
  auto container = open();
  EXPECT_FALSE(container->headerView->toolBarController);
  EXPECT_EQ(titleOf(*container->headerView), "(none)");
  // The drag still closes it.
  EXPECT_TRUE(driver.drag({50, 240}, 200, 0));
  EXPECT_TRUE(container->isClosing());
}

// The method's name says left, yet the button is expected after the flexible space, at the far end
// from Back.
TEST_F(GridContainer, RequestedButtonsAndTitleViewsTakeTheirPlacesInTheBar) {
  platform::UserDefaults::standard().setObject("settings", Value{{"NavigationBarColor", "5A3418"}});
  auto container = open();
  int pressed = 0;
  container->addNavigationBarButtonLeftWithType(0, "Share", [&] { ++pressed; });
  EXPECT_EQ(itemNames(*container->headerView), (std::vector<std::string>{"Back", "space", "Share"}));
  ASSERT_TRUE(driver.tap("Share"));
  EXPECT_EQ(pressed, 1);

  auto logo = std::make_shared<platform::View>(Rect(0, 0, 100, 30));
  // A title view gets a flexible space on either side and takes the title label's place.
  container->addNavigationTitleView(logo);
  EXPECT_EQ(itemNames(*container->headerView),
            (std::vector<std::string>{"Back", "space", "view", "space", "Share"}));
  EXPECT_EQ(titleOf(*container->headerView), "(none)");

  // A second request replaces the button, not the title view.
  container->addNavigationBarButtonLeftWithType(static_cast<int>(platform::BarButtonSystemItem::Add), "", nullptr);
  EXPECT_EQ(itemNames(*container->headerView),
            (std::vector<std::string>{"Back", "space", "view", "space", "Add"}));
}

// Adds what loading a header picture needs: a local server, the two image queues in the object
// store, and a shell whose headerImage shows what was loaded.
class GridContainerHeaderPicture : public GridContainer {
 protected:
  void SetUp() override {
    GridContainer::SetUp();
    low->setMaxConcurrentOperationCount(2);
    ObjectStore::objectStore().setObject(low, ImageQueues::kLowPriorityQueue);
    ObjectStore::objectStore().setObject(high, ImageQueues::kHighPriorityQueue);
    setAppDelegate(shell);
  }
  // Lets the high-priority queue finish and then empties the main loop, so that work left over
  // from one test does not run into the next.
  void TearDown() override {
    high->waitUntilAllOperationsAreFinished();
    platform::RunLoop::main().runUntilIdle();
  }
  void useHeader(const std::string& path, const std::string& opacity) {
    Value settings{{"global_header", fixture.server().baseUrl() + path},
                   {"NavigationBarColor", "5A3418"},
                   {"NavigationTextColor", "FFF6E8"}};
    // An empty opacity leaves the key out altogether, which is a different case from storing "0".
    if (!opacity.empty()) settings["nav_tint_opacity"] = opacity;
    platform::UserDefaults::standard().setObject("settings", settings);
  }
  // The header drops globalHeaderImageView when its load is over, whether a picture came or not,
  // so both tests can wait on it. False means that 20 s passed first.
  bool settle(ContainerMasterViewController& container) {
    return platform::RunLoop::main().runUntil([&] { return !container.headerView->globalHeaderImageView; },
                                              platform::Duration(20.0));
  }

  zvtest::AppTestServer fixture{"lighthouse"};
  std::shared_ptr<AppDelegateOperations> shell = std::make_shared<AppDelegateOperations>();
  std::shared_ptr<platform::OperationQueue> low = std::make_shared<platform::OperationQueue>();
  std::shared_ptr<platform::OperationQueue> high = std::make_shared<platform::OperationQueue>();
};

// The opacity is a percentage: "40" gives an alpha of 0.4. Both "0" and a missing value are
// expected to give a fully opaque layer.
TEST_F(GridContainerHeaderPicture, ThePictureGoesBehindTheBarUnderItsColourLayer) {
  struct Case {
    std::string opacity;
    double alpha;
  };
  for (Case c : {Case{"40", 0.4}, Case{"0", 1.0}, Case{"", 1.0}}) {
    useHeader("/uploads/images/303/header.png", c.opacity);
    auto container = open("News");
    auto& header = *container->headerView;
    // Usable before the picture comes.
    EXPECT_EQ(itemNames(header), std::vector<std::string>{"Back"});
    EXPECT_EQ(titleOf(header), "News");
    ASSERT_TRUE(settle(*container));
    auto& bar = *header.toolBarController;
    // Subview 0 is the one furthest back, so the picture lies at 0 and the colour layer above it
    // at 1.
    auto picture = std::dynamic_pointer_cast<platform::ImageView>(bar.subviews().at(0));
    ASSERT_TRUE(picture && picture->image) << c.opacity;
    EXPECT_EQ(picture->frame(), Rect(0, 0, 320, 44));
    EXPECT_EQ(shell->headerImage, picture->image);
    EXPECT_DOUBLE_EQ(bar.subviews().at(1)->alpha, c.alpha) << c.opacity;
    EXPECT_EQ(bar.subviews().at(1)->backgroundColor, Commons::colorWithHexString("5A3418"));
    container->view()->removeFromSuperview();
    // Each case has to start with no picture held by the shell.
    shell->headerImage.reset();
  }
}

// The wait still ends for a picture the server does not have; title and button stay, and neither
// the shell nor the bar is left with an image.
TEST_F(GridContainerHeaderPicture, APictureThatNeverComesLeavesTitleAndBackButton) {
  useHeader("/uploads/images/303/missing.png", "40");
  auto container = open("News");
  ASSERT_TRUE(settle(*container));
  auto& header = *container->headerView;
  EXPECT_EQ(itemNames(header), std::vector<std::string>{"Back"});
  EXPECT_EQ(titleOf(header), "News");
  EXPECT_FALSE(shell->headerImage);
  for (auto& v : header.toolBarController->subviews()) EXPECT_FALSE(v->isKindOf("ImageView"));
}

}  // namespace
}  // namespace zv
