#include "app/ContentChangerViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "app/RootViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/content/AMCache.h"
#include "framework/settings/BuildSettings.h"
#include "framework/screens/TabScreenRegistry.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/UrlTimeoutClock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/system/Device.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BitmapContext.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "testing/HeldReply.h"

namespace zv {
namespace {

using platform::RunLoop;
using platform::UserDefaults;
using zvtest::kNetworkPatience;

const char* const kCheckapp = "/iphone/checkapp.php";
// Serves only as the key of a cache entry: tests write "[]" under it and later ask whether it is
// still there, which tells a load that emptied the cache from an attempt that changed nothing.
const char* const kCachedURL = "http://127.0.0.1:1/iphone/messages.php?app_code=zembravaru";

// The wait ends after kNetworkPatience even if done never holds, so callers check the result.
bool runUntil(const std::function<bool()>& done) { return RunLoop::main().runUntil(done, kNetworkPatience); }

// Pictures made here are told apart by size or by identity, not by their pixels, so one flat
// colour does for all of them.
std::shared_ptr<platform::Image> solidImage(double width, double height) {
  platform::BitmapContext context({width, height});
  context.fillRect({0, 0, width, height}, platform::Color::rgba(0.8, 0.3, 0.1));
  return context.image();
}

std::string base64Png(double width, double height) {
  return platform::base64Encode(solidImage(width, height)->pngData());
}

std::string appCode() { return UserDefaults::standard().stringForKey("appCode"); }
// Read from the stored settings, so after a switch the tests call loadConfiguration() before they
// expect a new name; appCode() gives the new code as soon as the load has run.
std::string appName() { return platform::stringValue(UserDefaults::standard().objectForKey("settings"), "AppName"); }

// The maker's preview build (no app code of its own) running against the
// stand-in, which answers it with the maker's own app, "zembravaru".
struct PreviewApp {
  // Declared before the shell so that the server is there before the app launches and, as members
  // are destroyed in reverse order, goes only after the app has.
  zvtest::AppTestServer fixture{""};
  zvtest::LaunchedApp shell;
  platform::Driver driver;
  // Null until open() has found the tab. Sharing ownership here lets a test still look at the
  // screen after a load has replaced the interface.
  std::shared_ptr<ContentChangerViewController> screen;

  PreviewApp() {
    // Alerts are shared by the whole process; one left by an earlier test would spoil the checks
    // that count the visible ones.
    platform::AlertView::discardAll();
    shell.launch();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function in a way a
    // constructor does not allow. A failure is recorded and construction goes on.
    EXPECT_TRUE(shell.loadConfiguration());
    // The maker's Preview tab loads its own feed and pictures first.
    EXPECT_TRUE(runUntil([] { return !platform::Application::shared().isNetworkActivityIndicatorVisible(); }));
    RunLoop::main().runUntilIdle();
  }

  zvserver::ContentServer& server() { return fixture.server(); }

  // The maker's one tab, made by the screen factory from its descriptor,
  // with its feed loaded and its panel settled.
  void open() {
    // Looks for the view by its controller's class name and goes from there to the controller, so
    // the screen under test is the one the app itself made.
    auto shown = driver.findClass("ContentChangerViewController");
    ASSERT_TRUE(shown) << driver.tree();
    screen = std::dynamic_pointer_cast<ContentChangerViewController>(shown->owningController());
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tab_id, 31);
    // activeDownload is cleared when the feed ends, whether it succeeded or failed. The half
    // second after it outlasts the panel's pop-in, which is over by 0.4 seconds.
    EXPECT_TRUE(runUntil([&] { return !screen->activeDownload; }));
    RunLoop::main().advance(platform::Duration(0.5));
  }

  // The tap gives the field the keyboard, and the typed text goes wherever the keyboard is. A "\n"
  // in the text acts as the return key.
  void typeInto(int tag, const std::string& text) {
    ASSERT_TRUE(driver.tapTag(tag));
    ASSERT_TRUE(driver.type(text));
  }

  // Sets the texts directly instead of typing them, so any characters arrive exactly as given and
  // the return key plays no part; only the button starts the load.
  void logIn(const std::string& user, const std::string& password) {
    screen->txtDemo->text = user;
    screen->txtPassword->text = password;
    ASSERT_TRUE(driver.tap("Load Demo"));
  }
};

TEST(ContentChangerViewController, LoginLoadsThePreviewedBusinessAndAShakeLeavesIt) {
  PreviewApp app;
  ASSERT_EQ(appName(), "ZembraVaru");
  ASSERT_EQ(appCode(), "zembravaru");
  app.open();
  AMCache::writeDataToCacheUsingString(kCachedURL, "[]");
  RunLoop::main().advance(platform::Duration(1.0));  // a purge keeps what is younger than a second
  auto makersRoot = app.shell.root();

  app.typeInto(ContentChangerViewController::kDemoFieldTag, "guest@harbour.example\n");
  EXPECT_TRUE(app.screen->txtPassword->isFirstResponder());  // "Next" moves on
  ASSERT_TRUE(app.driver.type("harbour\n"));                 // return on the password logs in

  // Return was pressed twice but one login is expected: the first return only moved on to the
  // password.
  auto logins = app.server().requestsTo(kCheckapp);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_TRUE(logins[0].secure);
  EXPECT_EQ(appCode(), "demo");
  EXPECT_FALSE(AMCache::cachedDataExists(kCachedURL));
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  ASSERT_NE(app.shell.root(), makersRoot);
  // The old screen is still held by app.screen, and its hidden panel is part of a successful load;
  // after a refused login the panel must stay visible.
  EXPECT_TRUE(app.screen->previewAppView->hidden);

  ASSERT_TRUE(app.shell.loadConfiguration());
  // back() takes the latest request, since the launch has already asked for the maker's settings
  // once.
  EXPECT_EQ(app.server().requestsTo("/iphone/settings.php").back().queryValue("app_code"), "demo");
  EXPECT_EQ(appName(), "Harbour Café");
  auto previewRoot = app.shell.root();

  ASSERT_TRUE(app.driver.shake());
  EXPECT_NE(app.shell.root(), previewRoot);
  ASSERT_TRUE(app.shell.loadConfiguration());
  // After the shake the request carries the text "(null)" in place of a code. The server answers
  // with the maker's own app, and loading that puts "zembravaru" back as the stored code.
  EXPECT_EQ(app.server().requestsTo("/iphone/settings.php").back().queryValue("app_code"), "(null)");
  EXPECT_EQ(appName(), "ZembraVaru");
  EXPECT_EQ(appCode(), "zembravaru");
}

TEST(ContentChangerViewController, LoginPostsTheFieldsInOrderAndIntact) {
  PreviewApp app;
  app.open();
  // These characters have a meaning of their own in a form body. An unescaped "&" would end the
  // value, a "+" would be read as a space, and "w%20ö" must travel as "w%2520%C3%B6" or the server
  // would see a space where the person typed "%20".
  const std::string user = "a&b=c+d e@x.example";
  const std::string password = "p&=+ w%20ö";
  app.logIn(user, password);

  auto logins = app.server().requestsTo(kCheckapp);
  ASSERT_EQ(logins.size(), 1u);
  const auto& login = logins[0];
  EXPECT_EQ(login.method, "POST");
  EXPECT_TRUE(login.secure);
  EXPECT_EQ(login.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(login.formValue("user"), user);
  EXPECT_EQ(login.formValue("password"), password);
  EXPECT_EQ(login.formValue("app_code"), "zembravaru");
  EXPECT_EQ(login.formValue("version"), "4");
  EXPECT_EQ(login.formValue("device"), "iphone");
  // formValue() looks fields up by name and says nothing of their order, so the order is checked
  // on the list as received.
  std::vector<std::string> order;
  for (const auto& [name, value] : login.form) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"user", "password", "app_code", "version", "device"}));
}

// Each case arranges one way for the login to yield no app code, runs the same login and expects
// the same result: one alert, with code, cache, root and panel untouched. The "too long" case
// sends 65 letters, one over the limit of 64.
TEST(ContentChangerViewController, LoginWithoutAnAppCodeInReplyShowsTheAlertAndChangesNothing) {
  PreviewApp app;
  app.open();
  // Kept to be put back after each case. It is also the reply of the "a sentence" case, which
  // arranges nothing.
  const std::string defaultReply = platform::files::read(app.fixture.fixtures() / "zembravaru/checkapp.txt").value();
  auto reply = [&](const std::string& body) {
    // body is copied into the returned function because the parameter is gone by the time the loop
    // calls it; app outlives the loop and is taken by reference.
    return [&, body] { app.fixture.writeFixture("zembravaru/checkapp.txt", body); };
  };
  auto fault = [&](zvserver::Fault f) { return [&, f] { app.server().setFault(kCheckapp, f); }; };
  struct Case {
    const char* what;
    std::function<void()> arrange;
    // False where the login must fail before any request gets through, so the server's count may
    // not rise.
    bool reachesServer = true;
    bool heldPastTheTimeOut = false;
  } cases[] = {
      {"a sentence", [] {}},
      {"an error page", fault(zvserver::Fault::httpStatus(500))},
      {"a code on an error page",
       [&] {
         // "second" would be a valid code, so this case shows that an error status refuses the
         // reply whatever its body says.
         app.fixture.writeFixture("zembravaru/checkapp.txt", "second");
         app.server().setFault(kCheckapp, zvserver::Fault::httpStatus(403));
       }},
      {"an empty body", reply("")},
      {"blanks", reply(" \r\n\t")},
      {"(null)", reply("(null)")},
      {"a path", reply("../second")},
      {"too long", reply(std::string(ContentChangerViewController::kMaxAppCodeLength + 1, 'a'))},
      {"not ASCII", reply("café")},
      {"garbage", fault(zvserver::Fault::garbageBody())},
      {"a dropped connection", fault(zvserver::Fault::droppedConnection())},
      {"no reply in time", fault(zvserver::Fault::delayed(std::chrono::seconds(30))), true, true},
      {"an untrusted peer", [] { platform::UrlConnection::setCaFile(""); }, false},
      {"a secure address that is not https",
       [&] {
         // Points the secure address at the server's plain one. The login must then send nothing
         // at all, so the password never leaves unencrypted.
         BuildSettings settings = BuildSettings::current();
         settings.contentServerSecureURL = app.server().baseUrl();
         BuildSettings::setCurrent(settings);
       },
       false},
  };
  // Taken before the loop because one case replaces the current settings.
  const BuildSettings settings = BuildSettings::current();
  auto root = app.shell.root();
  // The login's time-out counts on the test's clock: the server always has
  // the request before it runs out, however slow the machine.
  platform::setUrlTimeoutsOnTheClock(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AMCache::writeDataToCacheUsingString(kCachedURL, "[]");
    RunLoop::main().advance(platform::Duration(1.0));
    c.arrange();
    // The server's record grows from case to case, so each case compares with the count just
    // before its own login.
    std::size_t before = app.server().requestsTo(kCheckapp).size();

    {
      // Built only for the case with the delayed reply, where the server's 30 seconds exceed the
      // login's 20. It acts once the new request has arrived, and the block ends it before the
      // checks.
      std::optional<zvtest::TimeOutWhenHeld> held;
      if (c.heldPastTheTimeOut)
        held.emplace([&] { return app.server().requestsTo(kCheckapp).size() > before; },
                     ContentChangerViewController::kLoginTimeout);
      // The login runs to its end inside this tap, which is why the checks below need no wait.
      app.logIn("someone@example.com", "secret");
    }

    EXPECT_EQ(app.server().requestsTo(kCheckapp).size(), before + (c.reachesServer ? 1 : 0));
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title, "Error");
    EXPECT_EQ(alerts[0]->message, "There was a problem");
    // The alert must be dismissed, or the next case would find two.
    EXPECT_TRUE(app.driver.pressAlertButton("Okay"));
    EXPECT_EQ(appCode(), "zembravaru");
    EXPECT_TRUE(AMCache::cachedDataExists(kCachedURL));
    EXPECT_EQ(app.shell.root(), root);
    EXPECT_FALSE(app.screen->previewAppView->hidden);

    // Undoes what the case arranged, in the server, the fixture and the settings, so that the next
    // case differs from the normal state in one point only.
    app.server().clearFaults();
    app.fixture.writeFixture("zembravaru/checkapp.txt", defaultReply);
    BuildSettings::setCurrent(settings);
    settings.apply();
  }
}

TEST(ContentChangerViewController, ReplyIsTakenTrimmedAsTheAppCode) {
  // A fresh app for each body, since a successful load replaces the stored code and the interface.
  // Trimming has to come before the check of the code, which accepts no blanks: "  second\r\n"
  // must end as "second".
  for (const char* body : {"second", "  second\r\n", "second\n"}) {
    SCOPED_TRACE(body);
    PreviewApp app;
    app.open();
    app.fixture.writeFixture("zembravaru/checkapp.txt", body);
    app.logIn("anyone@example.com", "pw");
    EXPECT_EQ(appCode(), "second");
    ASSERT_TRUE(app.shell.loadConfiguration());
    EXPECT_EQ(appName(), "Second Street Books");
  }
}

TEST(ContentChangerViewController, WithoutAPasswordTheTypedTextIsTheCode) {
  for (const char* typed : {"abc", ""}) {
    SCOPED_TRACE(typed);
    PreviewApp app;
    app.open();
    AMCache::writeDataToCacheUsingString(kCachedURL, "[]");
    RunLoop::main().advance(platform::Duration(1.0));
    auto root = app.shell.root();
    // Types nothing; the tap alone matters, as it leaves a field holding the keyboard that the
    // load then has to take away.
    app.typeInto(ContentChangerViewController::kPasswordFieldTag, "");
    app.logIn(typed, "");
    EXPECT_FALSE(platform::Responder::firstResponder());  // nothing off screen takes the shake
    EXPECT_EQ(UserDefaults::standard().objectForKey("appCode"), typed);
    EXPECT_TRUE(app.server().requestsTo(kCheckapp).empty());
    EXPECT_FALSE(AMCache::cachedDataExists(kCachedURL));
    EXPECT_NE(app.shell.root(), root);
  }
}

// Reset takes the same way as any load, with the fixed code "test": the cache is emptied and the
// interface rebuilt, whatever the fields hold.
TEST(ContentChangerViewController, ResetLoadsTheTestApp) {
  PreviewApp app;
  app.open();
  auto root = app.shell.root();
  AMCache::writeDataToCacheUsingString(kCachedURL, "[]");
  RunLoop::main().advance(platform::Duration(1.0));
  ASSERT_TRUE(app.driver.tap("Reset demo"));
  EXPECT_EQ(appCode(), "test");
  EXPECT_FALSE(AMCache::cachedDataExists(kCachedURL));
  EXPECT_NE(app.shell.root(), root);
}

TEST(ContentChangerViewController, FeedGivesTheBackgroundAndTheButtonArt) {
  const std::string inlineBackground = base64Png(24, 36);
  const std::string inlineButton = base64Png(30, 20);
  // Both texts must be longer than 100 characters to stand for inline pictures, like the 120
  // letters of the cases that are no image; "button.png", with 10, is the short one.
  ASSERT_GT(inlineBackground.size(), 100u);
  ASSERT_GT(inlineButton.size(), 100u);
  // Kept means the preset art stays, Cleared that it is removed. Art on the root wins over the
  // feed; without it, a feed lacking "CustomButton" clears the button, while one whose
  // "CustomButton" cannot be used leaves it alone.
  enum class Art { Kept, Cleared, Feed, Root };
  struct Case {
    const char* what;
    platform::Value feed;
    bool rootHasArt;
    platform::Size background;  // zero: none set
    Art button;
  } cases[] = {
      {"inline background, no button art", {{"image", inlineBackground}}, false, {24, 36}, Art::Cleared},
      {"background by address",
       {{"image", "{{base}}/uploads/images/100/preview_bg.png"}},
       false,
       {32, 48},
       Art::Cleared},
      {"inline button art", {{"CustomButton", inlineButton}}, false, {}, Art::Feed},
      {"short button art", {{"CustomButton", "button.png"}}, false, {}, Art::Kept},
      {"button art that is no image", {{"CustomButton", std::string(120, 'A')}}, false, {}, Art::Kept},
      {"inline background that is no image", {{"image", std::string(120, 'A')}}, false, {}, Art::Cleared},
      {"the root's art before the feed's", {{"CustomButton", inlineButton}}, true, {}, Art::Root},
      {"the root's art without any in the feed", {{"image", ""}}, true, {}, Art::Root},
  };
  const auto preset = solidImage(5, 5);
  const auto rootArt = solidImage(40, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreviewApp app;
    // The feed and the root's art must be in place before view(), which starts the download.
    app.fixture.writeFixture("zembravaru/changer.json", platform::Value::array({c.feed}).dump());
    if (c.rootHasArt) app.shell.root()->customButtonImage = rootArt;
    auto screen = ContentChangerViewController::create();
    screen->tab_id = 31;
    screen->view();
    // The button exists only once the view is loaded, and the feed is not applied until the loop
    // runs below, so the preset is there in time to be kept, cleared or replaced.
    screen->btnChange->setBackgroundImage(preset);
    EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    ASSERT_TRUE(runUntil([&] { return !screen->activeDownload; }));
    if (screen->backgroundImageView) {
      // The screen is still alive, so an expired delegate means that the link to it was cut, the
      // sign that the loader has finished.
      ASSERT_TRUE(runUntil([&] { return screen->backgroundImageView->delegate.expired(); }));
      EXPECT_EQ(screen->backgroundImageView->tag, 1999);
    }
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());

    auto request = app.server().requestsTo("/iphone/changer.php").at(0);
    EXPECT_EQ(request.queryValue("app_code"), "zembravaru");
    EXPECT_EQ(request.queryValue("tab_id"), "31");

    auto background = screen->imgBackground->image;
    if (c.background.width > 0) {
      ASSERT_TRUE(background);
      EXPECT_EQ(background->size(), c.background);
      // The view fills the whole phone screen whatever the size of the picture, here 24 by 36 or
      // 32 by 48.
      EXPECT_EQ(screen->imgBackground->frame(), platform::Rect(0, 0, 320, 480));
    } else {
      EXPECT_FALSE(background);
    }

    auto art = screen->btnChange->backgroundImageForState(platform::ControlStateNormal);
    switch (c.button) {
      case Art::Kept:
        EXPECT_EQ(art, preset);
        break;
      case Art::Cleared:
        EXPECT_FALSE(art);
        break;
      case Art::Feed:
      case Art::Root:
        ASSERT_TRUE(art);
        // Both sources are given the same stretch, so only the size tells which one won: 30 by 20
        // is the feed's, 40 by 10 the root's.
        EXPECT_EQ(art->size(), (c.button == Art::Feed ? platform::Size{30, 20} : platform::Size{40, 10}));
        EXPECT_TRUE(art->isStretchable());
        EXPECT_EQ(art->leftCapWidth(), 12);
        EXPECT_EQ(art->topCapHeight(), 0);
        break;
    }
  }
}

// Unlike a feed that arrives without button art, which clears the button, a feed that fails leaves
// it as it was.
TEST(ContentChangerViewController, FailedFeedKeepsTheInterfaceFilesLook) {
  for (auto fault : {zvserver::Fault::httpStatus(500), zvserver::Fault::droppedConnection()}) {
    PreviewApp app;
    app.server().setFault("/iphone/changer.php", fault);
    auto screen = ContentChangerViewController::create();
    screen->view();
    auto preset = solidImage(5, 5);
    screen->btnChange->setBackgroundImage(preset);
    ASSERT_TRUE(runUntil([&] { return !screen->activeDownload; }));
    EXPECT_EQ(screen->btnChange->backgroundImageForState(platform::ControlStateNormal), preset);
    EXPECT_FALSE(screen->imgBackground->image);
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  }
}

TEST(ContentChangerViewController, OnlyTheMakersOwnAppShowsThePreviewPanel) {
  PreviewApp app;
  // As the screen factory shows it: in a navigation controller.
  auto screen = ContentChangerViewController::create();
  auto navigation = std::make_shared<platform::NavigationController>(screen);
  auto makers = std::make_shared<platform::Window>();
  makers->setRootViewController(navigation);
  makers->makeKeyAndVisible();
  // In the maker's own app the panel is itself the controller's view, not something laid over it,
  // and the form sits inside it.
  EXPECT_EQ(screen->view(), screen->previewAppView);
  EXPECT_EQ(screen->animationView->superview(), screen->previewAppView);
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  RunLoop::main().advance(platform::Duration(0.5));
  platform::Driver driver(makers);
  ASSERT_TRUE(driver.tapTag(ContentChangerViewController::kDemoFieldTag));  // nothing lies over the panel
  EXPECT_TRUE(screen->txtDemo->isEditing());

  // The stored AppName decides which look a screen gets, so it has to change before the second
  // screen loads its view.
  UserDefaults::standard().setObject("settings", {{"AppName", "Harbour Café"}});
  auto plain = ContentChangerViewController::create();
  auto window = std::make_shared<platform::Window>();
  window->setRootViewController(plain);
  window->makeKeyAndVisible();
  // The tree below includes the background picture, so the wait covers the picture as well as the
  // feed.
  ASSERT_TRUE(runUntil([&] { return !plain->activeDownload && plain->imgBackground->image; }));
  RunLoop::main().advance(platform::Duration(0.5));
  EXPECT_FALSE(plain->previewAppView->superview());
  EXPECT_TRUE(plain->animationView->transform.isIdentity());
  EXPECT_EQ(platform::Driver(window).tree(),
            "Window (0,0,320,480)\n"
            "  View <ContentChangerViewController> (0,20,320,460)\n"
            "    ImageView (0,20,320,480) [image e9e47643]\n"
            "    View (20,44,280,400)\n"
            "      Label (20,44,280,64) \"Enter the code you have been given below to view a demo\"\n"
            "      Label (20,120,280,21) \"App Code\"\n"
            "      TextField (20,144,280,31) #1281 \"Email Address\" [placeholder]\n"
            "      Label (20,186,280,21) \"Password\"\n"
            "      TextField (20,210,280,31) #1282 \"Password\" [placeholder]\n"
            "      Button (20,260,280,44)\n"
            "        Label (20,260,280,44) \"Load Demo\"\n"
            "      Label (20,320,280,80) \"Once viewing a demo you can return to this app by shaking your device.\"\n"
            "      Button (256,400,44,44) #1283 \"Reset demo\"\n");
}

TEST(ContentChangerViewController, PreviewPanelSettlesAfterItsPopIn) {
  PreviewApp app;
  auto screen = ContentChangerViewController::create();
  screen->view();
  auto panel = screen->animationView;
  // Looks halfway, at 0.2 seconds, and again at 0.4. A pop-in made longer than that would fail
  // here and would also cut into the half second that open() allows.
  RunLoop::main().advance(platform::Duration(0.2));
  EXPECT_FALSE(panel->transform.isIdentity());
  RunLoop::main().advance(platform::Duration(0.2));
  EXPECT_TRUE(panel->transform.isIdentity());
  EXPECT_EQ(panel->alpha, 1);
}

TEST(ContentChangerViewController, TabletUsesItsOwnInterfaceFileAndTurnsOnlyUpright) {
  using platform::InterfaceOrientation;
  auto phone = ContentChangerViewController::create();
  EXPECT_FALSE(phone->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));

  // Must come before create(), which picks the interface file by the device; the phone's screen
  // was made and checked first.
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  auto tablet = ContentChangerViewController::create();
  EXPECT_EQ(tablet->layoutName, "ContentChangerViewController-iPad");
  // The outlets are null until the view is loaded.
  tablet->view();
  ASSERT_TRUE(tablet->txtDemo);
  EXPECT_EQ(tablet->txtDemo->returnKeyType, platform::ReturnKeyType::Next);
  struct Case {
    InterfaceOrientation orientation;
    bool turns;
  } cases[] = {{InterfaceOrientation::Portrait, true},
               {InterfaceOrientation::PortraitUpsideDown, true},
               {InterfaceOrientation::LandscapeLeft, false},
               {InterfaceOrientation::LandscapeRight, false}};
  for (const auto& c : cases) EXPECT_EQ(tablet->shouldAutorotateToInterfaceOrientation(c.orientation), c.turns);
}

TEST(ContentChangerViewController, TheScreenFactoryMakesItFromItsTab) {
  ContentChangerViewController::registerClass();
  auto root = RootViewController::create();
  // The descriptor gives tab_id as text, "23", and the screen must hold it as the number 23.
  platform::Value tab{{"ViewController", "ContentChangerViewController"}, {"tab_id", "23"}};
  auto screen = std::dynamic_pointer_cast<ContentChangerViewController>(root->viewControllerFromJSON(tab, 0));
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->tab_id, 23);
  EXPECT_TRUE(screen->hidesBottomBarWhenPushed);
  EXPECT_TRUE(TabScreenRegistry::isKindOf("ContentChangerViewController", "AMDetailViewController"));
}

}  // namespace
}  // namespace zv
