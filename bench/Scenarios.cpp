// The app as a user waits for it, over loopback against the stand-in server
// (the scenario timer): a cold start to the first screen shown against the
// bare fetch and parse of the same three replies, and 200 row pictures
// through a list's image queue against fetching them one after another.
#include <cstdio>
#include <memory>
#include <string>

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/ScenarioTimer.h"
#include "framework/content/AMCache.h"
#include "framework/content/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Zip.h"
#include "platform/ui/Image.h"
#include "server/ContentServer.h"

namespace {

using platform::RunLoop;
using zvbench::BenchEnvironment;
using zvbench::ScenarioTimer;

constexpr int kImages = 200;
constexpr const char* kImagePath = "/uploads/images/basestest/dot.png";

// A fresh data root with the build pointed at the server, as at a first launch.
void firstLaunch() {
  BenchEnvironment::freshRound();
  zv::BuildSettings::current().apply();
}

std::optional<platform::Data> fetch(const std::string& url) {
  platform::UrlRequest request;
  request.url = url;
  auto reply = platform::UrlConnection::sendSynchronousRequest(request, BenchEnvironment::kPatience);
  if (reply.error || !reply.response || !platform::isSuccessStatus(reply.response->statusCode)) return std::nullopt;
  return std::move(reply.data);
}

// From launch to the tab bar shown: the splash's wait and fade are moved
// past on the clock, the three requests are real.
bool coldStart() {
  auto app = zv::ZembraVaruAppDelegate::create();
  app->didFinishLaunchingWithOptions();
  auto& loop = RunLoop::main();
  loop.runUntilIdle();
  loop.advance(platform::Duration(1.0));
  auto root = app->root();
  if (!loop.runUntil([&] { return !root->isLoading(); }, BenchEnvironment::kPatience)) return false;
  loop.runUntilIdle();
  loop.advance(platform::Duration(1.0));
  const bool bundleInstalled =
      zv::ObjectStore::objectStore().get<std::string>(zv::kMyBundlePath).ends_with("-en.bundle");
  return root->tabBarController && !root->isSplashShowing() && root->configurationProblem.empty() && bundleInstalled;
}

// The same three replies fetched one after another and read: the two JSON
// texts parsed, the archive unpacked.
bool bareFetchAndParse() {
  const auto& build = zv::BuildSettings::current();
  auto settings = fetch(build.url("/iphone/settings.php?app_code=demo&version=4"));
  auto tabs = fetch(build.url("/iphone/tabs.php?version=4&app_code=demo"));
  auto bundle = fetch(build.secureURL("/iphone/strings/en.bundle.zip"));
  if (!settings || !tabs || !bundle) return false;
  auto settingsValue = platform::parseJson(*settings);
  auto tabsValue = platform::parseJson(*tabs);
  auto unpacked = platform::unzipData(*bundle, platform::AppFolders::tmp());
  return settingsValue && tabsValue && !unpacked.error;
}

std::string imageURL(int n) { return zv::BuildSettings::current().url(kImagePath) + "?n=" + std::to_string(n); }

// A fresh data root holding a fresh list of kImages rows, each with its own picture.
std::string storeImageList() {
  firstLaunch();
  platform::Value rows = platform::Value::array();
  for (int i = 0; i < kImages; ++i) rows.push_back({{"id", std::to_string(i)}, {"title", "Photo"}, {"thumb", imageURL(i)}});
  const std::string url = zv::ContentRequest::feedURL("photos", zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, rows.dump());
  return url;
}

std::string imageListURL;

// Every row on screen at once, so each asks for its picture as it is filled.
bool imagesThroughTheQueue() {
  auto screen = std::make_shared<zvbench::BenchListScreen>(imageListURL, "thumb");
  screen->masterTableFrame = platform::Rect(0, 0, 320, 44.0 * kImages);
  screen->view()->layoutIfNeeded();
  if (screen->imagesAsked() != kImages) return false;
  return RunLoop::main().runUntil([&] { return screen->imagesLoaded() == kImages; }, BenchEnvironment::kPatience);
}

bool imagesOneAfterAnother() {
  for (int i = 0; i < kImages; ++i) {
    auto bytes = fetch(imageURL(i));
    if (!bytes || !platform::Image::fromData(*bytes)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  if (rounds < 1) rounds = 1;
  BenchEnvironment::setUp();

  zvserver::ServerOptions options;
  options.certDir = BenchEnvironment::scratch("ca");
  zvserver::ContentServer server(options);
  if (!server.start()) BenchEnvironment::fail("the stand-in server did not start: " + server.startError());
  zv::BuildSettings build = zv::BuildSettings::compiledDefaults();
  build.contentServerURL = server.baseUrl();
  build.contentServerSecureURL = server.httpsBaseUrl();
  build.caFile = server.caFile().string();
  build.appCode = "demo";
  zv::BuildSettings::setCurrent(build);

  ScenarioTimer timer(rounds);
  timer.measure("cold start to first screen", {"cold start", firstLaunch, coldStart},
                {"bare fetch and parse of the 3 replies", firstLaunch, bareFetchAndParse});
  timer.measure("200 row images", {"through the list's queue", [] { imageListURL = storeImageList(); }, imagesThroughTheQueue},
                {"fetched and decoded one by one", firstLaunch, imagesOneAfterAnother});

  BenchEnvironment::freshRound();
  server.stop();
  return 0;
}
