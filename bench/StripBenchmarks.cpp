// The two screens whose strips grow with their items (Google Benchmark):
// the Music tab's album bar with one album a track, and the Cover Flow
// gallery. Each is measured at 10,000 items against 100 (or, for opening,
// ten screens of 1,000): the bar scrolled a screen at a time, a track
// change, the tab opened; Cover Flow stepped to the next photo and opened.
// Every step lays out and draws the whole screen at 2x, as a device draws
// what it shows; the views each screen held are printed beside the times.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchScrolling.h"
#include "bench/RatioReporter.h"
#include "features/media/GalleryCoverFlowViewController.h"
#include "features/media/MediaScreens.h"
#include "features/music/MusicScreens.h"
#include "features/music/MusicViewController.h"
#include "framework/content/ContentRequest.h"
#include "framework/content/FeedLoad.h"
#include "framework/media/LittleMediaPlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TableView.h"

namespace {

using zvbench::BenchEnvironment;
using zvbench::viewsUnder;

// music_list.php's reply of `tracks` tracks, each on an album of its own.
std::string oneAlbumATrack(int tracks) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < tracks; ++i)
    list.push_back(platform::Value{{"id", std::to_string(i)},
                                   {"title", "Track " + std::to_string(i) + " of the harbour sessions"},
                                   {"artist", "The Quay Band " + std::to_string(i % 97)},
                                   {"album", "Harbour Album " + std::to_string(i)},
                                   {"previewUrl", "http://127.0.0.1:1/music/" + std::to_string(i) + ".mp3"},
                                   {"itune", "https://store.example.com/t/" + std::to_string(i)},
                                   {"onsale", i % 3 == 0 ? "1" : "0"}});
  return list.dump();
}

void drawScreen(platform::View& root) {
  static const platform::Renderer renderer(2);
  root.layoutIfNeeded();
  renderer.render(root);
}

// The music tab handed its reply as the feed brings it, laid out and drawn.
std::shared_ptr<zv::MusicViewController> openMusic(const std::string& reply) {
  auto music = std::make_shared<zv::MusicViewController>();
  music->tab_id = 30;
  music->view()->layoutIfNeeded();
  music->feedArrived(zv::FeedLoad::resultOfReply(200, platform::Data(reply)));
  drawScreen(*music->view());
  return music;
}

void closeMusic(std::shared_ptr<zv::MusicViewController>& music) {
  music.reset();
  zv::LittleMediaPlayer::destroySharedInstance();
}

bool showsEveryAlbum(const zv::MusicViewController& music, int tracks) {
  const auto& names = music.albumBar->albums();
  return names && static_cast<int>(names->size()) == tracks + 1;
}

// The album bar scrolled a screen at a time across ten screens from its
// middle, the whole screen laid out and drawn at each.
void AlbumBarScroll(benchmark::State& state, int tracks) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto music = openMusic(oneAlbumATrack(tracks));
  if (!showsEveryAlbum(*music, tracks)) state.SkipWithError("the album bar did not name every album");
  auto& bar = *music->albumBar->scrollView;
  std::size_t mostViews = 0;
  for (auto _ : state) {
    const double page = bar.bounds().width();
    const double middle = std::max(0.0, bar.contentSize.width / 2 - 5 * page);
    for (int step = 0; step < 10; ++step) {
      bar.setContentOffset(platform::Point{middle + step * page, 0});
      drawScreen(*music->view());
      mostViews = std::max(mostViews, viewsUnder(bar));
    }
  }
  state.counters["albums"] = tracks;
  state.counters["barViews"] = static_cast<double>(mostViews);
  closeMusic(music);
}

// The player moving to the next track as it tells the screens, which mark
// the playing row again; the screen laid out and drawn after it.
void AlbumBarTrackChange(benchmark::State& state, int tracks) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto music = openMusic(oneAlbumATrack(tracks));
  if (!showsEveryAlbum(*music, tracks)) state.SkipWithError("the album bar did not name every album");
  for (auto _ : state) {
    platform::NotificationCenter::defaultCenter().post(zv::kMusicTrackChangeNotification);
    drawScreen(*music->view());
  }
  state.counters["albums"] = tracks;
  state.counters["views"] = static_cast<double>(viewsUnder(*music->view()));
  closeMusic(music);
}

// `lists` music tabs of `tracks` tracks opened one after the other, each
// closed outside the timing.
void AlbumBarOpen(benchmark::State& state, int tracks, int lists) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const std::string reply = oneAlbumATrack(tracks);
  std::size_t views = 0;
  for (auto _ : state)
    for (int n = 0; n < lists; ++n) {
      auto music = openMusic(reply);
      state.PauseTiming();
      if (!showsEveryAlbum(*music, tracks)) state.SkipWithError("the album bar did not name every album");
      views = viewsUnder(*music->view());
      closeMusic(music);
      state.ResumeTiming();
    }
  state.counters["views"] = static_cast<double>(views);
}

// A gallery list of `photos` as gallery.php sends it.
platform::Value galleryList(int photos) {
  platform::Value images = platform::Value::array();
  for (int i = 0; i < photos; ++i)
    images.push_back(platform::Value{{"id", std::to_string(i)}, {"info", "Photo " + std::to_string(i) + " of the night"}});
  return platform::Value{{"images", images}, {"width", "100"}, {"height", 100}};
}

// Cover Flow opened with its list as an album's photo-list builder hands it
// (the screen's entry point for an album), laid out and drawn.
std::shared_ptr<zv::GalleryCoverFlowViewController> openCoverFlow(platform::Value list) {
  auto screen = std::make_shared<zv::GalleryCoverFlowViewController>();
  screen->tab_id = 72;
  screen->view()->layoutIfNeeded();
  screen->downloadDidFinish(std::move(list));
  drawScreen(*screen->view());
  return screen;
}

// Cover Flow stepped to the next photo ten times from the middle, each
// step laid out and drawn.
void CoverFlowStep(benchmark::State& state, int photos) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  auto screen = openCoverFlow(galleryList(photos));
  auto& carousel = *screen->carousel;
  if (carousel.numberOfItems() != photos) state.SkipWithError("Cover Flow did not take every photo");
  std::size_t mostViews = 0;
  for (auto _ : state) {
    carousel.scrollToItemAtIndex(photos / 2);
    for (int step = 1; step <= 10; ++step) {
      carousel.scrollToItemAtIndex(photos / 2 + step);
      drawScreen(*screen->view());
      mostViews = std::max(mostViews, viewsUnder(carousel));
    }
  }
  state.counters["photos"] = photos;
  state.counters["views"] = static_cast<double>(mostViews);
}

// Walks a buffer larger than the machine's caches: what the caches held
// before (a list of 10,000 copied, another screen let go) is gone from them.
void coolCaches() {
  static std::vector<unsigned char> buffer(64u << 20);
  static unsigned char turn = 0;
  ++turn;
  for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<unsigned char>(buffer[i] + turn);
  benchmark::DoNotOptimize(buffer.data());
}

void CoverFlowOpen(benchmark::State& state, int photos) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const platform::Value list = galleryList(photos);
  std::size_t views = 0;
  for (auto _ : state) {
    // The builder's list is its own, parsed from its reply: each open is
    // handed one of its own, made outside the timing; the entry point is timed
    // from the hand-over on.
    state.PauseTiming();
    platform::Value copy = list;
    // Copying 10,000 records fills the caches with them, and 100 do not: each
    // side opens with caches that hold nothing of its own, so the two differ
    // by what the open itself does.
    coolCaches();
    state.ResumeTiming();
    auto screen = openCoverFlow(std::move(copy));
    state.PauseTiming();
    if (screen->carousel->numberOfItems() != photos) state.SkipWithError("Cover Flow did not take every photo");
    views = viewsUnder(*screen->carousel);
    screen.reset();
    state.ResumeTiming();
  }
  state.counters["views"] = static_cast<double>(views);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();
  zv::MusicScreens::registerScreens();
  zv::MediaScreens::registerScreens();

  auto configure = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandScrolled/scenario", AlbumBarScroll, 10000));
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandScrolled/baseline", AlbumBarScroll, 100));
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandTrackChange/scenario", AlbumBarTrackChange, 10000));
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandTrackChange/baseline", AlbumBarTrackChange, 100));
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandOpened/scenario", AlbumBarOpen, 10000, 1))->Iterations(3);
  configure(benchmark::RegisterBenchmark("AlbumBarTenThousandOpened/baseline", AlbumBarOpen, 1000, 10))->Iterations(3);
  configure(benchmark::RegisterBenchmark("CoverFlowTenThousandStepped/scenario", CoverFlowStep, 10000));
  configure(benchmark::RegisterBenchmark("CoverFlowTenThousandStepped/baseline", CoverFlowStep, 100));
  // An open is about a millisecond: both sides in turn, many times.
  zvbench::inTurn(
      "CoverFlowTenThousandOpened", 15, 10, [](benchmark::State& state) { CoverFlowOpen(state, 10000); },
      [](benchmark::State& state) { CoverFlowOpen(state, 100); });

  zvbench::RatioReporter reporter;
  reporter.aim("AlbumBarTenThousandScrolled",
               "the album bar of 10,000 albums scrolled (screen drawn) within 1.5x of one of 100", 1.5);
  reporter.aim("AlbumBarTenThousandTrackChange",
               "a track change on the music list of 10,000 albums within 1.5x of one of 100", 1.5);
  reporter.aim("AlbumBarTenThousandOpened",
               "the music list of 10,000 albums opened within 1.5x of ten of 1,000 (linear)", 1.5);
  reporter.aim("CoverFlowTenThousandStepped",
               "Cover Flow of 10,000 photos stepped (screen drawn) within 1.5x of one of 100", 1.5);
  reporter.aim("CoverFlowTenThousandOpened", "Cover Flow of 10,000 photos opened within 1.5x of one of 100", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
