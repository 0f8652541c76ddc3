/*
 * Drives the start screen through simulated touches and checks what a launch leaves behind: the
 * stored app code, the stored tabs, a cached feed, the window's root screen and the settings
 * request that reaches the test server. The launch tests go through DeveloperApp, which starts a
 * shell and then shows the launcher in its window. The other tests make a launcher on its own, in
 * a bare window or a plain parent view, or only ask the tab registry for one. User defaults, the
 * URL cache and the main run loop are shared objects, so the checks read their results there and
 * not from the launcher.
 */
#include "app/SuperuserViewController.h"

#include <gtest/gtest.h>

#include "app/MotionWindow.h"
#include "app/RootViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/content/AMCache.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Window.h"

namespace zv {
namespace {

using platform::RunLoop;
using platform::UserDefaults;

// Serves only as a cache key here: an entry is written under it before the launch and looked for
// afterwards.
const char* const kDemoMessagesURL = "http://127.0.0.1:1/iphone/messages.php?app_code=demo";

platform::Value storedMessagesTab() { return platform::Value::array({{{"ViewController", "MessagesViewController"}}}); }

// A developer build: the launcher in the window of a shell without an app
// code of its own, running against the stand-in.
struct DeveloperApp {
  // Declared before the shell, so the server stands before the shell is made and, as members are
  // destroyed in reverse order, is still there while the shell goes away.
  zvtest::AppTestServer fixture{""};
  zvtest::LaunchedApp shell;
  platform::Driver driver;
  std::shared_ptr<SuperuserViewController> launcher;

  DeveloperApp() {
    shell.launch();
    shell.app->showSuperuserViewController();
    launcher = shell.app->superuserViewController;
  }
};

TEST(SuperuserViewController, LaunchStartsTheAppForTheTypedCode) {
  // The same code with and without a flush, then an empty field, which must be stored and sent as
  // "0" and not as an empty text.
  struct Case {
    const char* typed;
    bool flush;
    const char* code;
  } cases[] = {
      {"second", true, "second"},
      {"second", false, "second"},
      {"", false, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.flush ? ", flushed" : ""));
    // A new app for each case, so that no root screen is left from the case before; the check for
    // a null root below relies on it.
    DeveloperApp app;
    auto& defaults = UserDefaults::standard();
    // Both the tabs and a cached feed are put in place before the launch, so that the checks
    // afterwards can tell a flushing launch from a plain one.
    defaults.setObject("tabs", storedMessagesTab());
    AMCache::writeDataToCacheUsingString(kDemoMessagesURL, "[]");
    RunLoop::main().advance(platform::Duration(1.0));  // a purge keeps what is younger than a second
    EXPECT_EQ(app.shell.root(), nullptr);
    ASSERT_EQ(app.shell.app->motionWindow()->rootViewController(), app.launcher);

    ASSERT_TRUE(app.driver.tapTag(SuperuserViewController::kAppCodeTag));
    ASSERT_TRUE(app.driver.type(c.typed));
    // The switch starts off, so a single tap turns it on and the untouched switch stands for the
    // cases without a flush.
    if (c.flush) {
      ASSERT_TRUE(app.driver.tapTag(SuperuserViewController::kFlushCacheTag));
    }
    ASSERT_TRUE(app.driver.tap("Launch App"));

    EXPECT_EQ(defaults.stringForKey("appCode"), c.code);
    // Stored tabs and cached feed share one fate: a flush removes both, a plain launch leaves
    // both.
    EXPECT_EQ(defaults.hasKey("tabs"), !c.flush);
    EXPECT_EQ(AMCache::cachedDataExists(kDemoMessagesURL), !c.flush);
    auto root = app.shell.root();
    ASSERT_TRUE(root);
    // The shell, the launcher and the window must agree on one root object, and the launcher's
    // view must have left the window.
    EXPECT_EQ(root, app.launcher->launchedRootViewController);
    EXPECT_EQ(app.shell.app->motionWindow()->rootViewController(), root);
    EXPECT_EQ(app.launcher->view()->superview(), nullptr);

    ASSERT_TRUE(app.shell.loadConfiguration());
    auto settings = app.fixture.server().requestsTo("/iphone/settings.php");
    // Exactly one request: the launch starts the load itself, and a second start would show up
    // here as a count of 2.
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(settings[0].queryValue("app_code"), c.code);
    ASSERT_TRUE(root->tabBarController);
    EXPECT_EQ(root->tabBarController->view()->superview(), root->view());
  }
}

TEST(SuperuserViewController, ShakeAfterALaunchReturnsToTheBuildsOwnBusiness) {
  DeveloperApp app;
  ASSERT_TRUE(app.driver.tapTag(SuperuserViewController::kAppCodeTag));
  ASSERT_TRUE(app.driver.type("second"));
  ASSERT_TRUE(app.driver.tap("Launch App"));
  ASSERT_TRUE(app.shell.loadConfiguration());
  EXPECT_EQ(platform::stringValue(UserDefaults::standard().objectForKey("settings"), "AppName"), "Second Street Books");

  // The shake loads the configuration again without the typed code, so the settings record of the
  // launched app gives way to the build's own.
  ASSERT_TRUE(app.driver.shake());
  ASSERT_TRUE(app.shell.loadConfiguration());
  // The first launch's request is still in the server's list, so the last entry is the one the
  // shake caused.
  EXPECT_EQ(app.fixture.server().requestsTo("/iphone/settings.php").back().queryValue("app_code"), "(null)");
  EXPECT_EQ(platform::stringValue(UserDefaults::standard().objectForKey("settings"), "AppName"), "ZembraVaru");
  EXPECT_EQ(app.shell.app->motionWindow()->rootViewController(), app.shell.root());
}

TEST(SuperuserViewController, ShowsItsCaptionsAndTheCurrentCode) {
  // Stored before the launcher is made, so that its text field can come up with "demo" in it.
  UserDefaults::standard().setString("appCode", "demo");
  auto launcher = SuperuserViewController::create();
  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(launcher);
  window->makeKeyAndVisible();
  platform::Driver driver(window);
  // Frames are in window coordinates: the button and the label inside it show the same origin. The
  // first Control covers the whole screen behind the other controls and is the background tapped
  // below.
  EXPECT_EQ(driver.tree(),
            "Window (0,0,320,480)\n"
            "  View <SuperuserViewController> (0,20,320,460)\n"
            "    Control (0,20,320,460)\n"
            "    Label (20,60,280,21) \"Enter App Code\"\n"
            "    TextField (20,86,280,31) #1291 \"demo\"\n"
            "    Label (20,136,180,42) \"Flush local cache before launching\"\n"
            "    Switch (206,142,94,27) #1292 \"OFF\"\n"
            "    Label (20,190,180,42) \"Display tabs still in development\"\n"
            "    Switch (206,196,94,27) #1293 \"OFF\"\n"
            "    Button (20,252,280,44)\n"
            "      Label (20,252,280,44) \"Launch App\"\n");

  ASSERT_TRUE(driver.tapTag(SuperuserViewController::kAppCodeTag));
  EXPECT_TRUE(launcher->appCode->isEditing());
  // The button ends at y 296 (252 + 44), so y 400 is clear of every other control.
  ASSERT_TRUE(driver.tapAt({160, 400}));  // the background
  EXPECT_FALSE(launcher->appCode->isEditing());
}

TEST(SuperuserViewController, LaunchedRootTakesTheLaunchersPlaceInAnyParent) {
  auto parent = std::make_shared<platform::View>(platform::Rect(0, 0, 320, 480));
  auto launcher = SuperuserViewController::create();
  // A frame that differs from the parent's bounds, so that the check below shows the new root
  // copying the launcher's frame and not filling the parent.
  launcher->view()->setFrame(platform::Rect(0, 20, 320, 460));
  parent->addSubview(launcher->view());
  launcher->launchApp();

  auto root = launcher->launchedRootViewController;
  ASSERT_TRUE(root);
  // One subview means the launcher's view was replaced; a root merely laid on top would give two.
  ASSERT_EQ(parent->subviews().size(), 1u);
  EXPECT_EQ(parent->subviews()[0], root->view());
  EXPECT_EQ(root->view()->frame(), platform::Rect(0, 20, 320, 460));
  EXPECT_EQ(UserDefaults::standard().stringForKey("appCode"), "0");
}

TEST(SuperuserViewController, NoTabDescriptorMakesTheLauncher) {
  // Registering adds an interface file only, so asking the tab registry for the class by name must
  // still give nothing.
  SuperuserViewController::registerClass();
  EXPECT_FALSE(TabScreenRegistry::create("SuperuserViewController"));
  EXPECT_FALSE(TabScreenRegistry::create("SecretViewController"));
}

}  // namespace
}  // namespace zv
