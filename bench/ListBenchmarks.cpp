// The list screens in process (Google Benchmark): the Messages screen of
// 1,000 rows opened from the cache against reading and parsing its cached
// file, once with titles the process has measured before and once with
// titles new to it; one row reloaded in a list of 10,000 rows against one of 100; a list
// of 10,000 rows in 10,000 and in 1,000 sections scrolled to its end against
// the same rows in one section; a 10,000-row list loaded and scrolled against
// a 100-row one, counting the cells made and the memory the screen holds.
// Each pair prints its ratio against the aim it should hold.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchEnvironment.h"
#include "bench/BenchListScreen.h"
#include "bench/RatioReporter.h"
#include "features/messages/MessagesViewController.h"
#include "framework/content/AMCache.h"
#include "framework/content/ContentRequest.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/UserDefaults.h"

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
  zv::AMCache::waitForWrites();
  return url;
}

// Messages as the feed sends them: a title of a line or three, a date.
std::string messagesOf(int rows) {
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    std::string title = "Message " + std::to_string(i) + ": the harbour opens at nine";
    if (i % 3 == 1) title += ", and the boats leave every hour from the east pier until the evening";
    if (i % 3 == 2) title += "; tickets at the kiosk by the gate, children under six ride free, dogs on a lead";
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", title}, {"date", date}});
  }
  return list.dump();
}

// Titles as people write them, new to the process in each round: drawn from
// one vocabulary, so words repeat across titles while no title does.
std::string newMessagesOf(int rows, unsigned round) {
  static const std::vector<std::string> vocabulary = [] {
    std::istringstream words(
        "the harbour opens at nine and boats leave every hour from east pier until evening tickets kiosk by "
        "gate children under six ride free dogs on a lead tonight live music in our courtyard with friends "
        "bring your family for dinner menu changes weekly fresh fish bread coffee cake Saturday Sunday Monday "
        "market stalls open early closed for repairs new opening times please note summer winter season "
        "special offer members only booking required call us today thank you everyone who came last week "
        "photos are up see gallery prize draw winners announced soon quiz night starts 8pm free entry "
        "parking behind the hall limited spaces rain or shine we will be there too lovely day out ferry "
        "island walk guided tour meets outside museum shop sale ends Friday 20% off all jackets boots");
    std::vector<std::string> list;
    for (std::string word; words >> word;) list.push_back(word);
    return list;
  }();
  std::mt19937 pick(round);
  platform::Value list = platform::Value::array();
  for (int i = 0; i < rows; ++i) {
    std::string title;
    const int words = 4 + int(pick() % 24);
    for (int w = 0; w < words; ++w) title += (w ? " " : "") + vocabulary[pick() % vocabulary.size()];
    char date[32];
    std::snprintf(date, sizeof date, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60);
    list.push_back({{"id", std::to_string(i)}, {"title", title}, {"date", date}});
  }
  return list.dump();
}

// A fresh data root whose cache holds the Messages tab's feed, fresh.
std::string storeMessagesFeed(const std::string& feed) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  platform::UserDefaults::standard().setString("appCode", "bench");
  auto probe = std::make_shared<zv::MessagesViewController>();
  probe->tab_id = 12;
  const std::string url = probe->messagesFeedURL();
  zv::AMCache::writeDataToCacheUsingString(url, feed);
  // On disk before the clock starts: the screen reads the file, as after a restart.
  zv::AMCache::waitForWrites();
  return url;
}

std::string storeMessages(int rows) { return storeMessagesFeed(messagesOf(rows)); }

std::shared_ptr<zv::MessagesViewController> openMessages() {
  auto screen = std::make_shared<zv::MessagesViewController>();
  screen->tab_id = 12;
  screen->view()->layoutIfNeeded();
  return screen;
}

// Opens the Messages screen over the stored feed of 1,000 rows; false (with
// the benchmark stopped) when it was not served from the cache.
bool openMessagesFromCache(benchmark::State& state) {
  auto screen = openMessages();
  if (screen->masterTableView && screen->masterTableView->numberOfRowsInSection(0) == 1000 &&
      !screen->masterTableView->visibleCells().empty())
    return true;
  state.SkipWithError("the Messages screen was not served from the cache");
  return false;
}

// Reads and parses a stored feed of 1,000 rows, as the baseline of the opens.
bool readAndParseMessages(benchmark::State& state, const std::string& file) {
  auto bytes = platform::files::read(file);
  auto parsed = bytes ? platform::parseJson(*bytes) : std::nullopt;
  if (!parsed || parsed->size() != 1000) {
    state.SkipWithError("the cached file did not parse");
    return false;
  }
  benchmark::DoNotOptimize(parsed);
  return true;
}

void MessagesFromCache(benchmark::State& state) {
  storeMessages(1000);
  for (auto _ : state)
    if (!openMessagesFromCache(state)) break;
}

void ReadAndParseMessagesFile(benchmark::State& state) {
  const auto file = zv::AMCache::getCacheFilePath(storeMessages(1000));
  for (auto _ : state)
    if (!readAndParseMessages(state, file)) break;
}

// The Messages screen of 1,000 titles it has not measured before: each round
// stores a feed of new titles (outside the timing) and opens the screen.
void MessagesNewTitles(benchmark::State& state) {
  unsigned round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    storeMessagesFeed(newMessagesOf(1000, ++round));
    state.ResumeTiming();
    if (!openMessagesFromCache(state)) break;
  }
}

// Reading and parsing such a file, new in each round as well.
void ReadAndParseNewMessagesFile(benchmark::State& state) {
  unsigned round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const auto file = zv::AMCache::getCacheFilePath(storeMessagesFeed(newMessagesOf(1000, ++round)));
    state.ResumeTiming();
    if (!readAndParseMessages(state, file)) break;
  }
}

// One row of the open Messages screen reloaded, as a row picture arriving does.
void ReloadOneRow(benchmark::State& state, int rows) {
  storeMessages(rows);
  auto screen = openMessages();
  auto& table = *screen->masterTableView;
  if (table.numberOfRowsInSection(0) != rows) {
    state.SkipWithError("the Messages screen was not served from the cache");
    return;
  }
  int row = 0;
  for (auto _ : state) {
    table.reloadRowsAtIndexPaths({{0, row}}, platform::TableViewRowAnimation::None);
    row = (row + 1) % 8;  // rows on screen
  }
}

// 10,000 rows in `sections` sections, scrolled a screen at a time to the end.
void ScrollSections(benchmark::State& state, int sections) {
  BenchEnvironment::freshRound();
  zv::ContentRequest::setBaseAddress("http://127.0.0.1:1");
  constexpr int kRows = 10000;
  platform::Value list = platform::Value::array();
  for (int i = 0; i < kRows; ++i)
    list.push_back({{"id", std::to_string(i)},
                    {"title", "Harbour tour number " + std::to_string(i)},
                    {"section", "Section " + std::to_string(i * sections / kRows)}});
  const std::string url = zv::ContentRequest::feedURL("sections" + std::to_string(sections),
                                                      zv::ContentRequest::standardArgs(9));
  zv::AMCache::writeDataToCacheUsingString(url, list.dump());
  zv::AMCache::waitForWrites();
  auto screen = std::make_shared<BenchListScreen>(url);
  screen->useSections = true;
  screen->view()->layoutIfNeeded();
  auto& table = *screen->masterTableView;
  if (table.numberOfSections() != sections) {
    state.SkipWithError("the list did not fill its sections");
    return;
  }
  const double page = table.bounds().height();
  for (auto _ : state) {
    for (double y = 0; y < table.contentSize.height; y += page) {
      table.setContentOffset(platform::Point{0, y});
      table.layoutIfNeeded();
    }
  }
  state.counters["rows"] = kRows;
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
  configure(benchmark::RegisterBenchmark("MessagesFromCache/scenario", MessagesFromCache));
  configure(benchmark::RegisterBenchmark("MessagesFromCache/baseline", ReadAndParseMessagesFile));
  configure(benchmark::RegisterBenchmark("MessagesNewTitles/scenario", MessagesNewTitles));
  configure(benchmark::RegisterBenchmark("MessagesNewTitles/baseline", ReadAndParseNewMessagesFile));
  configure(benchmark::RegisterBenchmark("ReloadOneRow/scenario", ReloadOneRow, 10000));
  configure(benchmark::RegisterBenchmark("ReloadOneRow/baseline", ReloadOneRow, 100));
  configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/scenario", ScrollSections, 10000));
  configure(benchmark::RegisterBenchmark("ScrollTenThousandSections/baseline", ScrollSections, 1));
  configure(benchmark::RegisterBenchmark("ScrollThousandSections/scenario", ScrollSections, 1000));
  configure(benchmark::RegisterBenchmark("ScrollThousandSections/baseline", ScrollSections, 1));
  configure(benchmark::RegisterBenchmark("LongListScrolled/scenario", ScrollList, 10000));
  configure(benchmark::RegisterBenchmark("LongListScrolled/baseline", ScrollList, 100));

  zvbench::RatioReporter reporter;
  reporter.aim("MessagesFromCache", "the cached 1,000-row Messages screen within 3x reading and parsing its file", 3);
  reporter.aim("MessagesNewTitles",
               "the cached 1,000-row Messages screen of titles new to the process within 3x reading and parsing its file", 3);
  reporter.aim("ReloadOneRow", "one-row reload at 10,000 rows within 2x of 100 rows", 2);
  reporter.aim("ScrollTenThousandSections", "scrolling per row within 1.5x from 1 to 10,000 sections", 1.5);
  reporter.aim("ScrollThousandSections", "scrolling per row within 1.5x from 1 to 1,000 sections", 1.5);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
