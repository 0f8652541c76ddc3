// The feature screens at the sizes users reach (Google Benchmark): the
// wall's list taking its 100th page against its 25th (a page should cost
// its own rows), and the gallery grid of 10,000 photos scrolled a screen at
// a time against one of 100 (a scroll should cost what is on screen), with
// the views the grid holds; the music list of 10,000 tracks the same way.
// Then what the wall of 10,000 posts, the gallery of 10,000 photos and the
// music list of 10,000 tracks hold once open against one parsed copy of
// their records. Each pair prints its ratio against its aim.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchScrolling.h"
#include "bench/HeldMemory.h"
#include "bench/RatioReporter.h"
#include "features/community/CommunityScreens.h"
#include "features/community/WallPostVC.h"
#include "features/media/GalleryViewController.h"
#include "features/media/MediaScreens.h"
#include "features/music/MusicScreens.h"
#include "features/music/MusicViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/media/LittleMediaPlayer.h"
#include "platform/ui/TableView.h"

namespace {

using zvbench::BenchEnvironment;
using zvbench::heapInUse;
using zvbench::scrollTenScreens;
using zvbench::viewsUnder;

constexpr int kWallPage = 20;

// A page of posts as comment_list.php sends them; comments of one to
// several lines, each with words of its own, so no row is measured twice.
std::vector<platform::Value> wallPage(int page) {
  std::vector<platform::Value> posts;
  for (int i = 0; i < kWallPage; ++i) {
    const int n = page * kWallPage + i;
    std::string comment = "Post " + std::to_string(n) + " from the front row, word" + std::to_string(n);
    for (int w = 0; w < n % 5; ++w) comment += " and a longer line about the band number " + std::to_string(n * 7 + w);
    posts.push_back(platform::Value{{"id", std::to_string(n)},
                                    {"name", "Fan " + std::to_string(n)},
                                    {"comment", comment},
                                    {"time_ago", std::to_string(n) + " min ago"},
                                    {"image", ""},
                                    {"uploadedImage", ""}});
  }
  return posts;
}

// The wall's list handed pages [from, to) one after the other, as the
// manager hands each page it appends to its one list of posts.
void handWallPages(zv::WallPostVC& list, zv::SharedWallPosts& posts, int from, int to) {
  for (int page = from; page < to; ++page) {
    const std::size_t kept = posts.size();
    for (auto& post : wallPage(page)) posts.push_back(std::move(post));
    list.setWallPostData(posts, kept);
    list.masterTableView->layoutIfNeeded();
  }
}

// The wall's list handed its pages one after the other, as the manager
// hands each page it appends; the last page is the one timed.
void WallPage(benchmark::State& state, int pages) {
  // Each round's list is let go in the next round's set-up, outside the timing.
  std::shared_ptr<zv::WallPostVC> list;
  zv::SharedWallPosts posts;
  for (auto _ : state) {
    state.PauseTiming();
    list.reset();
    posts = zv::SharedWallPosts();
    BenchEnvironment::freshRound();
    zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
    list = std::make_shared<zv::WallPostVC>();
    list->view()->layoutIfNeeded();
    handWallPages(*list, posts, 0, pages - 1);
    state.ResumeTiming();
    handWallPages(*list, posts, pages - 1, pages);
    if (list->masterTableView->numberOfRowsInSection(0) != pages * kWallPage + 1) {
      state.SkipWithError("the wall's list did not take every page");
      break;
    }
  }
}

// Photos as an album hands them to the grid, with ready thumbnail addresses.
platform::Value galleryList(int photos) {
  platform::Value images = platform::Value::array();
  for (int i = 0; i < photos; ++i)
    images.push_back(platform::Value{{"id", std::to_string(i)},
                                     {"url_small", "http://127.0.0.1:1/thumbs/" + std::to_string(i) + ".jpg"},
                                     {"url_big", "http://127.0.0.1:1/photos/" + std::to_string(i) + ".jpg"}});
  return platform::Value{{"images", images}, {"width", "100"}, {"height", 100}};
}

// The grid of `photos` opened, then scrolled a screen at a time over ten
// screens from its middle, each scroll laid out as the screen draws it.
void GalleryScroll(benchmark::State& state, int photos) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  zv::MediaScreens::registerScreens();
  const auto before = heapInUse();
  auto gallery = std::make_shared<zv::GalleryViewController>();
  gallery->makeDetailDataList(galleryList(photos));
  auto& scroll = *gallery->scrollView;
  std::size_t mostViews = 0;
  for (auto _ : state)
    mostViews = std::max(mostViews, scrollTenScreens(scroll, *gallery->view(), [&] { return viewsUnder(scroll); }));
  state.counters["photos"] = photos;
  state.counters["views"] = static_cast<double>(mostViews);
  state.counters["heldKiB"] = static_cast<double>(heapInUse() - before) / 1024;
}

// music_list.php's reply of `tracks` tracks, each with words of its own.
std::string musicReply(int tracks) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < tracks; ++i)
    list.push_back(platform::Value{{"id", std::to_string(i)},
                                   {"title", "Track " + std::to_string(i) + " of the harbour sessions"},
                                   {"artist", "The Quay Band " + std::to_string(i % 97)},
                                   {"album", "Album " + std::to_string(i / 12)},
                                   {"previewUrl", "http://127.0.0.1:1/music/" + std::to_string(i) + ".mp3"},
                                   {"itune", "https://store.example.com/t/" + std::to_string(i)},
                                   {"onsale", i % 3 == 0 ? "1" : "0"}});
  return list.dump();
}

// The music tab handed its reply as the feed brings it, laid out.
std::shared_ptr<zv::MusicViewController> openMusic(const std::string& reply) {
  auto music = std::make_shared<zv::MusicViewController>();
  music->tab_id = 30;
  music->view()->layoutIfNeeded();
  music->feedArrived(zv::FeedLoad::resultOfReply(200, platform::Data(reply)));
  music->view()->layoutIfNeeded();
  return music;
}

// The music list of `tracks` opened, then scrolled a screen at a time over
// ten screens from its middle.
void MusicScroll(benchmark::State& state, int tracks) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto music = openMusic(musicReply(tracks));
  auto& table = *music->masterTableView;
  std::size_t mostCells = 0;
  for (auto _ : state)
    mostCells = std::max(mostCells, scrollTenScreens(table, *music->view(), [&] { return table.visibleCells().size(); }));
  if (table.numberOfRowsInSection(0) != tracks) state.SkipWithError("the music list did not show every track");
  state.counters["tracks"] = tracks;
  state.counters["cells"] = static_cast<double>(mostCells);
  music.reset();
  zv::LittleMediaPlayer::destroySharedInstance();
}

constexpr int kHeldItems = 10000;

// The heap one parsed copy of `text` holds.
double parsedCopyOf(const std::string& text) {
  const std::size_t before = heapInUse();
  auto records = std::make_unique<std::optional<platform::Value>>(platform::parseJson(text));
  return static_cast<double>(heapInUse() - before);
}

// What the wall holds with 10,000 posts, handed as the manager hands its
// pages (the manager's list of posts counted with the screen), against one
// parsed copy of the same posts.
void wallMemory() {
  constexpr int kPages = kHeldItems / kWallPage;
  platform::Value all = platform::Value::array();
  for (int page = 0; page < kPages; ++page)
    for (auto& post : wallPage(page)) all.push_back(std::move(post));
  const double oneCopy = parsedCopyOf(all.dump());
  all = platform::Value();
  auto open = [](int pages) {
    auto list = std::make_shared<zv::WallPostVC>();
    zv::SharedWallPosts posts;
    list->view()->layoutIfNeeded();
    handWallPages(*list, posts, 0, pages);
    return std::make_pair(list, posts);
  };
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  open(5);  // what any wall sets up once in a process
  const std::size_t before = heapInUse();
  auto wall = open(kPages);
  const double held = static_cast<double>(heapInUse() - before);
  if (wall.first->masterTableView->numberOfRowsInSection(0) != kHeldItems + 1)
    BenchEnvironment::fail("the wall's list did not take every page");
  zvbench::printHeldAgainstOneCopy("wall", "of 10,000 posts opened", held, oneCopy);
}

// What the gallery grid holds with 10,000 photos, handed its list as an
// album's reply brings it (the reply let go once handed), against one parsed
// copy of the list.
void galleryMemory() {
  const double oneCopy = parsedCopyOf(galleryList(kHeldItems).dump());
  auto open = [](int photos) {
    auto gallery = std::make_shared<zv::GalleryViewController>();
    gallery->makeDetailDataList(galleryList(photos));
    gallery->view()->layoutIfNeeded();
    return gallery;
  };
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  open(100);
  const std::size_t before = heapInUse();
  auto gallery = open(kHeldItems);
  const double held = static_cast<double>(heapInUse() - before);
  zvbench::printHeldAgainstOneCopy("gallery", "of 10,000 photos opened", held, oneCopy);
}

// What the music list of 10,000 tracks holds once open (the screen, the app
// and the player with it) against what one parsed copy of its records holds.
void musicMemory() {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const std::string reply = musicReply(kHeldItems);
  const double oneCopy = parsedCopyOf(reply);
  const std::size_t before = heapInUse();
  auto music = openMusic(reply);
  const double held = static_cast<double>(heapInUse() - before);
  zvbench::printHeldAgainstOneCopy("music list", "of 10,000 tracks opened", held, oneCopy);
  music.reset();
  zv::LittleMediaPlayer::destroySharedInstance();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();
  zv::CommunityScreens::registerScreens();
  zv::MusicScreens::registerScreens();
  zv::MediaScreens::registerScreens();

  auto configure = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  // Each round rebuilds the pages before the one timed, outside the timing;
  // left to choose its own count, the library would add rounds for minutes.
  // A page is tens of microseconds: both sides in turn, many times.
  zvbench::inTurn(
      "WallHundredthPage", 15, 10, [](benchmark::State& state) { WallPage(state, 100); },
      [](benchmark::State& state) { WallPage(state, 25); });
  configure(benchmark::RegisterBenchmark("GalleryTenThousandScrolled/scenario", GalleryScroll, 10000));
  configure(benchmark::RegisterBenchmark("GalleryTenThousandScrolled/baseline", GalleryScroll, 100));
  configure(benchmark::RegisterBenchmark("MusicTenThousandScrolled/scenario", MusicScroll, 10000));
  configure(benchmark::RegisterBenchmark("MusicTenThousandScrolled/baseline", MusicScroll, 100));

  zvbench::RatioReporter reporter;
  reporter.aim("WallHundredthPage", "the wall's 100th page of posts within 1.5x of its 25th", 1.5);
  reporter.aim("GalleryTenThousandScrolled", "a gallery of 10,000 photos scrolled within 1.5x of one of 100", 1.5);
  reporter.aim("MusicTenThousandScrolled", "a music list of 10,000 tracks scrolled within 1.5x of one of 100", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  wallMemory();
  galleryMemory();
  musicMemory();
  return 0;
}
