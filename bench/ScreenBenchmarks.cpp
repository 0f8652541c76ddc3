// The feature screens at the sizes users reach (Google Benchmark): the
// wall's list taking its 100th page against its 25th (a page should cost
// its own rows), and the gallery grid of 10,000 photos scrolled a screen at
// a time against one of 100 (a scroll should cost what is on screen), with
// the views the grid holds. Each pair prints its ratio against its aim.
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/RatioReporter.h"
#include "features/community/CommunityScreens.h"
#include "features/community/WallPostVC.h"
#include "features/media/GalleryViewController.h"
#include "features/media/MediaScreens.h"
#include "framework/content/ContentRequest.h"
#include "platform/ui/TableView.h"

namespace {

using zvbench::BenchEnvironment;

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

std::size_t viewsUnder(const platform::View& view) {
  std::size_t n = 0;
  for (const auto& sub : view.subviews()) n += 1 + viewsUnder(*sub);
  return n;
}

// The grid of `photos` opened, then scrolled a screen at a time over ten
// screens from its middle, each scroll laid out as the screen draws it.
void GalleryScroll(benchmark::State& state, int photos) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  zv::MediaScreens::registerScreens();
  const auto before = mallinfo2().uordblks;
  auto gallery = std::make_shared<zv::GalleryViewController>();
  gallery->makeDetailDataList(galleryList(photos));
  auto& scroll = *gallery->scrollView;
  const double page = scroll.bounds().height();
  const double middle = std::max(0.0, scroll.contentSize.height / 2 - 5 * page);
  std::size_t mostViews = 0;
  for (auto _ : state) {
    for (int step = 0; step < 10; ++step) {
      scroll.setContentOffset(platform::Point{0, middle + step * page});
      gallery->view()->layoutIfNeeded();
      mostViews = std::max(mostViews, viewsUnder(scroll));
    }
  }
  state.counters["photos"] = photos;
  state.counters["views"] = static_cast<double>(mostViews);
  state.counters["heldKiB"] = static_cast<double>(mallinfo2().uordblks - before) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();
  zv::CommunityScreens::registerScreens();

  auto configure = [](benchmark::internal::Benchmark* b) {
    return b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  // Each round rebuilds the pages before the one timed, outside the timing;
  // left to choose its own count, the library would add rounds for minutes.
  configure(benchmark::RegisterBenchmark("WallHundredthPage/scenario", WallPage, 100))->Iterations(3);
  configure(benchmark::RegisterBenchmark("WallHundredthPage/baseline", WallPage, 25))->Iterations(3);
  configure(benchmark::RegisterBenchmark("GalleryTenThousandScrolled/scenario", GalleryScroll, 10000));
  configure(benchmark::RegisterBenchmark("GalleryTenThousandScrolled/baseline", GalleryScroll, 100));

  zvbench::RatioReporter reporter;
  reporter.aim("WallHundredthPage", "the wall's 100th page of posts within 1.5x of its 25th", 1.5);
  reporter.aim("GalleryTenThousandScrolled", "a gallery of 10,000 photos scrolled within 1.5x of one of 100", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
