// The feature screens at the sizes users reach (Google Benchmark): the
// wall's list taking its 100th page against its 25th (a page should cost
// its own rows), and the gallery grid of 10,000 photos scrolled a screen at
// a time against one of 100 (a scroll should cost what is on screen), with
// the views the grid holds; the music list of 10,000 tracks the same way,
// and what it holds against one parsed copy of its records. Each pair prints
// its ratio against its aim.
#include <malloc.h>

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
    std::size_t kept = 0;
    auto handPage = [&](int page) {
      for (auto& post : wallPage(page)) posts.push_back(std::move(post));
      list->setWallPostData(posts, kept);
      list->masterTableView->layoutIfNeeded();
      kept = posts.size();
    };
    for (int page = 0; page + 1 < pages; ++page) handPage(page);
    state.ResumeTiming();
    handPage(pages - 1);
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

std::size_t heapInUse() { return mallinfo2().uordblks; }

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

// What the music list of 10,000 tracks holds once open (the screen, the app
// and the player with it) against what one parsed copy of its records holds.
void musicMemory() {
  constexpr int kTracks = 10000;
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const std::string reply = musicReply(kTracks);
  std::size_t before = heapInUse();
  auto records = std::make_unique<std::optional<platform::Value>>(platform::parseJson(reply));
  const double oneCopy = static_cast<double>(heapInUse() - before);
  records.reset();
  before = heapInUse();
  auto music = openMusic(reply);
  const double held = static_cast<double>(heapInUse() - before);
  const double ratio = oneCopy > 0 ? held / oneCopy : 0;
  std::printf("music list of %d tracks opened: holds %.0f KiB; one parsed copy of its records %.0f KiB; %.2fx\n",
              kTracks, held / 1024, oneCopy / 1024, ratio);
  std::printf("  aim: the music list holds one copy of its records plus what is on screen (within 1.5x of one copy); "
              "figure %.2fx: %s\n",
              ratio, ratio <= 1.5 ? "holds" : "misses");
  std::fflush(stdout);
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

  auto configure = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  // Each round rebuilds the pages before the one timed, outside the timing;
  // left to choose its own count, the library would add rounds for minutes.
  configure(benchmark::RegisterBenchmark("WallHundredthPage/scenario", WallPage, 100))->Iterations(3);
  configure(benchmark::RegisterBenchmark("WallHundredthPage/baseline", WallPage, 25))->Iterations(3);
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
  musicMemory();
  return 0;
}
