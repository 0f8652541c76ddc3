// The app as a user waits for it, over loopback against the stand-in server
// (the scenario timer): a cold start, with the feature screens registered,
// to the first tab's rows on screen against plain libcurl fetching and
// parsing the same replies; row pictures from a server that takes 50 ms for
// each through a list's image queue against fetching them one after
// another; and the CPU the app spends in a second of doing nothing.
#include <curl/curl.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/ScenarioTimer.h"
#include "cmd/zembravaru/FeatureScreens.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "framework/content/AMCache.h"
#include "framework/settings/BuildSettings.h"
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

constexpr int kImages = 40;
constexpr auto kImageDelay = std::chrono::milliseconds(50);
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

// Whether the first tab shows its content: a list its rows, a detail screen
// (the demo's home) its loaded reply.
bool firstTabShown(const std::shared_ptr<zv::RootViewController>& root) {
  if (!root || !root->tabBarController) return false;
  auto shown = root->tabBarController->selectedViewController();
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(shown)) shown = nav->topViewController();
  if (auto list = std::dynamic_pointer_cast<zv::AMMasterViewController>(shown))
    return list->masterTableView && !list->masterTableView->visibleCells().empty();
  if (auto detail = std::dynamic_pointer_cast<zv::AMDetailViewController>(shown))
    return detail->hasFinishedLoading && detail->isViewLoaded() && !detail->detailData.is_null();
  return false;
}

// From launch to the first tab's rows on screen: the splash's wait and fade
// are moved past on the clock, every request is real.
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
  return loop.runUntil([&] { return firstTabShown(root); }, BenchEnvironment::kPatience);
}

// What a cold start asked the server for, in order, as addresses.
std::vector<std::string> coldStartRequests;

std::string addressOf(const zvserver::RecordedRequest& r, const zvserver::ContentServer& server) {
  std::string url = (r.secure ? server.httpsBaseUrl() : server.baseUrl()) + r.path;
  char separator = '?';
  for (const auto& [name, value] : r.query) {
    char* n = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
    char* v = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
    url += separator + std::string(n) + "=" + v;
    curl_free(n);
    curl_free(v);
    separator = '&';
  }
  return url;
}

std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same replies with nothing but libcurl, one connection kept open, each
// read as the app reads it: JSON parsed, archives unpacked, images decoded.
bool bareFetchAndParse() {
  CURL* easy = curl_easy_init();
  if (!easy) return false;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendTo);
  curl_easy_setopt(easy, CURLOPT_CAINFO, zv::BuildSettings::current().caFile.c_str());
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  bool ok = true;
  for (const auto& url : coldStartRequests) {
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    long status = 0;
    if (curl_easy_perform(easy) != CURLE_OK ||
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
      ok = false;
      break;
    }
    platform::Data bytes(body);
    std::string path = url.substr(0, url.find('?'));
    if (path.ends_with(".zip"))
      ok = !platform::unzipData(bytes, platform::AppFolders::tmp()).error;
    else if (path.ends_with(".png") || path.ends_with(".jpg") || path.ends_with(".gif"))
      ok = platform::Image::fromData(bytes) != nullptr;
    else
      ok = platform::parseJson(bytes).has_value();
    if (!ok) break;
  }
  curl_easy_cleanup(easy);
  return ok;
}

std::string imageURL(int n) { return zv::BuildSettings::current().url(kImagePath) + "?n=" + std::to_string(n); }

// A fresh data root holding a fresh list of kImages rows, each with its own picture.
std::string storeImageList() {
  firstLaunch();
  platform::Value rows = platform::Value::array();
  for (int i = 0; i < kImages; ++i) rows.push_back({{"id", std::to_string(i)}, {"title", "Photo"}, {"thumb", imageURL(i)}});
  const std::string url = zv::ContentRequest::feedURL("photos", zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, rows.dump());
  zv::AMCache::waitForWrites();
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

double cpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The app launched on the real clock with its first tab shown, then left
// alone: the CPU the process (its network thread and the in-process server
// included) and its main thread spend per second.
void idleCpu() {
  BenchEnvironment::freshRound();
  zv::BuildSettings::current().apply();
  auto& loop = RunLoop::main();
  loop.reset(std::make_shared<platform::SystemClock>());
  auto app = zv::ZembraVaruAppDelegate::create();
  app->didFinishLaunchingWithOptions();
  auto root = app->root();
  if (!loop.runUntil([&] { return firstTabShown(root); }, BenchEnvironment::kPatience))
    BenchEnvironment::fail("the app did not show its first tab on the real clock");
  loop.runFor(platform::Duration(2.0));  // what the first screen starts settles
  constexpr double kSeconds = 3;
  double process = cpuMs(RUSAGE_SELF), main = cpuMs(RUSAGE_THREAD);
  loop.runFor(platform::Duration(kSeconds));
  process = (cpuMs(RUSAGE_SELF) - process) / kSeconds;
  main = (cpuMs(RUSAGE_THREAD) - main) / kSeconds;
  std::printf("%-34s %9.2f ms per second (main thread %.2f)\n", "idle CPU, first tab shown:", process, main);
  std::printf("  aim: idle CPU under 1 ms per second; figure %.2f ms: %s\n", process, process < 1 ? "holds" : "MISSED");
  std::fflush(stdout);
  app.reset();
  root.reset();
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

  registerFeatureScreens();

  // One cold start names the replies the bare fetch takes.
  firstLaunch();
  server.clearLog();
  if (!coldStart()) BenchEnvironment::fail("the cold start did not reach the first tab's content");
  for (const auto& r : server.requests())
    if (r.method == "GET") coldStartRequests.push_back(addressOf(r, server));

  ScenarioTimer timer(rounds);
  timer.measure("cold start to first tab rows", {"cold start", firstLaunch, coldStart},
                {"libcurl fetch and parse of the " + std::to_string(coldStartRequests.size()) + " same replies",
                 firstLaunch, bareFetchAndParse},
                {"cold start to first rows within 3x the bare fetch and parse", 3});
  server.setFault(kImagePath, zvserver::Fault::delayed(kImageDelay));
  timer.measure(std::to_string(kImages) + " row images, 50 ms each",
                {"through the list's queue", [] { imageListURL = storeImageList(); }, imagesThroughTheQueue},
                {"fetched and decoded one by one", firstLaunch, imagesOneAfterAnother},
                {"row images at least 3x faster than one by one", 1.0 / 3});
  server.clearFaults();

  idleCpu();

  BenchEnvironment::freshRound();
  server.stop();
  return 0;
}
