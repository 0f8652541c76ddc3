// The list screens in process (Google Benchmark): a list served from the
// cache against reading and parsing the cached file, and a 10,000-row list
// loaded and scrolled top to bottom against a 100-row one, counting the
// cells made and the memory the screen holds.
#include <malloc.h>

#include <memory>
#include <string>
#include <unordered_set>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/RatioReporter.h"
#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/AppFolders.h"

namespace {

using zvbench::BenchEnvironment;
using zvbench::BenchListScreen;

// Rows as a typical feed sends them: an id, a title, a subtitle, a picture.
std::string feedOf(int rows) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i)
    list.push_back({{"id", std::to_string(i)},
                    {"title", "Harbour tour number " + std::to_string(i)},
                    {"subtitle", "Boats leave every hour from the east pier."},
                    {"thumb", "http://127.0.0.1:1/uploads/images/tour" + std::to_string(i) + ".png"}});
  return list.dump();
}

// A fresh data root with the feed of `rows` rows stored fresh in the cache.
std::string storeFeed(int rows) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  const std::string url = zv::ContentRequest::feedURL("bench" + std::to_string(rows), zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, feedOf(rows));
  return url;
}

void ListFromCache(benchmark::State& state) {
  const std::string url = storeFeed(50);
  for (auto _ : state) {
    auto screen = std::make_shared<BenchListScreen>(url);
    screen->view()->layoutIfNeeded();
    if (screen->rowCount() != 50 || screen->masterTableView->visibleCells().empty()) {
      state.SkipWithError("the list was not served from the cache");
      break;
    }
  }
}

void ReadAndParseCachedFile(benchmark::State& state) {
  const std::string url = storeFeed(50);
  const auto file = zv::AMCache::getCacheFilePath(url);
  for (auto _ : state) {
    auto bytes = platform::files::read(file);
    auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
    if (!parsed || parsed->size() != 50) {
      state.SkipWithError("the cached file did not parse");
      break;
    }
    benchmark::DoNotOptimize(parsed);
  }
}

// Loads the list from the cache and scrolls it a screen at a time to the end.
void ScrollList(benchmark::State& state, int rows) {
  const std::string url = storeFeed(rows);
  std::size_t cellsMade = 0;
  double heldKiB = 0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    auto screen = std::make_shared<BenchListScreen>(url);
    screen->view()->layoutIfNeeded();
    auto& table = *screen->masterTableView;
    std::unordered_set<const platform::TableViewCell*> cells;
    auto collect = [&] {
      for (const auto& cell : table.visibleCells()) cells.insert(cell.get());
    };
    collect();
    const double page = table.bounds().height();
    for (double y = page; y < table.contentSize.height; y += page) {
      table.setContentOffset(platform::Point{0, y});
      table.layoutIfNeeded();
      collect();
    }
    if (screen->rowCount() != static_cast<std::size_t>(rows) || !table.cellForRowAtIndexPath({0, rows - 1})) {
      state.SkipWithError("the list did not reach its last row");
      break;
    }
    cellsMade = cells.size();
    heldKiB = static_cast<double>(mallinfo2().uordblks - before) / 1024;
  }
  state.counters["cells"] = static_cast<double>(cellsMade);
  state.counters["heldKiB"] = heldKiB;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchEnvironment::setUp();

  auto configure = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
  };
  configure(benchmark::RegisterBenchmark("ListFromCache/scenario", ListFromCache));
  configure(benchmark::RegisterBenchmark("ListFromCache/baseline", ReadAndParseCachedFile));
  configure(benchmark::RegisterBenchmark("LongListScrolled/scenario", ScrollList, 10000));
  configure(benchmark::RegisterBenchmark("LongListScrolled/baseline", ScrollList, 100));

  zvbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
