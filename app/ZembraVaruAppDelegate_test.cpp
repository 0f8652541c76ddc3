/*
 * Runs the delegate through whole launches and checks the state it leaves in the shared services,
 * on disk, on the window and at a local test server. Most tests plant files, defaults or server
 * faults first, then launch, then move the main run loop by hand, because timers, copies and posts
 * finish only after the launch call has returned. Defaults, folders, queues and the application
 * object are process-wide, so whatever a launch should find has to be in place before it starts.
 * Checks that something did not happen first drain the queue or loop that could still do it.
 */
#include "app/ZembraVaruAppDelegate.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/MotionWindow.h"
#include "app/RootViewController.h"
#include "app/testing/AppTestServer.h"
#include "app/testing/LaunchedApp.h"
#include "framework/content/AMCache.h"
#include "framework/images/AMRemoteImageOperation.h"
#include "framework/images/ImageQueues.h"
#include "framework/location/LocationManagerController.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Url.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/system/Application.h"
#include "platform/services/media/AudioSession.h"
#include "platform/services/store/Bundle.h"
#include "platform/services/system/Device.h"
#include "platform/services/system/PushRegistry.h"
#include "platform/ui/Control.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Screen.h"

namespace zv {
namespace {

using platform::RunLoop;
using platform::UserDefaults;
using zvtest::AppTestServer;
using zvtest::LaunchedApp;

// The folder the app reads its bundled files from; a test writes a cart or a video here before the
// launch to make it part of the app.
std::filesystem::path resources() { return platform::Bundle::mainBundle()->bundlePath(); }

// The device profile and the screen's idiom are separate settings and have to agree. Call this
// before the shell is made, since the launch picks its interface and frames from them.
void useTablet() {
  platform::Device::setProfile(platform::DeviceProfile::tablet());
  platform::Screen::main().setIdiom(platform::UserInterfaceIdiom::Pad);
}

// One box of an MP4 file: a big-endian 32-bit size, a type of exactly four characters, then the
// payload. The size counts its own four bytes and the type, so "isom" as payload gives 4 + 8 = 12,
// written 00 00 00 0C.
std::string box(const std::string& type, const std::string& payload) {
  std::uint32_t size = static_cast<std::uint32_t>(payload.size() + 8);
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((size >> shift) & 0xFF));
  return out + type + payload;
}

// A movie file whose header gives this many seconds (timescale 1000).
std::string movieLasting(double seconds) {
  // Most significant byte first, as the format demands: 1000 becomes 00 00 03 E8.
  auto be32 = [](std::uint32_t v) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xFF));
    return s;
  };
  // A version 0 movie header: version and flags, two times, the timescale and the duration, 20
  // bytes in all, and 80 more that fill it to its fixed 100. With 1000 units a second, 0.5 seconds
  // is written as 500.
  std::string mvhd = be32(0) + be32(0) + be32(0) + be32(1000) + be32(static_cast<std::uint32_t>(seconds * 1000)) +
                     std::string(80, '\0');
  return box("ftyp", "isom") + box("moov", box("mvhd", mvhd));
}

// Looks only at the window's direct subviews. Null means that no skip overlay is up, which several
// tests expect.
std::shared_ptr<platform::Control> skipControl(platform::Window& window) {
  for (auto& v : window.subviews())
    if (v->accessibilityLabel == "Skip video") return std::dynamic_pointer_cast<platform::Control>(v);
  return nullptr;
}

TEST(ZembraVaruAppDelegate, LaunchPreparesTheSharedServicesAndShowsTheSplash) {
  auto& defaults = UserDefaults::standard();
  // The code and the badge are planted as remains of an earlier run, so that the checks below
  // prove the launch clears them.
  defaults.setString("appCode", "left-over");
  platform::Application::shared().setApplicationIconBadgeNumber(4);
  LaunchedApp shell;
  shell.launch();

  auto& store = ObjectStore::objectStore();
  auto low = ImageQueues::lowPriorityQueue();
  auto high = ImageQueues::highPriorityQueue();
  ASSERT_NE(low, nullptr);
  ASSERT_NE(high, nullptr);
  // Only the low-priority queue is limited, to two downloads at a time; the other keeps the
  // platform's default.
  EXPECT_EQ(low->maxConcurrentOperationCount(), 2);
  EXPECT_EQ(high->maxConcurrentOperationCount(), platform::OperationQueue::kDefaultMaxConcurrentOperationCount);
  EXPECT_FALSE(low->isSuspended());
  EXPECT_FALSE(high->isSuspended());
  EXPECT_EQ(store.get<std::string>(kMyBundlePath), resources().string());
  EXPECT_EQ(localizedString("News"), "News");

  // A code left in the defaults would make one look active before this launch's settings reply has
  // stored its own.
  EXPECT_FALSE(defaults.hasKey("appCode"));
  EXPECT_EQ(platform::Application::shared().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(shell.app->databasePath, (platform::AppFolders::documents() / "shopping.sqlite").string());
  EXPECT_NE(shell.app->database(), nullptr);

  auto window = shell.app->motionWindow();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(window->hidden);
  EXPECT_EQ(window->rootViewController(), shell.root());
  EXPECT_EQ(rootController(), shell.root());
  EXPECT_EQ(shell.root()->layoutName, "RootViewController");
  EXPECT_TRUE(shell.root()->isSplashShowing());
  EXPECT_EQ(shell.root()->modelView->window(), window);
}

TEST(ZembraVaruAppDelegate, TabletLaunchUsesTheTabletInterfaceFile) {
  useTablet();
  LaunchedApp shell;
  shell.launch();
  EXPECT_EQ(shell.root()->layoutName, "RootViewController-iPad");
  EXPECT_TRUE(shell.root()->isSplashShowing());
}

// Three launches share one documents folder: without a bundled cart, with one, and with a cart
// already there. Each shell ends with its block before the next begins.
TEST(ZembraVaruAppDelegate, CartDatabaseIsCopiedOnlyWhenAbsent) {
  auto cart = platform::AppFolders::documents() / "shopping.sqlite";
  // The copy goes on the background file queue.
  {
    LaunchedApp shell;  // no resource: nothing is copied, nothing fails
    shell.launch();
    // Needed even where no file is expected: without the wait the check could run before a copy
    // had its turn and pass for the wrong reason.
    platform::files::waitForLaterWrites();
    EXPECT_FALSE(platform::files::exists(cart));
  }
  platform::files::writeAtomically(resources() / "shopping.sqlite", "initial cart");
  {
    LaunchedApp shell;
    shell.launch();
    platform::files::waitForLaterWrites();
    EXPECT_EQ(platform::files::read(cart), "initial cart");
  }
  // The text differs from the bundled one, so a copy over the user's cart would show.
  platform::files::writeAtomically(cart, "the user's cart");
  {
    LaunchedApp shell;
    shell.launch();
    platform::files::waitForLaterWrites();
    EXPECT_EQ(platform::files::read(cart), "the user's cart");
  }
}

// The bundled cart is readable by all, as the app's resources are; the first
// launch of a business that has no shop must still leave nothing of the
// data folder open to others.
TEST(ZembraVaruAppDelegate, AFirstLaunchLeavesNothingOpenToOthers) {
  AppTestServer fixture;
  const auto bundled = resources() / "shopping.sqlite";
  platform::files::writeAtomically(bundled, "initial cart");
  // Sets the mode explicitly, readable by group and others, so that a copy which carried the
  // source's mode along would be caught.
  std::filesystem::permissions(bundled, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  // The cart copy and the cache write through separate background paths. Both are drained before
  // the walk, or a file written late would escape the check.
  platform::files::waitForLaterWrites();
  AMCache::waitForWrites();
  ASSERT_EQ(platform::files::read(platform::AppFolders::documents() / "shopping.sqlite"), "initial cart");

  std::vector<std::string> open;
  auto check = [&](const std::filesystem::path& p) {
    std::error_code ec;
    // Links are judged by their own mode, not their target's. If the query fails, the permissions
    // come back as unknown, which has every bit set, so the path is listed as open.
    auto perms = std::filesystem::symlink_status(p, ec).permissions();
    if ((perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) !=
        std::filesystem::perms::none)
      open.push_back(p.string());
  };
  const auto root = platform::AppFolders::root();
  check(root);
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    // The app's resources stand in the test's data folder, not in the app's.
    if (it->path() == resources()) {
      // Keeps the iterator from descending into the resources, whose cart was made readable on
      // purpose above; the continue skips the folder itself.
      it.disable_recursion_pending();
      continue;
    }
    check(it->path());
  }
  // Comparing the lists, not just their size, prints the offending paths when the test fails.
  EXPECT_EQ(open, std::vector<std::string>{});
}

// The records store is handed to the root controller unopened: a launch
// that shows no screen of it neither creates nor opens its file, and quitting
// does not either; the first screen that asks opens it.
TEST(ZembraVaruAppDelegate, TheRecordsStoreOpensWhenAScreenFirstAsksForIt) {
  AppTestServer fixture;
  auto file = platform::AppFolders::documents() / "ZembraaAppDatabase.sqlite";
  {
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(shell.loadConfiguration());
    EXPECT_FALSE(platform::files::exists(file));
    // Termination saves unsaved records, and that save must not open a store nobody has used.
    platform::Application::shared().sendWillTerminate();
    EXPECT_FALSE(platform::files::exists(file));

    // The root holds a callable, not a store. It has to be set before the next line calls it, and
    // that call is what creates the file.
    ASSERT_TRUE(shell.root()->managedObjectContext);
    auto store = shell.root()->managedObjectContext();
    ASSERT_NE(store, nullptr);
    // The screens and the delegate must share one context, or the save at termination would miss
    // changes made by the screens.
    EXPECT_EQ(store, shell.app->database()->managedObjectContext());
    EXPECT_TRUE(platform::files::exists(file));
  }
}

TEST(ZembraVaruAppDelegate, ShakeWithoutAnAppCodeChangesNothing) {
  LaunchedApp shell;
  shell.launch();
  AMCache::writeDataToCache("http://example.com/feed?tab_id=1", "cached");
  // Ages the entry past the second within which a purge would spare it; otherwise its survival
  // would prove nothing.
  RunLoop::main().advance(platform::Duration(1.0));
  auto root = shell.root();
  shell.app->motionWindow()->motionEnded(platform::MotionEvent::Shake);
  EXPECT_EQ(shell.root(), root);
  EXPECT_TRUE(AMCache::cachedDataExists("http://example.com/feed?tab_id=1"));
}

TEST(ZembraVaruAppDelegate, ShakeWithAnAppCodeReloadsEverything) {
  AppTestServer fixture;
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  ASSERT_EQ(UserDefaults::standard().stringForKey("appCode"), "demo");
  // The demo business asks its mailing-list question on the first start.
  ASSERT_TRUE(platform::Driver().pressAlertButton("No"));
  AMCache::writeDataToCache("http://example.com/feed?tab_id=1", "cached");
  RunLoop::main().advance(platform::Duration(1.0));  // a purge keeps what is younger than a second
  // The local pointer keeps the old root alive through the reload, so that it can be compared with
  // the new one and its view checked for removal.
  auto first = shell.root();
  // Planted so that the reload has something to reset; the configuration loaded above is not
  // relied on to set either.
  shell.app->premiumDesignEnabled = true;
  shell.app->currentViewController = std::make_shared<platform::ViewController>();

  shell.app->motionWindow()->motionEnded(platform::MotionEvent::Shake);

  EXPECT_FALSE(AMCache::cachedDataExists("http://example.com/feed?tab_id=1"));
  EXPECT_FALSE(UserDefaults::standard().hasKey("appCode"));
  EXPECT_FALSE(shell.app->premiumDesignEnabled);
  EXPECT_EQ(shell.app->currentViewController, nullptr);
  auto second = shell.root();
  ASSERT_NE(second, first);
  EXPECT_EQ(shell.app->motionWindow()->rootViewController(), second);
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_TRUE(second->isSplashShowing());

  ASSERT_TRUE(shell.loadConfiguration());
  // Two requests each, one per interface: the reload asks the server again instead of reusing the
  // first replies.
  EXPECT_EQ(fixture.count("/iphone/settings.php"), 2u);
  EXPECT_EQ(fixture.count("/iphone/tabs.php"), 2u);
  EXPECT_EQ(UserDefaults::standard().stringForKey("appCode"), "demo");
  EXPECT_FALSE(second->isSplashShowing());
  // Only the new interface is on the window.
  for (auto& v : shell.app->motionWindow()->subviews()) EXPECT_EQ(v, second->view());
}

TEST(ZembraVaruAppDelegate, PushTokenIsPostedOnceTheSettingsStoredAnAppCode) {
  AppTestServer fixture;
  LaunchedApp shell;
  shell.launch();
  // The token is stored during the launch, although its post has to wait for an app code.
  std::string token = UserDefaults::standard().stringForKey("devToken");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(token.front(), '<');
  EXPECT_EQ(token.back(), '>');
  // The text is the bytes in hex between angle brackets, a space after every four: 2 brackets + 64
  // digits + 7 spaces = 73 characters.
  EXPECT_EQ(token.size(), 2 + 8 * 8 + 7u);  // 32 bytes in eight groups of four
  EXPECT_TRUE(shell.app->isTokenPostWaiting());
  EXPECT_EQ(fixture.count("/iphone/apns.php"), 0u);

  ASSERT_TRUE(shell.loadConfiguration());
  // The post goes out without the main thread waiting for its reply.
  auto posted = [&](std::size_t n) {
    return RunLoop::main().runUntil([&] { return fixture.count("/iphone/apns.php") >= n; }, zvtest::kNetworkPatience);
  };
  ASSERT_TRUE(posted(1));
  auto posts = fixture.server().requestsTo("/iphone/apns.php");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].method, "POST");
  // The brackets and spaces in the token need form encoding; the decoded values are checked as
  // well.
  EXPECT_EQ(posts[0].body, "devToken=" + platform::formEncode(token) + "&appCode=demo");
  EXPECT_EQ(posts[0].formValue("devToken"), token);
  EXPECT_EQ(posts[0].formValue("appCode"), "demo");
  EXPECT_FALSE(shell.app->isTokenPostWaiting());

  // A token that arrives later goes out at once.
  shell.app->didRegisterForRemoteNotificationsWithDeviceToken(platform::Data("\x01\x02\x03\x04\xab", 5));
  ASSERT_TRUE(posted(2));
  posts = fixture.server().requestsTo("/iphone/apns.php");
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[1].formValue("devToken"), "<01020304 ab>");
}

TEST(ZembraVaruAppDelegate, PushTokenIsNeverPostedWithoutAnAppCode) {
  AppTestServer fixture;
  // The settings request fails, so no app code is stored. The configuration step still has to come
  // to its end, as the assertion after the launch demands.
  fixture.server().setFault("/iphone/settings.php", zvserver::Fault::httpStatus(500));
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  // Lets work already queued on the main loop run first, so that a post about to go out would be
  // counted.
  RunLoop::main().runUntilIdle();
  EXPECT_EQ(fixture.count("/iphone/apns.php"), 0u);
  EXPECT_TRUE(shell.app->isTokenPostWaiting());
}

TEST(ZembraVaruAppDelegate, FailedPushRegistrationStoresNothing) {
  AppTestServer fixture;
  // Has to be set before the launch, which is when the app registers for pushes.
  platform::PushRegistry::shared().setRegistrationError(platform::Error{platform::kPushErrorDomain, 1, "off"});
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(shell.loadConfiguration());
  EXPECT_FALSE(UserDefaults::standard().hasKey("devToken"));
  EXPECT_EQ(fixture.count("/iphone/apns.php"), 0u);
}

TEST(ZembraVaruAppDelegate, LifecycleEvents) {
  auto delegate = ZembraVaruAppDelegate::create();
  delegate->didFinishLaunchingWithOptions();
  auto& application = platform::Application::shared();

  // A screen looking for the position; the background stops the finder.
  auto finder = LocationManagerController::sharedInstance();
  finder->startLocationFinding();
  ASSERT_TRUE(finder->locationManager->isUpdatingLocation());
  application.sendDidEnterBackground();
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());
  EXPECT_FALSE(finder->locationManager->isMonitoringSignificantLocationChanges());
  // Five seconds of loop time give a timer that survived the background the chance to switch the
  // updates on again.
  platform::RunLoop::main().advance(platform::Duration(5));  // no restart timer is left
  EXPECT_FALSE(finder->locationManager->isUpdatingLocation());

  application.setApplicationIconBadgeNumber(3);
  application.sendWillEnterForeground();
  EXPECT_EQ(application.applicationIconBadgeNumber(), 0);

  // Unsaved changes are saved at termination.
  auto* db = delegate->database();
  // Two additions and one removal leave a single record, so the count at the end shows that the
  // removal was saved too.
  db->addQRCodeObject("first");
  db->addQRCodeObject("second");
  db->removeQRCodeObject("first");
  ASSERT_TRUE(db->managedObjectContext()->hasChanges());
  application.sendWillTerminate();
  // A second database object reads what reached the disk, not what the delegate's own context
  // still holds in memory.
  ZembraaAppDatabase reopened;
  auto history = reopened.getQRCodeHistoryList();
  ASSERT_TRUE(history.has_value());
  EXPECT_EQ(history->size(), 1u);
}

// A picture the server stalls on (as a list row or a tile asks for it) does
// not hold up the quit: the runner's termination ends every download on the
// app's picture queues, and the queues go without waiting for the server.
TEST(ZembraVaruAppDelegate, QuitEndsStalledPictureDownloadsAtOnce) {
  struct Stall {
    std::mutex mutex;
    std::condition_variable changed;
    bool arrived = false, released = false, answered = false;
  };
  // Shared with the handler, which runs away from the main thread and has to keep the state valid
  // for as long as it waits. The mutex guards all three flags.
  auto stall = std::make_shared<Stall>();
  AppTestServer fixture;
  fixture.server().setHandler("/stalled/", [stall](const zvserver::RecordedRequest&) {
    std::unique_lock lock(stall->mutex);
    stall->arrived = true;
    stall->changed.notify_all();
    // Shorter than a download's own idle time-out, so a quit that waited would see this answer.
    stall->changed.wait_for(lock, std::chrono::seconds(30), [&] { return stall->released; });
    // True only when the 30 seconds ran out with no release, that is, when the test was still
    // stuck in the quit. The wait gives the mutex up meanwhile, so the test can read and set the
    // flags.
    stall->answered = !stall->released;
    return std::optional<zvserver::Reply>(zvserver::Reply{404, "text/plain", "gone"});
  });
  auto delegate = ZembraVaruAppDelegate::create();
  delegate->didFinishLaunchingWithOptions();
  struct RowOwner {
    void pictureArrived(const AMRemoteImageResult&) { ++arrived; }
    int arrived = 0;
  };
  auto owner = std::make_shared<RowOwner>();
  auto queue = ImageQueues::lowPriorityQueue();
  ASSERT_TRUE(queue);
  for (const char* name : {"a.png", "b.png"})
    queue->addOperation(std::make_shared<AMRemoteImageOperation>(fixture.server().baseUrl() + "/stalled/" + name,
                                                                 nullptr, std::nullopt, owner,
                                                                 &RowOwner::pictureArrived));
  {
    // Quitting before a request has reached the server would only drop waiting operations; this
    // makes sure that a download is really under way.
    std::unique_lock lock(stall->mutex);
    ASSERT_TRUE(stall->changed.wait_for(lock, std::chrono::seconds(20), [&] { return stall->arrived; }));
  }

  platform::Application::shared().sendWillTerminate();
  // From here to the idle loop everything that could block on the server is finished or released,
  // all before the flag is read.
  queue->waitUntilAllOperationsAreFinished();
  queue.reset();
  delegate.reset();
  ObjectStore::objectStore().reset();
  RunLoop::main().runUntilIdle();
  {
    // The flag is set under the mutex and the handler woken afterwards, so it cannot miss the
    // release between its check and its wait.
    std::lock_guard lock(stall->mutex);
    EXPECT_FALSE(stall->answered) << "the quit waited for the server to give up";
    stall->released = true;
  }
  stall->changed.notify_all();
  // A download ended by the quit must not report to its owner, not even through work left on the
  // main loop, which was drained above.
  EXPECT_EQ(owner->arrived, 0);
}

TEST(MotionWindow, OnlyAShakePostsDeviceShaken) {
  auto window = std::make_shared<MotionWindow>();
  // One object serves both as the registered observer and as the counter.
  auto observer = std::make_shared<int>(0);
  const void* sender = nullptr;
  platform::NotificationCenter::defaultCenter().addObserver(observer, kDeviceShaken,
                                                            [&](const platform::Notification& n) {
                                                              ++*observer;
                                                              sender = n.sender;
                                                            });
  // Sent first, so that a window which posted on every motion would already fail at zero.
  window->motionEnded(platform::MotionEvent::None);
  EXPECT_EQ(*observer, 0);
  window->motionEnded(platform::MotionEvent::Shake);
  EXPECT_EQ(*observer, 1);
  EXPECT_EQ(sender, window.get());
}

TEST(ZembraVaruAppDelegate, WithoutASplashVideoThePlainSplashShows) {
  LaunchedApp shell;
  shell.launch();
  EXPECT_EQ(shell.app->moviePlayer, nullptr);
  EXPECT_TRUE(shell.root()->isSplashShowing());
}

// False when there is no player at all or when nothing has loaded within the network patience; a
// load state of 0 means nothing has loaded yet.
bool videoLoaded(const LaunchedApp& shell) {
  auto player = shell.app->moviePlayer;
  return player && RunLoop::main().runUntil([&] { return player->loadState() != 0; }, zvtest::kNetworkPatience);
}

TEST(ZembraVaruAppDelegate, SplashVideoPlaysOverTheSplashAndATapEndsIt) {
  platform::files::writeAtomically(resources() / "DefaultVideo.mp4", movieLasting(5));
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(videoLoaded(shell));
  // The player and its view are held locally because the delegate drops its pointer when the video
  // ends, and both are examined after that.
  auto player = shell.app->moviePlayer;
  EXPECT_EQ(player->playbackState(), platform::MoviePlaybackState::Playing);
  EXPECT_EQ(player->scalingMode, platform::MovieScalingMode::AspectFill);
  auto window = shell.app->motionWindow();
  auto video = player->view();
  EXPECT_EQ(window->subviews().back(), video);
  EXPECT_EQ(video->frame(), platform::Rect(0, 0, 320, 480));
  EXPECT_TRUE(shell.root()->isSplashShowing());  // behind the video
  // The overlay is not there from the start; it is found once a second has passed.
  EXPECT_EQ(skipControl(*window), nullptr);

  RunLoop::main().advance(platform::Duration(1.0));
  auto skip = skipControl(*window);
  ASSERT_NE(skip, nullptr);
  skip->handleTap({10, 10});
  EXPECT_EQ(shell.app->moviePlayer, nullptr);
  EXPECT_EQ(player->playbackState(), platform::MoviePlaybackState::Stopped);
  EXPECT_EQ(video->superview(), nullptr);
  EXPECT_EQ(skipControl(*window), nullptr);
  // The splash gets another second of loop time after the tap before it is expected to be gone.
  RunLoop::main().advance(platform::Duration(1.0));
  EXPECT_FALSE(shell.root()->isSplashShowing());
}

TEST(ZembraVaruAppDelegate, SplashVideoShorterThanTheOverlayDelayGetsNoOverlay) {
  platform::files::writeAtomically(resources() / "DefaultVideo.mp4", movieLasting(0.5));
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(videoLoaded(shell));
  RunLoop::main().advance(platform::Duration(0.5));
  EXPECT_EQ(shell.app->moviePlayer, nullptr);
  // Brings the total to 0.5 + 0.6 = 1.1 seconds, past the one second after which a longer video
  // has its overlay. The end of the video must have called it off.
  RunLoop::main().advance(platform::Duration(0.6));
  EXPECT_EQ(skipControl(*shell.app->motionWindow()), nullptr);
}

TEST(ZembraVaruAppDelegate, TabletPlaysItsOwnSplashVideoOrElseThePhoneOne) {
  useTablet();
  // The lengths tell the files apart: 3 seconds is the phone's video, used while the tablet has
  // none, and 4 seconds the tablet's own.
  platform::files::writeAtomically(resources() / "DefaultVideo.mp4", movieLasting(3));
  {
    LaunchedApp shell;
    shell.launch();
    ASSERT_TRUE(videoLoaded(shell));
    EXPECT_EQ(shell.app->moviePlayer->duration(), 3);
    EXPECT_EQ(shell.app->moviePlayer->view()->frame(), platform::Rect(0, 0, 768, 1024));
  }
  platform::files::writeAtomically(resources() / "DefaultVideo-iPad.mp4", movieLasting(4));
  LaunchedApp shell;
  shell.launch();
  ASSERT_TRUE(videoLoaded(shell));
  EXPECT_EQ(shell.app->moviePlayer->duration(), 4);
}

TEST(ZembraVaruAppDelegate, LaunchSetsUpTheAudioSession) {
  LaunchedApp shell;
  shell.launch();
  auto& audio = platform::AudioSession::shared();
  EXPECT_EQ(audio.category(), platform::kAudioSessionCategoryPlayAndRecord);
  EXPECT_TRUE(audio.isActive());
  EXPECT_EQ(audio.currentRoute(), "Speaker");
}

}  // namespace
}  // namespace zv
