// The app as a user waits for it, over loopback against the stand-in server:
// a cold start in a fresh process, with the feature screens registered, to
// the first tab's rows on screen against plain libcurl fetching and parsing
// the same replies in one; row pictures from a server that takes 50 ms for
// each through a list's image queue against fetching them one after
// another; and the CPU the app spends in a second of doing nothing.
#include <curl/curl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <iterator>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "app/RootViewController.h"
#include "app/ZembraVaruAppDelegate.h"
#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/CpuClock.h"
#include "bench/ScenarioTimer.h"
#include "cmd/zembravaru/FeatureScreens.h"
#include "framework/screens/AMDetailViewController.h"
#include "framework/screens/AMMasterViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "features/music/MusicViewController.h"
#include "framework/content/AMCache.h"
#include "framework/media/LittleMediaPlayer.h"
#include "framework/media/MediaPlayerStreamer.h"
#include "framework/settings/BuildSettings.h"
#include "framework/content/ContentRequest.h"
#include "framework/store/ObjectStore.h"
#include "framework/content/StringsBundle.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlConnection.h"
#include "platform/foundation/Zip.h"
#include "platform/ui/Image.h"
#include "platform/ui/WordMeasurer.h"
#include "server/ContentServer.h"

namespace {

using platform::RunLoop;
using zvbench::BenchEnvironment;
using zvbench::cpuClockMs;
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

// Exactly the four replies a first screen cannot do without, in the order
// the cold start asked for them: the settings, the strings bundle (over
// HTTPS, unpacked: the tab bar waits for its texts), the tab list and the
// first tab's content (the first request naming the first tab's id).
// Pictures, the device token and whatever else a start-up fetches on the
// side stay out of the baseline, so it measures the same work on every run.
std::vector<std::string> theFourReplies(const zvserver::ContentServer& server) {
  std::optional<std::string> settings, bundle, tabs, content;
  std::string firstTab;
  const auto requests = server.requests();
  for (const auto& r : requests) {
    if (r.method != "GET") continue;
    if (!settings && r.path.ends_with("/iphone/settings.php")) settings = addressOf(r, server);
    if (!bundle && r.secure && r.path.starts_with("/iphone/strings/") && r.path.ends_with(".bundle.zip"))
      bundle = addressOf(r, server);
    if (!tabs && r.path.ends_with("/iphone/tabs.php")) {
      tabs = addressOf(r, server);
      if (auto bytes = fetch(*tabs))
        if (auto list = platform::parseJson(*bytes); list && list->is_array() && !list->empty())
          firstTab = platform::stringValue(list->front(), "tab_id");
    }
  }
  for (const auto& r : requests)
    if (!content && r.method == "GET" && !firstTab.empty() && r.queryValue("tab_id") == firstTab)
      content = addressOf(r, server);
  if (!settings || !bundle || !tabs || !content)
    BenchEnvironment::fail(
        "the cold start did not ask for the settings, the strings bundle, the tab list and the first tab's content");
  return {*settings, *bundle, *tabs, *content};
}

std::size_t appendTo(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// The same replies with nothing but libcurl, on one handle (so one
// connection per server), each read as the app reads it: JSON parsed,
// archives unpacked, images decoded. In a fresh process, as the pair runs
// it, the library's set-up and the HTTPS reply's full handshake are in.
bool bareFetchAndParse() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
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

// The settings a process of the benchmark runs under: the app pointed at the
// benchmark's server, the demo business.
void pointAt(const std::string& server, const std::string& secureServer, const std::string& caFile) {
  zv::BuildSettings build = zv::BuildSettings::compiledDefaults();
  build.contentServerURL = server;
  build.contentServerSecureURL = secureServer;
  build.caFile = caFile;
  build.appCode = "demo";
  zv::BuildSettings::setCurrent(build);
}

// One side of the cold-start pair, in a process of its own (a user's start
// is its process's first): `app` launches the app to its first tab's
// content, `fetch` fetches and reads the four replies (given after the
// server's addresses). The fonts and ICU's date tables are prepared first,
// outside the timing: a launch prepares them on threads of their own while
// the splash shows its fixed second, which a start waits out anyway. Prints the milliseconds it
// took and the main thread's CPU in them.
int coldStartSide(int argc, char** argv) {
  if (argc < 6) return 2;
  const std::string side = argv[2];
  BenchEnvironment::setUp();
  pointAt(argv[3], argv[4], argv[5]);
  for (int i = 6; i < argc; ++i) coldStartRequests.push_back(argv[i]);
  registerFeatureScreens();
  firstLaunch();
  if (side == "app") {
    platform::prepareTextOffTheMainThread(zv::ZembraVaruAppDelegate::startScreens()).wait();
    platform::DateFormatter::prepareOffTheMainThread().wait();
  }
  const double mainBefore = cpuClockMs(CLOCK_THREAD_CPUTIME_ID), processBefore = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID);
  const auto start = std::chrono::steady_clock::now();
  const bool done = side == "app" ? coldStart() : bareFetchAndParse();
  const auto took = std::chrono::steady_clock::now() - start;
  const double main = cpuClockMs(CLOCK_THREAD_CPUTIME_ID) - mainBefore;
  const double process = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
  if (!done) BenchEnvironment::fail("the cold start's " + side + " side did not complete");
  std::printf("%.3f %.3f %.3f\n", std::chrono::duration<double, std::milli>(took).count(), main, process);
  std::fflush(stdout);
  BenchEnvironment::freshRound();
  return 0;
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

// How many times the process's threads were put on a core so far (the third
// field of each thread's schedstat); -1 where the kernel does not say.
long threadWakes() {
  long total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long ran = 0, waited = 0, slices = 0;
    if (!(in >> ran >> waited >> slices)) return -1;
    total += static_cast<long>(slices);
  }
  return ec ? -1 : total;
}

// The main thread's CPU, page faults and times put on a core over a window of
// the real clock, read by a thread of the benchmark's own at both ends: read
// on the main thread, the window's end was a wake the benchmark made (a
// wake costs this machine's virtual CPU about a tenth of a millisecond),
// and counting tracks once a second added a wake a second. The main thread
// runs its loop meanwhile (run() below).
class MainThreadWindow {
 public:
  struct Counts {
    double cpuMs = 0;
    long faults = 0, ran = 0;
    // Write calls (files, pipes, the terminal; a socket's send is not one)
    // and the bytes they wrote: the main thread's, and the whole process's.
    long writes = 0, bytesWritten = 0, processWrites = 0;
  };
  MainThreadWindow() : tid_(static_cast<long>(gettid())) { pthread_getcpuclockid(pthread_self(), &clock_); }

  // Runs the main loop for lead + span + a little, and reads the window [lead, lead + span).
  Counts run(double leadSeconds, double spanSeconds) {
    using steady = std::chrono::steady_clock;
    const auto start = steady::now();
    auto at = [&](double s) { return start + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(s)); };
    Counts before, after;
    std::thread reader([&] {
      std::this_thread::sleep_until(at(leadSeconds));
      before = read();
      std::this_thread::sleep_until(at(leadSeconds + spanSeconds));
      after = read();
    });
    RunLoop::main().runFor(platform::Duration(leadSeconds + spanSeconds + 0.2));
    reader.join();
    return {after.cpuMs - before.cpuMs,          after.faults - before.faults,
            after.ran - before.ran,              after.writes - before.writes,
            after.bytesWritten - before.bytesWritten, after.processWrites - before.processWrites};
  }

 private:
  Counts read() const {
    Counts c;
    c.cpuMs = cpuClockMs(clock_);
    const std::string task = "/proc/self/task/" + std::to_string(tid_);
    std::ifstream stat(task + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis: state is the 3rd, minflt the 10th, majflt the 12th.
    const auto close = line.rfind(')');
    std::istringstream fields(line);
    if (close != std::string::npos) fields.seekg(static_cast<std::streamoff>(close + 1));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (close != std::string::npos && f.size() > 9) c.faults = std::stol(f[7]) + std::stol(f[9]);
    std::ifstream sched(task + "/schedstat");
    unsigned long long ranNs = 0, waited = 0, slices = 0;
    if (sched >> ranNs >> waited >> slices) c.ran = static_cast<long>(slices);
    readWrites(task + "/io", c.writes, c.bytesWritten);
    long processBytes = 0;
    readWrites("/proc/self/io", c.processWrites, processBytes);
    return c;
  }
  // syscw and wchar of a /proc io file.
  static void readWrites(const std::string& file, long& calls, long& bytes) {
    std::ifstream io(file);
    std::string name;
    long value = 0;
    while (io >> name >> value) {
      if (name == "syscw:") calls = value;
      else if (name == "wchar:") bytes = value;
    }
  }
  long tid_;
  clockid_t clock_{};
};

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
  const long wakesBefore = threadWakes();
  double process = cpuClockMs(CLOCK_PROCESS_CPUTIME_ID), main = cpuClockMs(CLOCK_THREAD_CPUTIME_ID);
  loop.runFor(platform::Duration(kSeconds));
  process = (cpuClockMs(CLOCK_PROCESS_CPUTIME_ID) - process) / kSeconds;
  main = (cpuClockMs(CLOCK_THREAD_CPUTIME_ID) - main) / kSeconds;
  const long wakes = threadWakes() - wakesBefore;
  std::printf("%-34s %9.2f ms per second (main thread %.2f)\n", "idle CPU, first tab shown:", process, main);
  // What load does not change: how often a thread had to run at all.
  std::printf("%-34s %9.1f per second\n", "  times a thread ran:", wakes >= 0 ? wakes / kSeconds : 0.0);
  std::printf("  aim: idle CPU under 1 ms per second; figure %.2f ms: %s\n", process, process < 1 ? "holds" : "misses");
  std::fflush(stdout);
  app.reset();
  root.reset();
}

// The music business's Music tab open on the real clock: its player plays
// the first track, then is paused. Playing, the main thread follows the
// time a few times a second; paused, nothing moves and nothing should run.
void idleMusic() {
  BenchEnvironment::freshRound();
  zv::BuildSettings build = zv::BuildSettings::current();
  const zv::BuildSettings demo = build;
  build.appCode = "venue";
  zv::BuildSettings::setCurrent(build);
  build.apply();
  auto& loop = RunLoop::main();
  loop.reset(std::make_shared<platform::SystemClock>());
  auto app = zv::ZembraVaruAppDelegate::create();
  app->didFinishLaunchingWithOptions();
  auto root = app->root();
  // Its first tab is a web page: the tab bar built is what the Music tab needs.
  if (!loop.runUntil([&] { return root && root->tabBarController && !root->tabBarController->viewControllers().empty(); },
                     BenchEnvironment::kPatience))
    BenchEnvironment::fail("the music business did not show its tabs on the real clock");
  std::shared_ptr<platform::ViewController> musicTab;
  for (const auto& tab : root->tabBarController->viewControllers()) {
    auto shown = tab;
    if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(tab)) shown = nav->topViewController();
    if (std::dynamic_pointer_cast<zv::MusicViewController>(shown)) musicTab = tab;
  }
  if (!musicTab) BenchEnvironment::fail("the music business has no Music tab");
  root->tabBarController->setSelectedViewController(musicTab);
  auto playing = [] {
    auto streamer = zv::MediaPlayerStreamer::sharedInstance();
    return streamer && streamer->player() && streamer->player()->rate() > 0 &&
           streamer->player()->currentTime() > 0;
  };
  if (!loop.runUntil(playing, BenchEnvironment::kPatience)) BenchEnvironment::fail("the Music tab did not play");
  // The splash's fade ends about when the track starts: its removal, the
  // list shown again under it, is the launch's work, not the playing's.
  if (!loop.runUntil([&] { return !root->isSplashShowing(); }, BenchEnvironment::kPatience))
    BenchEnvironment::fail("the music business's splash did not go");
  loop.runFor(platform::Duration(1.0));
  // Long enough for several of the demo's 5-second tracks to end and the
  // next to start, which is most of what playing costs the main thread;
  // the player's own notice counts them.
  constexpr int kPlayingSeconds = 16;
  int trackChanges = 0;
  auto counting = std::make_shared<int>(0);
  platform::NotificationCenter::defaultCenter().addObserver(counting, zv::kMusicTrackChangeNotification,
                                                            [&](const platform::Notification&) { ++trackChanges; });
  MainThreadWindow window;
  // A quarter of a second in: the reading thread's start is the main thread's work, not the playing's.
  const MainThreadWindow::Counts played = window.run(0.25, kPlayingSeconds);
  counting.reset();
  const double whilePlaying = played.cpuMs / kPlayingSeconds;
  zv::LittleMediaPlayer::sharedInstance()->pause();
  constexpr int kPausedSeconds = 3;
  const MainThreadWindow::Counts pausedCounts = window.run(1, kPausedSeconds);
  const double paused = pausedCounts.cpuMs / kPausedSeconds;
  std::printf("%-34s %9.2f ms per second (%d s, %d track changes)\n", "Music tab, main thread, playing:", whilePlaying,
              kPlayingSeconds, trackChanges);
  std::printf("%-34s %9.1f times on a core, %.1f page faults a second\n", "  main thread playing:",
              played.ran / double(kPlayingSeconds), played.faults / double(kPlayingSeconds));
  // Nothing the playing does writes: a write on the main thread (the
  // preferences' durable save, a cache file) would hold it on the disk.
  std::printf("%-34s %9ld write calls (%ld bytes); the process %ld\n", "  main thread playing:", played.writes,
              played.bytesWritten, played.processWrites);
  std::printf("%-34s %9.3f ms per second (%ld times on a core, %ld page faults in %d s)\n", "  paused:", paused,
              pausedCounts.ran, pausedCounts.faults, kPausedSeconds);
  std::printf("  aim: the Music tab playing under 1 ms of main-thread CPU a second; figure %.2f ms: %s\n", whilePlaying,
              whilePlaying < 1 ? "holds" : "misses");
  std::printf("  aim: the Music tab playing writes nothing from the main thread; figure %ld write calls: %s\n",
              played.writes, played.writes == 0 ? "holds" : "misses");
  // Paused, nothing the app keeps should wake the main thread at all.
  std::printf("  aim: the Music tab with nothing playing 0 ms a second (under 0.05); figure %.3f ms: %s\n", paused,
              paused < 0.05 ? "holds" : "misses");
  std::fflush(stdout);
  app.reset();
  root.reset();
  zv::BuildSettings::setCurrent(demo);
}

double childrenCpuMs() { return cpuMs(RUSAGE_CHILDREN); }

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A whole runner process, from exec to its first screen (the script's
// `wait 3` lets the splash's second and both configuration replies through
// and ends once the app has settled, then it quits), against command-line
// tools fetching the same four replies and parsing or unpacking them;
// the CPU of each process tree, not its clock, which the machine's load
// stretches. The server is this process's, so its work counts on neither
// side.
void wholeProcessToFirstScreen(const std::string& runner, const zvserver::ContentServer& server, int rounds) {
  const auto folder = BenchEnvironment::scratch("whole-process");
  const auto script = folder / "first-screen.zv";
  {
    std::ofstream out(script);
    out << "wait 3\nquit\n";
  }
  std::vector<double> app, tools;
  for (int round = 0; round < rounds + 1; ++round) {
    const auto data = folder / ("data-" + std::to_string(round));
    std::string command = shellQuoted(runner) + " --server " + shellQuoted(server.baseUrl()) + " --https-server " +
                          shellQuoted(server.httpsBaseUrl()) + " --ca-file " + shellQuoted(server.caFile().string()) +
                          " --app-code demo --data-dir " + shellQuoted(data.string()) + " --script " +
                          shellQuoted(script.string()) + " >" + shellQuoted((folder / "runner.out").string()) + " 2>&1";
    // One curl process for the four replies: the JSON ones to its output,
    // piped into jq, the bundle to a file, then unpacked.
    const std::string bundleFile = (folder / "bundle.zip").string();
    std::string fetch = "curl -sf --compressed --cacert " + shellQuoted(server.caFile().string());
    bool hasBundle = false;
    for (const auto& url : coldStartRequests) {
      const bool isBundle = url.substr(0, url.find('?')).ends_with(".zip");
      hasBundle = hasBundle || isBundle;
      fetch += " -o " + (isBundle ? shellQuoted(bundleFile) : std::string("-")) + " " + shellQuoted(url);
    }
    fetch += " | jq -c . >/dev/null";
    if (hasBundle)
      fetch += " && unzip -oq " + shellQuoted(bundleFile) + " -d " + shellQuoted((folder / "bundle").string());
    auto runRunner = [&] {
      const double before = childrenCpuMs();
      if (std::system(command.c_str()) != 0)
        BenchEnvironment::fail("the runner did not reach its first screen (see " + (folder / "runner.out").string() + ")");
      return childrenCpuMs() - before;
    };
    auto runTools = [&] {
      const double before = childrenCpuMs();
      if (std::system(fetch.c_str()) != 0) BenchEnvironment::fail("curl and jq did not fetch and parse the replies");
      return childrenCpuMs() - before;
    };
    // Pairs in turn: the side that runs second meets the disk and the
    // server as the first left them.
    double runnerMs = 0, toolsMs = 0;
    if (round % 2 == 0) {
      runnerMs = runRunner();
      toolsMs = runTools();
    } else {
      toolsMs = runTools();
      runnerMs = runRunner();
    }
    if (round == 0) continue;  // warm-up: the disk's caches
    app.push_back(runnerMs);
    tools.push_back(toolsMs);
  }
  const double appMs = medianOf(app), toolsMs = medianOf(tools);
  const double ratio = toolsMs > 0 ? appMs / toolsMs : 0;
  std::printf("%-34s %9.1f ms CPU (median of %d)\n", "runner process to first screen:", appMs, rounds);
  std::printf("%-34s %9.1f ms CPU\n", "  curl, jq and unzip, four replies:", toolsMs);
  std::printf("  aim: a whole runner process to its first screen within 1.5x the CPU of a command-line fetch and parse "
              "of its four replies; figure %.2fx: %s\n",
              ratio, ratio <= 1.5 ? "holds" : "misses");
  std::fflush(stdout);
}

// The cold start as a user meets it: each round two fresh processes, the
// app's and the bare fetch's, each with a full TLS handshake (nothing to
// resume in a new process), the two in turn with each round starting with
// the other, after one warm-up pair (the disk's caches). Medians of the
// times each process measured of itself.
void freshProcessColdStart(const zvserver::ContentServer& server, int rounds) {
  const std::string command =
      shellQuoted(std::filesystem::read_symlink("/proc/self/exe").string()) + " --cold-start-side ";
  const std::string addresses = " " + shellQuoted(server.baseUrl()) + " " + shellQuoted(server.httpsBaseUrl()) + " " +
                                shellQuoted(server.caFile().string());
  std::string urls;
  for (const auto& url : coldStartRequests) urls += " " + shellQuoted(url);
  struct Figures {
    double ms = 0, mainCpuMs = 0, processCpuMs = 0;
  };
  auto side = [&](const std::string& which) {
    const std::string line = command + which + addresses + (which == "fetch" ? urls : "");
    FILE* child = popen(line.c_str(), "r");
    Figures f;
    if (!child || std::fscanf(child, "%lf %lf %lf", &f.ms, &f.mainCpuMs, &f.processCpuMs) != 3) f.ms = 0;
    if (child && pclose(child) != 0) f.ms = 0;
    if (f.ms <= 0) BenchEnvironment::fail("the cold start's fresh " + which + " process failed");
    return f;
  };
  std::vector<double> app, fetch, appCpu, appProcessCpu, fetchProcessCpu;
  for (int round = 0; round < rounds + 1; ++round) {
    Figures a, f;
    if (round % 2 == 0) {
      a = side("app");
      f = side("fetch");
    } else {
      f = side("fetch");
      a = side("app");
    }
    if (round == 0) continue;
    app.push_back(a.ms);
    fetch.push_back(f.ms);
    appCpu.push_back(a.mainCpuMs);
    appProcessCpu.push_back(a.processCpuMs);
    fetchProcessCpu.push_back(f.processCpuMs);
  }
  // The wall clock's: what a user waits for is requests and the disk
  // overlapping, as with the row images. The CPU of each side's process is
  // printed beside (the bare fetch does all its work on its main thread,
  // the app hands the network and the disk to threads of its own; the
  // server is this process's, counted on neither side).
  ScenarioTimer::print({"cold start to first tab rows", "cold start, a fresh process",
                        "libcurl fetch and parse of its four replies, a fresh process", medianOf(app),
                        medianOf(fetch), rounds,
                        {"cold start to first rows within 1.5x the bare fetch and parse of its four replies, each in a "
                         "fresh process with a full TLS handshake",
                         1.5},
                        "wall"});
  std::printf("  process CPU: %.2f ms against %.2f ms; the cold start's main thread CPU: %.2f ms\n",
              medianOf(appProcessCpu), medianOf(fetchProcessCpu), medianOf(appCpu));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // zv-bench-scenarios [ROUNDS] [--runner PATH] [--only cold|images|idle|music|process]
  if (argc > 1 && std::string(argv[1]) == "--cold-start-side") return coldStartSide(argc, argv);
  int rounds = 15;
  std::string runner, only;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--runner" && i + 1 < argc) runner = argv[++i];
    else if (arg == "--only" && i + 1 < argc) only = argv[++i];
    else rounds = std::atoi(argv[i]);
  }
  auto wanted = [&](const char* name) { return only.empty() || only == name; };
  if (rounds < 1) rounds = 1;
  BenchEnvironment::setUp();

  zvserver::ServerOptions options;
  options.certDir = BenchEnvironment::scratch("ca");
  zvserver::ContentServer server(options);
  if (!server.start()) BenchEnvironment::fail("the stand-in server did not start: " + server.startError());
  pointAt(server.baseUrl(), server.httpsBaseUrl(), server.caFile().string());

  registerFeatureScreens();

  // One cold start names the replies the bare fetch takes.
  firstLaunch();
  server.clearLog();
  if (!coldStart()) BenchEnvironment::fail("the cold start did not reach the first tab's content");
  coldStartRequests = theFourReplies(server);

  if (wanted("cold")) freshProcessColdStart(server, rounds);
  if (wanted("images")) {
    server.setFault(kImagePath, zvserver::Fault::delayed(kImageDelay));
    // Their point is the server's waits overlapping: the wall clock's.
    ScenarioTimer(rounds, ScenarioTimer::Clock::Wall).measure(std::to_string(kImages) + " row images, 50 ms each",
                                  {"through the list's queue", [] { imageListURL = storeImageList(); },
                                   imagesThroughTheQueue},
                                  {"fetched and decoded one by one", firstLaunch, imagesOneAfterAnother},
                                  {"row images at least 3x faster than one by one", 1.0 / 3});
    server.clearFaults();
  }
  if (wanted("idle")) idleCpu();
  if (wanted("music")) idleMusic();
  if (!runner.empty() && wanted("process")) wholeProcessToFirstScreen(runner, server, std::min(rounds, 7));

  BenchEnvironment::freshRound();
  server.stop();
  return 0;
}
